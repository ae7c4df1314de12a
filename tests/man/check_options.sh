#!/bin/sh
# check_options.sh PROGRAM PAGE.scd [STYLE]
# Compares the options listed by the program's help text with the options
# that the OPTIONS section of its manual page defines (entries that start a
# line, "*-LAPO*_x_" or "*--conc* _LIST_"). STYLE "short" (default) reads
# tolvane's help (" -LAPOn   ..."); STYLE "long" reads a conventional help
# ("  -c, --conc LIST  ...") through --help.
prog=$1 page=$2 style=${3:-short}
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT

if [ "$style" = short ]; then
  "$prog" -h >"$tmp/help"
  # " -Dxxx    amino acid": the keyword is the upper-case part.
  sed -n 's/^ \(-[A-Z0-9][A-Z0-9]*\)[a-z]* .*/\1/p' "$tmp/help" | sort -u >"$tmp/fromhelp"
  pattern='\*-[A-Z0-9][A-Z0-9]*\*'
else
  "$prog" --help >"$tmp/help" || { echo "$prog --help failed"; exit 1; }
  # "  -h,--help   ..." and "  --conc TEXT  ...": the long names of the option lines.
  sed -nE 's/^ +(-[A-Za-z], ?)?(--[a-z][a-z0-9-]*).*/\2/p' "$tmp/help" | sort -u >"$tmp/fromhelp"
  pattern='\*--[a-z][a-z0-9-]*\*'
fi

# The definition lines of the OPTIONS section (up to the next "# " header).
awk '/^# OPTIONS/ {on=1; next} /^# / {on=0} on && /^\*-/' "$page" |
  grep -o -- "$pattern" | tr -d '*' | sort -u >"$tmp/frompage"

[ -s "$tmp/fromhelp" ] || { echo "no option found in the help text of $prog"; exit 1; }
status=0
missing=$(comm -23 "$tmp/fromhelp" "$tmp/frompage")
extra=$(comm -13 "$tmp/fromhelp" "$tmp/frompage")
if [ -n "$missing" ]; then
  echo "in the help text but not in $page:" $missing
  status=1
fi
if [ -n "$extra" ]; then
  echo "in $page but not in the help text:" $extra
  status=1
fi
[ $status -eq 0 ] && echo "$(wc -l <"$tmp/fromhelp") options, the same in the help text and the page"
exit $status
