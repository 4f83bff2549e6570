#!/usr/bin/env bash
# The browser tests: builds the page (scripts/web.sh --build-only), installs
# the test's Node modules from tests/web/package-lock.json (no browser is
# downloaded: the tests drive Debian's chromium), and runs tests/web in
# headless Chromium on a phone's screen with touch.
#
#   ./scripts/web-test.sh [node --test options, e.g. --test-name-pattern=offline]
#
# Screenshots of the menu and an arena land in build/web/shots, and also in
# each folder of SLOWMO_WEB_SHOTS (colon-separated) when it is set.
# SLOWMO_CHROMIUM names another chromium binary.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
if ! command -v npm >/dev/null 2>&1; then
  echo "web-test: installing npm"
  if [ "$(id -u)" -eq 0 ]; then sudo_cmd=(); else sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends npm
fi

./scripts/web.sh --build-only

# puppeteer-core never downloads a browser; the variable makes sure nothing else does.
export PUPPETEER_SKIP_DOWNLOAD=1 PUPPETEER_SKIP_CHROME_DOWNLOAD=1
(cd tests/web && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)

export SLOWMO_WEB_SHOTS="$PWD/build/web/shots${SLOWMO_WEB_SHOTS:+:$SLOWMO_WEB_SHOTS}"
cd tests/web
exec node --test --test-concurrency=1 --test-reporter=spec "$@" loading.test.js audio.test.js page.test.js controls.test.js lifecycle.test.js board.test.js
