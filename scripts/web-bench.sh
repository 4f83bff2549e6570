#!/usr/bin/env bash
# The browser build's benchmark (bench/web-bench.js) in Debian's headless
# Chromium at 1280 x 720, the site served as ./scripts/web.sh serves it: the
# first visit's bytes on the wire and the time to the first menu frame on
# the screen over a phone's mobile line (1.6 Mbit/s, 150 ms, CPU 4x slower),
# the time between animation frames beside the main thread's share over 60 s
# of autopilot play, and the simulation in WebAssembly against the native
# build on one pinned core, runs alternating. Each goal is printed beside its
# figure; exits 1 on a miss. The JSON document goes to build/web/bench.json
# (or the file given with --out).
#
#   ./scripts/web-bench.sh [--seconds N] [--seed N] [--frames N] [--runs N] [--core N] [--only download|frame|simulation] [--out FILE]
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
./scripts/web.sh --build-only >&2
cmake --build --preset release --target slowmo-arena >&2
export PUPPETEER_SKIP_DOWNLOAD=1 PUPPETEER_SKIP_CHROME_DOWNLOAD=1
(cd tests/web && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >&2)

out=build/web/bench.json
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --out) out="$2"; shift 2 ;;
    --seconds|--seed|--frames|--runs|--core|--only) args+=("$1" "$2"); shift 2 ;;
    -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web-bench.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
status=0
node bench/web-bench.js --native build/release/slowmo-arena --out "$out" "${args[@]}" || status=$?
echo "web-bench: written to $out" >&2
exit "$status"
