#!/usr/bin/env bash
# Runs one of the page's browser tests (the script $1 of this folder, page_test.mjs or another)
# against the page folder $2, or says why it can't and exits with 77, which CTest counts as
# skipped. The script gets the page folder and the native program and its data folder after it.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
script="${1:?usage: run_page_test.sh SCRIPT PAGE_FOLDER [NATIVE_UVRA DATA_DIR]}"
page="${2:?usage: run_page_test.sh SCRIPT PAGE_FOLDER [NATIVE_UVRA DATA_DIR]}"
name="$(basename "$script" .mjs)"

skip() {
  echo "$name skipped: $*"
  exit 77
}

[ -f "$page/index.html" ] && [ -f "$page/uvra.wasm" ] ||
  skip "no web build in $page (cmake --preset web && cmake --build --preset web)"
command -v node >/dev/null 2>&1 || skip "Node.js is missing"
chromium="${CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}"
[ -n "$chromium" ] || skip "Chromium is missing (Debian's chromium package, or set CHROMIUM)"
[ -d "$here/node_modules/playwright-core" ] ||
  skip "playwright-core is missing (npm ci --prefix tests/web)"

CHROMIUM="$chromium" exec node "$here/$script" "$page" "${3:-}" "${4:-}"
