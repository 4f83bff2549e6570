#!/usr/bin/env bash
# Builds the browser version of the game and serves it:
#
#   ./scripts/web.sh [--port N] [--lan] [--build-only]
#
# The page is served on http://127.0.0.1:PORT/ (8765 by default) by the
# leaderboard server (slowmo-arena-server, SQLite in build/web/server-data or
# $SLOWMO_SERVER_DATA_DIR), which serves the site's precompressed files and
# the online board's API on the same origin; --lan serves it on every address
# of this machine, for a phone on the same network (see the README).
# --build-only builds and prints the site's folder.
set -euo pipefail
cd "$(dirname "$0")/.."

port=8765
bind=127.0.0.1
serve=1
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port="$2"; shift 2 ;;
    --lan) bind=0.0.0.0; shift ;;
    --build-only) serve=0; shift ;;
    -h|--help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
cache="$(./scripts/web-deps.sh | tail -1)"
export SLOWMO_WEB_CACHE="$cache" EM_CACHE="$cache/emcache"

# The page's icons come from the host build of the icon tool.
./scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target slowmo-picture-icon slowmo-arena slowmo-arena-server >/dev/null
icon_tool="$PWD/build/release/slowmo-picture-icon"

cmake --preset web -DSLOWMO_WEB_DEPS="$cache" -DSLOWMO_PICTURE_ICON="$icon_tool" >/dev/null
cmake --build --preset web -j "$(nproc)"
site="$PWD/build/web/site"

# What a first visit downloads, as sent to a browser that takes brotli.
total=0
for f in "$site"/*.js "$site"/*.wasm "$site"/*.data "$site"/*.html "$site"/*.webmanifest "$site"/icons/*.png; do
  [ -f "$f" ] || continue
  if [ -f "$f.br" ]; then f="$f.br"; fi
  total=$((total + $(stat -c %s "$f")))
done
echo "Site: $site ($(awk -v b="$total" 'BEGIN { printf "%.2f MiB", b / 1048576 }') on the wire with brotli)"

[ "$serve" -eq 1 ] || exit 0
# The leaderboard server serves the site on the API's origin: compressed where
# the browser accepts it, revalidated on every visit.
echo "Serving on http://$bind:$port/ (Ctrl+C stops)"
exec "$PWD/build/release/slowmo-arena-server" --port "$port" --address "$bind" --site "$site" \
  --data-dir "${SLOWMO_SERVER_DATA_DIR:-$PWD/build/web/server-data}"
