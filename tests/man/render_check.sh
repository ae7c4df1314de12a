#!/bin/sh
# render_check.sh PAGE: the page renders at 80 columns without any warning
# from man or groff. Exit 77 (skipped) where man is not installed.
page=$1
command -v man >/dev/null 2>&1 || { echo "man not installed: skipped"; exit 77; }
[ -f "$page" ] || { echo "no page $page"; exit 1; }
warnings=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  echo "$page renders with warnings:"
  echo "$warnings"
  exit 1
fi
lines=$(MANWIDTH=80 LC_ALL=C.UTF-8 man -l "$page" 2>/dev/null | wc -l)
[ "$lines" -gt 20 ] || { echo "$page renders to only $lines lines"; exit 1; }
echo "$page: $lines lines, no warnings"
