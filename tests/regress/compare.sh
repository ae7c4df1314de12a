#!/usr/bin/env bash
# Identity check: builds commit BASE and the working tree (both with the
# release preset, only tolvane and tolvane-sweep), runs both sides over a
# generated corpus with a frozen wall clock, and compares exit status,
# standard output, standard error and every file each run writes.
#
#   tests/regress/compare.sh BASE [--quick] [-j N] [--keep] [--write-reach]
#
#   BASE     any commit name git understands (hash, branch, tag); CI uses
#            the one named in tests/regress/BASE
#   --quick  run the quick subset of the corpus (about a fifth)
#   -j N     parallel cases (8 by default)
#   --keep   keep the run directories of the differing cases (the path is
#            printed at the end)
#   --write-reach  rewrite the list of what the corpus must reach
#            (tests/regress/reach-quick.txt or reach-full.txt) from this run
#
# Prints each difference and "N cases, M differ"; a case whose set-up fails
# counts as differing, and so does every kind of event, output or exit
# status in the reach list that no case reaches any more.  Exits 1 when
# anything differs, 2 on a usage or build failure.  BASE builds are cached
# under build/regress/base-<hash>; the tree is built in build/regress/tree.
set -euo pipefail

usage() {
  sed -n '2,22s/^# \{0,1\}//p' "${BASH_SOURCE[0]}" >&2
  exit 2
}
die() {
  echo "compare.sh: $*" >&2
  exit 2
}

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(git -C "$here" rev-parse --show-toplevel) || die "not inside a git work tree"

base_name="" quick=0 jobs=8 keep=0 writereach=0
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) quick=1 ;;
    --keep) keep=1 ;;
    --write-reach) writereach=1 ;;
    -j) [ $# -ge 2 ] || usage; jobs=$2; shift ;;
    -j*) jobs=${1#-j} ;;
    -h | --help) usage ;;
    -*) echo "compare.sh: unknown option $1" >&2; usage ;;
    *) [ -z "$base_name" ] || usage; base_name=$1 ;;
  esac
  shift
done
[ -n "$base_name" ] || usage
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || die "-j needs a positive number"
base=$(git -C "$root" rev-parse --verify --quiet "$base_name^{commit}") || die "unknown commit '$base_name'"

python=/usr/bin/python3
[ -x "$python" ] || python=$(command -v python3) || die "python3 not found"
for tool in cmake ninja cc timeout; do
  command -v "$tool" >/dev/null || die "$tool not found"
done

cache=$root/build/regress
mkdir -p "$cache"
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-regress.XXXXXX")
cleanup() {
  if [ "$keep" = 1 ]; then
    echo "run directories kept in $tmp"
  else
    rm -rf "$tmp"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM
start=$SECONDS

# --- builds -----------------------------------------------------------------
programs=(tolvane tolvane-sweep)
basedir=$cache/base-$base
if [ ! -x "$basedir/tolvane" ] || [ ! -f "$basedir/built" ]; then
  echo "building BASE $(git -C "$root" log -1 --format='%h %s' "$base")"
  src=$tmp/base-src
  mkdir -p "$src"
  git -C "$root" archive "$base" | tar -x -C "$src"
  log=$tmp/base-build.log
  if grep -qs '"name": *"release"' "$src/CMakePresets.json"; then
    (cd "$src" && cmake --preset release -B "$tmp/base-build") >"$log" 2>&1 || { cat "$log" >&2; die "BASE configure failed"; }
  else
    cmake -S "$src" -B "$tmp/base-build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANE_TESTS=OFF >"$log" 2>&1 ||
      { cat "$log" >&2; die "BASE configure failed"; }
  fi
  # A BASE older than tolvane-sweep builds tolvane alone; its sweep cases
  # then differ (the program is missing on that side).
  targets=()
  for prog in "${programs[@]}"; do
    if grep -rqs --include=CMakeLists.txt "add_executable($prog\b" "$src"; then
      targets+=(--target "$prog")
    fi
  done
  cmake --build "$tmp/base-build" -j"$jobs" "${targets[@]}" >>"$log" 2>&1 || { tail -40 "$log" >&2; die "BASE build failed"; }
  mkdir -p "$basedir"
  for prog in "${programs[@]}"; do
    if [ -x "$tmp/base-build/$prog" ]; then
      cp "$tmp/base-build/$prog" "$basedir/$prog.part"
      mv "$basedir/$prog.part" "$basedir/$prog"
    fi
  done
  touch "$basedir/built"
fi

echo "building the working tree"
treedir=$cache/tree
log=$tmp/tree-build.log
(cd "$root" && cmake --preset release -B "$treedir") >"$log" 2>&1 || { cat "$log" >&2; die "tree configure failed"; }
cmake --build "$treedir" -j"$jobs" --target tolvane --target tolvane-sweep >>"$log" 2>&1 ||
  { tail -40 "$log" >&2; die "tree build failed (tolvane-sweep needs libcli11-dev)"; }

# Each side's program sits alone in its own directory and is started through
# PATH, so that both see the same argv[0].
mkdir -p "$tmp/bin/base" "$tmp/bin/tree"
for prog in "${programs[@]}"; do
  [ ! -x "$basedir/$prog" ] || cp "$basedir/$prog" "$tmp/bin/base/$prog"
  cp "$treedir/$prog" "$tmp/bin/tree/$prog"
done
cc -shared -fPIC -O2 -o "$tmp/frozenclock.so" "$here/frozenclock.c" || die "cannot build the clock shim"

# --- corpus -----------------------------------------------------------------
"$python" "$here/gencorpus.py" "$tmp/corpus" || die "corpus generation failed"
if [ "$quick" = 1 ]; then
  awk -F'\t' '$2 == "1"' "$tmp/corpus/cases.tsv" >"$tmp/cases.tsv"
else
  cp "$tmp/corpus/cases.tsv" "$tmp/cases.tsv"
fi
total=$(wc -l <"$tmp/cases.tsv")
echo "running $total cases on $jobs jobs"

# --- one case: run both sides, compare, write the differences ---------------
runcase() {
  local cid=$1 line files args prog side d f src dst st setup=""
  line=$(awk -F'\t' -v id="$cid" '$1 == id' "$REG_TMP/cases.tsv")
  files=$(cut -f3 <<<"$line")
  args=$(cut -f4 <<<"$line")
  prog=$(cut -f5 <<<"$line")
  [ -n "$prog" ] || prog=tolvane
  for side in base tree; do
    d=$REG_TMP/out/$cid/$side
    mkdir -p "$d/run" || setup="cannot make $d/run"
    for f in $files; do
      src=${f%%=*} dst=${f#*=}
      if [ -z "$src" ]; then
        mkdir -p "$d/run/$dst" || setup="cannot make directory $dst"
      else
        { mkdir -p "$(dirname "$d/run/$dst")" && cp "$REG_TMP/corpus/inputs/$src" "$d/run/$dst"; } ||
          setup="cannot copy input $src to $dst"
      fi
    done
    local stdin=/dev/null
    [ ! -f "$d/run/stdin.in" ] || stdin=$d/run/stdin.in
    eval "set -- $args" || setup="cannot split the command line"
    st=0 t0=$(date +%s%N)
    (cd "$d/run" && PATH="$REG_TMP/bin/$side:$PATH" TZ=UTC LC_ALL=C \
      timeout -k 10 120 env LD_PRELOAD="$REG_TMP/frozenclock.so" "$prog" "$@" \
      <"$stdin" >"$d/stdout" 2>"$d/stderr") || st=$?
    echo "$st" >"$d/status"
    echo "$(( ($(date +%s%N) - t0) / 1000000 )) $side $cid" >>"$REG_TMP/times"
  done

  local b=$REG_TMP/out/$cid/base t=$REG_TMP/out/$cid/tree out=$REG_TMP/diffs/$cid
  local differ=0 name
  note() {
    [ "$differ" = 1 ] || printf '=== %s: %s %s\n' "$cid" "$prog" "$args" >"$out"
    differ=1
    printf -- '--- %s\n' "$1" >>"$out"
    if [ $# -ge 3 ]; then
      diff -u --label "BASE/$2" --label "tree/$2" "$b/$3" "$t/$3" | head -n 24 >>"$out" || true
    fi
  }
  [ -z "$setup" ] || note "set-up failed: $setup"
  local sb st2
  sb=$(cat "$b/status") st2=$(cat "$t/status")
  if [ "$sb" = 124 ] || [ "$st2" = 124 ]; then
    note "timed out (status BASE $sb, tree $st2)"
  fi
  # killed by SIGILL, SIGABRT, SIGBUS, SIGFPE or SIGSEGV: a crash, even when both sides crash alike
  case " $sb $st2 " in
    *" 132 "* | *" 134 "* | *" 135 "* | *" 136 "* | *" 139 "*) note "crashed (status BASE $sb, tree $st2)" ;;
  esac
  cmp -s "$b/status" "$t/status" || note "exit status differs" status status
  cmp -s "$b/stdout" "$t/stdout" || note "console (stdout) differs" stdout stdout
  cmp -s "$b/stderr" "$t/stderr" || note "stderr differs" stderr stderr
  (cd "$b/run" && find . -mindepth 1 \( -type f -o -type d \) | sort) >"$b/files"
  (cd "$t/run" && find . -mindepth 1 \( -type f -o -type d \) | sort) >"$t/files"
  while IFS= read -r name; do
    note "only BASE wrote $name"
  done < <(comm -23 "$b/files" "$t/files")
  while IFS= read -r name; do
    note "only the tree wrote $name"
  done < <(comm -13 "$b/files" "$t/files")
  while IFS= read -r name; do
    [ -f "$b/run/$name" ] || continue
    cmp -s "$b/run/$name" "$t/run/$name" || note "file ${name#./} differs" "${name#./}" "run/$name"
  done < <(comm -12 "$b/files" "$t/files")
  # what the case reaches (the tree's side)
  {
    echo "$prog exit status $(cat "$t/status")"
    find "$t/run" -type f -exec cat {} + 2>/dev/null | cat - "$t/stdout" "$t/stderr" | awk -f "$REG_HERE/reach.awk"
  } >"$REG_TMP/reach/$cid"
  if [ "$differ" = 0 ]; then
    rm -rf "${REG_TMP:?}/out/$cid"
  fi
  return 0
}
export -f runcase
export REG_TMP=$tmp REG_HERE=$here
mkdir -p "$tmp/out" "$tmp/diffs" "$tmp/reach"

cut -f1 "$tmp/cases.tsv" | xargs -P "$jobs" -n 1 bash -c 'runcase "$1"' _

differ=0
while IFS= read -r cid; do
  if [ -f "$tmp/diffs/$cid" ]; then
    cat "$tmp/diffs/$cid"
    echo
    differ=$((differ + 1))
  fi
done < <(cut -f1 "$tmp/cases.tsv")

echo "what the corpus reaches (cases):"
cat "$tmp"/reach/* | sort | uniq -c | sort -k2 | sed 's/^ */  /'
reachlist=$here/reach-full.txt
[ "$quick" = 0 ] || reachlist=$here/reach-quick.txt
cat "$tmp"/reach/* | sort -u >"$tmp/reached"
lost=0
if [ "$writereach" = 1 ]; then
  cp "$tmp/reached" "$reachlist"
  echo "wrote ${reachlist#"$root"/}"
elif [ -f "$reachlist" ]; then
  while IFS= read -r kind; do
    echo "no longer reached: $kind"
    lost=$((lost + 1))
  done < <(sort -u "$reachlist" | comm -23 - "$tmp/reached")
else
  echo "no reach list ${reachlist#"$root"/} (write it with --write-reach)"
  lost=1
fi
echo "BASE $(git -C "$root" rev-parse --short "$base") vs working tree: $((SECONDS - start)) s"
echo "$total cases, $differ differ"
[ "$lost" = 0 ] || echo "$lost kind(s) of event, output or status no longer reached"
[ "$differ" = 0 ] && [ "$lost" = 0 ]
