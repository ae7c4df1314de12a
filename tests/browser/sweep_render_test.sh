#!/usr/bin/env bash
# Renders tolvane-sweep plots in headless Chromium: the bundled leaders with
# trpL tagged HIS beside them (a leader that does not respond), and thrL over
# Thr and Ile (a family of curves, one per Ile value) beside a leader without
# an amino acid (one point). The page check (sweep_check.js) looks at each
# laid-out picture, and a screenshot of each is checked for its colours
# (png_colours.py).
# Usage: sweep_render_test.sh SWEEP_BINARY SOURCE_DIR [SCREENSHOT.png [PLOT.svg]]
# With PLOT.svg that plot is checked (and shot) instead of the fresh ones;
# SCREENSHOT.png receives the first plot's shot, SCREENSHOT-family.png the
# second's.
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
cp "$src/tests/browser/sweep_check.js" "$work/"

# check NAME SHOT: the page check and the screenshot of $work/NAME.svg; 0 when both pass.
# With FRESH=1 the plot is one of ours and must show a flat panel and a switch.
check() {
  local name=$1 out=$2 svg=$work/$1.svg
  local panels points flat switches family curves
  panels=$(grep -c '<g class="panel"' "$svg" || true)
  if [ "$panels" = 0 ]; then
    echo "$name: FAIL no panel in the plot"
    return 1
  fi
  points=$(grep -o 'circle class="point"' "$svg" | wc -l)
  curves=$(grep -o 'class="legendcurve"' "$svg" | wc -l)
  family=0
  [ "$curves" -gt 0 ] && family=1
  flat=$(grep -c 'class="flatlabel"' "$svg" || true)
  if [ "$family" = 1 ]; then
    # (a family panel is checked against its curves: sweep_check.js)
    switches=$(grep -c 'class="switchmark"' "$svg" || true)
    points=0
  else
    switches=$(grep -c 'class="switch"' "$svg" || true)
    points=$((points / panels))
  fi
  [ "${FRESH:-0}" = 1 ] && [ "$family" = 0 ] && { flat=1; switches=1; }
  [ "${FRESH:-0}" = 1 ] && [ "$family" = 1 ] && { flat=0; switches=1; }
  {
    echo "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>body{margin:0}</style></head>"
    echo "<body data-panels=\"$panels\" data-points=\"$points\" data-flat=\"$flat\" data-switches=\"$switches\" data-family=\"$family\" data-curves=\"$curves\">"
    sed '1{/^<?xml/d}' "$svg"
    echo '<script src="sweep_check.js"></script></body></html>'
  } > "$work/$name.html"

  local size
  size=$(sed -n 's/.*<svg[^>]* width="\([0-9.]*\)" height="\([0-9.]*\)".*/\1,\2/p' "$svg" | head -1)
  size=$(echo "$size" | awk -F, '{printf "%d,%d", $1 + 0.5, $2 + 0.5}')
  local flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
               --disable-component-update --disable-sync --user-data-dir="$work/profile"
               --allow-file-access-from-files --hide-scrollbars --window-size="$size")
  [ "$(id -u)" = 0 ] && flags+=(--no-sandbox)

  local verdict colours
  verdict=$(timeout 120 "$browser" "${flags[@]}" --dump-dom "file://$work/$name.html" 2>/dev/null |
            sed -n 's:.*<pre id="verdict">\(.*\)</pre>.*:\1:p')
  echo "$name page: ${verdict:-no verdict from the browser}"
  timeout 120 "$browser" "${flags[@]}" --screenshot="$work/$name.png" "file://$svg" >/dev/null 2>&1 || true
  if [ ! -s "$work/$name.png" ]; then
    echo "$name screenshot: none"
    return 1
  fi
  local kind=single
  [ "$family" = 1 ] && kind=family
  colours=$("$python" "$src/tests/browser/png_colours.py" "$work/$name.png" "$kind" || true)
  echo "$name screenshot: $colours"
  [ -n "$out" ] && cp "$work/$name.png" "$out"
  case "$verdict" in PASS*) ;; *) return 1 ;; esac
  case "$colours" in PASS*) return 0 ;; *) return 1 ;; esac
}

if [ -n "$given" ]; then
  cp "$given" "$work/given.svg"
  check given "$shot"
  exit
fi

{ echo ">trpL_HIS aa=HIS"; cat "$src/examples/trpL.seq"; } > "$work/flat.fa"
"$bin" "$src/examples/leaders.fa" "$work/flat.fa" --runs 30 \
  --conc 0,0.02,0.05,0.1,0.2,0.5,1,2,5,20 --threads 4 --svg "$work/leaders.svg" --quiet >/dev/null
# thrL over Thr and Ile; a leader without an amino acid beside it
awk '/^>/ { on = $1 == ">thrL" } on' "$src/examples/leaders.fa" > "$work/thr.fa"
{ echo ">trpL_none aa=none"; cat "$src/examples/trpL.seq"; } >> "$work/thr.fa"
"$bin" "$work/thr.fa" --grid THR=0,0.02,0.05,0.1,0.2,0.5,1,2,5 --grid ILE=0.1,1,10 --runs 40 \
  --threads 4 --svg "$work/family.svg" --quiet >/dev/null
status=0
FRESH=1 check leaders "$shot" || status=1
FRESH=1 check family "${shot:+${shot%.png}-family.png}" || status=1
exit $status
