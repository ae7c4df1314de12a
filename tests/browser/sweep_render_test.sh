#!/usr/bin/env bash
# Renders a tolvane-sweep plot of the bundled leaders in headless Chromium,
# with trpL tagged HIS beside them (a leader that does not respond): the page
# check (sweep_check.js) looks at the laid-out picture, and a screenshot is
# checked for its colours (png_colours.py).
# Usage: sweep_render_test.sh SWEEP_BINARY SOURCE_DIR [SCREENSHOT.png [PLOT.svg]]
# With PLOT.svg that plot is checked (and shot) instead of a fresh one.
# Exit 77 (skipped) when no Chromium or Python is installed, unless
# TOLVANE_REQUIRE_BROWSER is set.
set -euo pipefail
bin=$1 src=$2 shot=${3:-} given=${4:-}
browser=$(command -v chromium || command -v chromium-browser || true)
python=$(command -v python3 || true)
if [ -z "$browser" ] || [ -z "$python" ]; then
  echo "chromium or python3 not found"
  [ -n "${TOLVANE_REQUIRE_BROWSER:-}" ] && exit 1
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -n "$given" ]; then
  cp "$given" "$work/plot.svg"
else
  { echo ">trpL_HIS aa=HIS"; cat "$src/examples/trpL.seq"; } > "$work/flat.fa"
  "$bin" "$src/examples/leaders.fa" "$work/flat.fa" --runs 30 \
    --conc 0,0.02,0.05,0.1,0.2,0.5,1,2,5,20 --threads 4 --svg "$work/plot.svg" --quiet >/dev/null
fi
panels=$(grep -c '<g class="panel"' "$work/plot.svg" || true)
if [ "$panels" = 0 ]; then
  echo "FAIL no panel in the plot"
  exit 1
fi
points=$(grep -o 'circle class="point"' "$work/plot.svg" | wc -l)
points=$((points / panels))
flat=$(grep -c 'class="flatlabel"' "$work/plot.svg" || true)
switches=$(grep -c 'class="switch"' "$work/plot.svg" || true)
[ -z "$given" ] && { flat=1; switches=1; }
{
  echo "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>body{margin:0}</style></head>"
  echo "<body data-panels=\"$panels\" data-points=\"$points\" data-flat=\"$flat\" data-switches=\"$switches\">"
  sed '1{/^<?xml/d}' "$work/plot.svg"
  echo '<script src="sweep_check.js"></script></body></html>'
} > "$work/check.html"
cp "$src/tests/browser/sweep_check.js" "$work/"

size=$(sed -n 's/.*<svg[^>]* width="\([0-9.]*\)" height="\([0-9.]*\)".*/\1,\2/p' "$work/plot.svg" | head -1)
size=$(echo "$size" | awk -F, '{printf "%d,%d", $1 + 0.5, $2 + 0.5}')
flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
       --disable-component-update --disable-sync --user-data-dir="$work/profile"
       --allow-file-access-from-files --hide-scrollbars --window-size="$size")
[ "$(id -u)" = 0 ] && flags+=(--no-sandbox)

verdict=$(timeout 120 "$browser" "${flags[@]}" --dump-dom "file://$work/check.html" 2>/dev/null |
          sed -n 's:.*<pre id="verdict">\(.*\)</pre>.*:\1:p')
echo "page: ${verdict:-no verdict from the browser}"
timeout 120 "$browser" "${flags[@]}" --screenshot="$work/shot.png" "file://$work/plot.svg" >/dev/null 2>&1 || true
if [ ! -s "$work/shot.png" ]; then
  echo "screenshot: none"
  exit 1
fi
colours=$("$python" "$src/tests/browser/png_colours.py" "$work/shot.png" || true)
echo "screenshot: $colours"
[ -n "$shot" ] && cp "$work/shot.png" "$shot"
case "$verdict" in PASS*) ;; *) exit 1 ;; esac
case "$colours" in PASS*) exit 0 ;; *) exit 1 ;; esac
