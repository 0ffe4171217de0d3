#!/usr/bin/env bash
# Runs the page test (page_test.mjs) against the page folder $1, or says why it can't and exits
# with 77, which CTest counts as skipped.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
page="${1:?usage: run_page_test.sh PAGE_FOLDER [NATIVE_UVRA DATA_DIR]}"

skip() {
  echo "web_page skipped: $*"
  exit 77
}

[ -f "$page/index.html" ] && [ -f "$page/uvra.wasm" ] ||
  skip "no web build in $page (cmake --preset web && cmake --build --preset web)"
command -v node >/dev/null 2>&1 || skip "Node.js is missing"
chromium="${CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}"
[ -n "$chromium" ] || skip "Chromium is missing (Debian's chromium package, or set CHROMIUM)"
[ -d "$here/node_modules/playwright-core" ] ||
  skip "playwright-core is missing (npm ci --prefix tests/web)"

CHROMIUM="$chromium" exec node "$here/page_test.mjs" "$page" "${2:-}" "${3:-}"
