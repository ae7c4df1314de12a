# Sourced by the side-by-side scripts: buildpair ROOT BASE builds commit BASE
# (kept per commit and reused) and the working tree ROOT, both Release
# without tests, under ROOT/build/sidebyside, and makes the frozen calendar
# clock both run with. Sets old and new (the two programs) and work (the
# folder). Environment: JOBS (default 8) build jobs.
buildpair() {
  local root=$1 base=$2 hash
  hash=$(git -C "$root" rev-parse --short=12 "$base^{commit}")
  work=$root/build/sidebyside
  mkdir -p "$work"
  _buildone() {  # source folder, build folder
    cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANE_TESTS=OFF >/dev/null
    cmake --build "$2" -j "${JOBS:-8}" --target tolvane >/dev/null
  }
  if [ ! -x "$work/base-$hash/build/tolvane" ]; then
    echo "building $base ($hash) ..." >&2
    rm -rf "$work/base-$hash"
    mkdir -p "$work/base-$hash/src"
    git -C "$root" archive "$hash" | tar -x -C "$work/base-$hash/src"
    _buildone "$work/base-$hash/src" "$work/base-$hash/build"
  fi
  echo "building the working tree ..." >&2
  _buildone "$root" "$work/tree"
  old=$work/base-$hash/build/tolvane
  new=$work/tree/tolvane
  # A frozen calendar clock for both programs.
  if [ ! -f "$work/frozenclock.so" ]; then
    printf '#include <time.h>\ntime_t time(time_t* t) { if (t) *t = 1000000000; return 1000000000; }\n' \
      >"$work/frozenclock.c"
    cc -shared -fPIC -O2 -o "$work/frozenclock.so" "$work/frozenclock.c"
  fi
}
