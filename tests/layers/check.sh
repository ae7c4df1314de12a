#!/bin/sh
# The layers' one direction, checked two ways:
#  1. every #include "layer/..." in src/LAYER names LAYER or a layer below it,
#     and no include climbs out of its folder with "..";
#     tolvane-sweep and the Python module include only the common records,
#     the sweep's headers and the driver's entry point;
#  2. through the include folders the build gives a layer, a header of its own
#     layer is found and one of a higher layer is not (the build fails).
# Usage: check.sh CXX BINARY_DIR SOURCE_DIR
cxx=$1 bin=$2 src=$3
layers="common helix macro kinetics report driver sweep view"
status=0

below=""
for layer in $layers; do
  allowed="$below $layer"
  for f in "$src"/src/"$layer"/*.h "$src"/src/"$layer"/*.cpp; do
    [ -e "$f" ] || continue
    grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$f" | while IFS= read -r line; do
      target=$(printf '%s\n' "$line" | sed 's/.*include[[:space:]]*"\([^"]*\)".*/\1/')
      case $target in
        *..*) echo "$f: climbs out of its folder: $line"; echo x >> "$bin/layers/.violations" ;;
      esac
      top=${target%%/*}
      ok=no
      for a in $allowed; do [ "$top" = "$a" ] && ok=yes; done
      if [ $ok = no ]; then
        echo "$f: $layer may not include $target"
        echo x >> "$bin/layers/.violations"
      fi
    done
  done
  below="$below $layer"
done

# tolvane-sweep and the Python module reach the engine only through the
# driver's entry point: the common records, the sweep's and tolvane-view's
# own headers, and the entry point's headers, nothing of the engine's layers.
entry="driver/simulation.h driver/modelruns.h driver/options.h"
for f in "$src"/src/sweep/*.h "$src"/src/sweep/*.cpp "$src"/python/*.cpp; do
  [ -e "$f" ] || continue
  grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$f" | while IFS= read -r line; do
    target=$(printf '%s\n' "$line" | sed 's/.*include[[:space:]]*"\([^"]*\)".*/\1/')
    ok=no
    case $target in
      common/*|sweep/*|view/*) ok=yes ;;
    esac
    for e in $entry; do [ "$target" = "$e" ] && ok=yes; done
    if [ $ok = no ]; then
      echo "$f: reaches past the driver's entry point: $target"
      echo x >> "$bin/layers/.violations"
    fi
  done
done
if [ -s "$bin/layers/.violations" ]; then status=1; fi
rm -f "$bin/layers/.violations"

probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
flags="-std=c++20 -fsyntax-only -I$bin/layers/common -I$bin/layers/helix"
printf '#include "helix/knot.h"\nint main() { return 0; }\n' > "$probe/own.cpp"
printf '#include "kinetics/sim.h"\nint main() { return 0; }\n' > "$probe/higher.cpp"
if ! $cxx $flags "$probe/own.cpp" 2> "$probe/own.err"; then
  echo "helix's own header does not build through its include folders:"; cat "$probe/own.err"; status=1
fi
if $cxx $flags "$probe/higher.cpp" 2> "$probe/higher.err"; then
  echo "a helix source including kinetics/sim.h builds: the layers are not enforced"; status=1
elif ! grep -q 'kinetics/sim.h' "$probe/higher.err"; then
  echo "the higher header failed for another reason:"; cat "$probe/higher.err"; status=1
fi
exit $status
