#!/usr/bin/env bash
# tolvane-view's pages in headless Chromium, opened from disk with the
# network off: the one-run view of the bundled leader (also with a
# pseudoknot) and a many-runs view are played to the end and checked from
# inside (view_check.js); screenshots
# of the one-run view at its start, middle and end are kept in SHOTDIR.
# Usage: view_test.sh VIEW_BINARY SOURCE_DIR [SHOTDIR]
# Exit 77 (skipped) when no Chromium is installed, unless
# TOLVANE_REQUIRE_BROWSER is set.
set -euo pipefail
bin=$1 src=$2 shots=${3:-}
browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ]; then
  echo "chromium not found"
  [ -n "${TOLVANE_REQUIRE_BROWSER:-}" ] && exit 1
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bin" "$src/examples/trpL.seq" --seed 7 -o "$work/run.html" --quiet
"$bin" "$src/examples/trpL.seq" --conc 0.05 --runs 40 --replay 3 -o "$work/point.html" --quiet
# A run with a pseudoknot (at its event 827).
"$bin" "$src/examples/trpL.seq" --seed 7 -o "$work/knot.html" --quiet -- -KN1
cp "$src/tests/browser/view_check.js" "$work/"

# No network: every host name fails and every connection goes nowhere.
flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
       --disable-component-update --disable-sync --user-data-dir="$work/profile"
       --allow-file-access-from-files --host-resolver-rules="MAP * ~NOTFOUND"
       --proxy-server=127.0.0.1:9 --window-size=1300,1100 --hide-scrollbars)
[ "$(id -u)" = 0 ] && flags+=(--no-sandbox)

status=0
for page in run point knot; do
  knots=0
  [ $page = knot ] && knots=1
  sed -e "s#</body>#<script src=\"view_check.js\"></script></body>#" -e "s#^<body>#<body data-knots=\"$knots\">#" \
    "$work/$page.html" > "$work/check-$page.html"
  verdict=$(timeout 180 "$browser" "${flags[@]}" --virtual-time-budget=600000 --dump-dom \
              "file://$work/check-$page.html" 2>/dev/null |
            sed -n 's:.*<pre id="verdict">\(.*\)</pre>.*:\1:p')
  echo "$page: ${verdict:-no verdict from the browser}"
  case "$verdict" in PASS*) ;; *) status=1 ;; esac
done

if [ -n "$shots" ]; then
  mkdir -p "$shots"
  last=$(grep -o '"n":\[[0-9,]*\]' "$work/run.html" | head -1 | tr -cd ',' | wc -c)
  for at in 0 $((last / 2)) "$last"; do
    timeout 120 "$browser" "${flags[@]}" --screenshot="$shots/view-frame-$at.png" \
      "file://$work/run.html#frame=$at" >/dev/null 2>&1 || status=1
  done
  timeout 120 "$browser" "${flags[@]/--window-size=1300,1100/--window-size=1300,2300}" \
    --screenshot="$shots/view-point.png" "file://$work/point.html" >/dev/null 2>&1 || status=1
  ls "$shots"/view-*.png
fi
exit $status
