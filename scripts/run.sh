#!/usr/bin/env bash
# Builds the game and starts it: a window when there is a display, otherwise
# one headless round. Extra arguments go to the game (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target slowmo-arena
exec ./build/release/slowmo-arena "$@"
