#!/usr/bin/env bash
# Builds everything and runs the test suite: the house check
# (scripts/check-house.sh), the desktop tests, then the browser tests
# (scripts/web-test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/check-house.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
ctest --preset release -j "$(nproc)" "$@"
./scripts/web-test.sh
