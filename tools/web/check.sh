#!/usr/bin/env bash
# The game's page in headless Chromium: builds build/web/ (tools/web.sh), installs the browser
# test's node packages (npm ci; no browser is downloaded: the test drives Debian's chromium) and
# runs tools/web/browser.test.mjs against the desktop runner of build/release.
# As root it installs what it needs; otherwise it prints the exact command and stops.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
cd "$here"
missing=()
command -v chromium >/dev/null || missing+=(chromium)
# A machine with its own node keeps it; Debian's comes only where there is none.
command -v npm >/dev/null || missing+=(nodejs npm)
source tools/packages.sh
install_packages "web check" "${missing[@]}"
# Playwright needs Node.js 20 or later.
node_major=$(node -p 'process.versions.node.split(".")[0]')
if ((node_major < 20)); then
  echo "web check: Node.js $(node --version) is too old for Playwright (20 or later is needed)" >&2
  exit 1
fi
if [[ ! -x build/release/platform/desktop/kestrine ]]; then
  echo "web check: build/release/platform/desktop/kestrine is missing (cmake --preset release, then build it)" >&2
  exit 1
fi
bash tools/web.sh --build-only
cd tools/web
PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
node --test --test-reporter=tap browser.test.mjs
