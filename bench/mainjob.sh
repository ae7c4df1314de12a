#!/usr/bin/env bash
# Wall time and peak memory of the README's main job (Release build).
# Usage: bench/mainjob.sh [BINARY]   (default build/release/tolvane)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/release/tolvane}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for i in 1 2 3; do
  /usr/bin/time -f "%e s wall, %M KiB peak" "$bin" -Z100 -SV2024 examples/trpL.seq "$out/trpL.out" 2>&1 >/dev/null | tail -1
done
