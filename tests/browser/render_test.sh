#!/usr/bin/env bash
# Renders a real trajectory of the bundled leader with the shipped style
# sheet in headless Chromium and checks the page (render_check.js).
# Usage: render_test.sh TOLVANE_BINARY SOURCE_DIR [SCREENSHOT.png]
# Exit 77 (skipped) when no Chromium is installed, unless
# TOLVANE_REQUIRE_BROWSER is set.
set -euo pipefail
bin=$1 src=$2 shot=${3:-}
browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ]; then
  # CI installs Chromium and sets TOLVANE_REQUIRE_BROWSER: there a missing
  # browser is a failure, not a skip.
  echo "chromium not found"
  [ -n "${TOLVANE_REQUIRE_BROWSER:-}" ] && exit 1
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$src/examples/trpL.seq" "$src/traject.css" "$work/"
(cd "$work" && "$bin" -OH3 -SV2024 -OL400 trpL.seq >/dev/null)
# The page with the check script before its closing tags.
sed 's#</body>#<script src="render_check.js"></script></body>#' "$work/trpL.html" > "$work/check.html"
cp "$src/tests/browser/render_check.js" "$work/"

flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
       --disable-component-update --disable-sync --user-data-dir="$work/profile"
       --allow-file-access-from-files --window-size=1400,900)
[ "$(id -u)" = 0 ] && flags+=(--no-sandbox)

verdict=$(timeout 120 "$browser" "${flags[@]}" --dump-dom "file://$work/check.html" 2>/dev/null |
          sed -n 's:.*<pre id="verdict">\(.*\)</pre>.*:\1:p')
echo "${verdict:-no verdict from the browser}"
if [ -n "$shot" ]; then
  timeout 120 "$browser" "${flags[@]}" --screenshot="$shot" "file://$work/trpL.html" >/dev/null 2>&1
fi
case "$verdict" in PASS*) exit 0 ;; *) exit 1 ;; esac
