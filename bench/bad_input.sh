#!/usr/bin/env bash
# Hostile-input benchmark: each reproducer of bad input runs against the real programs, and beside
# it a baseline command on the same input (wc over the same file). Prints wall time and peak
# memory of both and their ratios. Nothing here is a test: it only prints figures.
#   - a list file of 100 MB of CR bytes            (baseline: wc -l of it)
#   - a sparse list file of 2 GiB zeros            (baseline: wc -l of it)
#   - a title of 256,000 emoji, none in CP949      (baseline: wc -m of the same text)
#   - a user.reg whose InstallDir is 80 MB of \xd800 escapes (baseline: wc -l of user.reg)
#   - a 210 MB DOCPARTS.CVD of 6 M tiny records under cvdtool verify, dump and dump --json
#     (baseline: wc -l of it)
# Usage: bench/bad_input.sh [BUILD_DIR]   (default: out; needs app/marvok and cvdtool/cvdtool)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
build=${1:-$repo/out}
[[ "$build" == /* ]] || build=$repo/$build
marvok=$build/app/marvok
cvdtool=$build/cvdtool/cvdtool
for program in "$marvok" "$cvdtool"; do
  [[ -x "$program" ]] || { echo "missing $program: build $build first" >&2; exit 1; }
done
[[ -x /usr/bin/time ]] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/marvok-bad-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/config" "$work/runtime" "$work/docs"
chmod 700 "$work/runtime"
prefix=$work/prefix
mkdir -p "$prefix/drive_c/Program Files/PELRIX/DadeVuz" "$prefix/dosdevices"
ln -s ../drive_c "$prefix/dosdevices/c:"
user_reg() {
  printf 'WINE REGISTRY Version 2\n\n[Software\\\\PELRIX\\\\DadeVuz\\\\Install] 1\n%s\n' "$1" \
    >"$prefix/user.reg"
}
user_reg '"InstallDir"="C:\\Program Files\\PELRIX\\DadeVuz"'
echo "A short memo." >"$work/docs/memo.txt"
printf 'Memo\r\nmemo.txt\r\nd\r\n' >"$work/docs/memo.lst"

export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
export WINEPREFIX=$prefix MARVOK_CODEPAGE=CP949
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

# "seconds kilobytes" of one command, run in $work/docs under /usr/bin/time -v; its exit status
# does not matter (most reproducers end with 1 or 2), only that it ends.
measure() {
  local log=$work/time.log
  (cd "$work/docs" && /usr/bin/time -v "$@" >/dev/null 2>"$log") || true
  local wall rss
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$log")
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$log")
  awk -v w="$wall" -v r="$rss" 'BEGIN {
    n = split(w, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; printf "%.3f %d\n", s, r }'
}

# compare NAME "BASELINE COMMAND" -- COMMAND...
printf '%-34s %10s %9s %10s %9s %8s %8s\n' reproducer "time s" "peak MB" "base s" "base MB" \
  "time x" "memory x"
compare() {
  local name=$1 baseline=$2
  shift 3
  read -r t m < <(measure "$@")
  read -r bt bm < <(measure bash -c "$baseline")
  awk -v n="$name" -v t="$t" -v m="$m" -v bt="$bt" -v bm="$bm" 'BEGIN {
    bt0 = bt < 0.01 ? 0.01 : bt
    printf "%-34s %10.2f %9.1f %10.2f %9.1f %8.2f %8.2f\n", n, t, m / 1024, bt, bm / 1024, t / bt0, m / bm }'
}

head -c 100000000 /dev/zero | tr '\0' '\r' >"$work/docs/cr.lst"
compare "100 MB CR list (-f)" "wc -l cr.lst" -- "$marvok" -f cr.lst
rm "$work/docs/cr.lst"

truncate -s 2G "$work/docs/sparse.lst"
compare "2 GiB sparse list (-f)" "wc -l sparse.lst" -- "$marvok" -f sparse.lst
rm "$work/docs/sparse.lst"

# The title goes in eight words of 32,000 emoji (one argument may hold 128 KiB); the argument
# text joins them with blanks.
word=$(python3 -c 'print("\U0001F600" * 32000, end="")')
printf '%s %s %s %s %s %s %s %s' "$word" "$word" "$word" "$word" "$word" "$word" "$word" "$word" \
  >"$work/docs/title.txt"
compare "256,000-emoji title (triple)" "wc -m title.txt" -- \
  "$marvok" "$word" "$word" "$word" "$word" "$word" "$word" "$word" "$word/memo.txt/d"

value=$(python3 -c 'print("\\xd800" * 13333333, end="")')
user_reg "\"InstallDir\"=\"$value\""
unset value
compare "80 MB registry value (-f)" "wc -l \"$prefix/user.reg\"" -- "$marvok" -f memo.lst
user_reg '"InstallDir"="C:\\Program Files\\PELRIX\\DadeVuz"'

# 6,000,000 records of 35 bytes: DOCPARTS_ID 0, an empty DOC_ID, PART_ID 0, empty PART_DATA.
mkdir -p "$work/docs/hostile"
python3 - "$work/docs/hostile/DOCPARTS.CVD" <<'PY'
import struct, sys
fields = [(0, b"DOCPARTS_ID", 1), (1, b"DOC_ID", 2), (2, b"PART_ID", 1), (30, b"PART_DATA", 3)]
n = 6_000_000
head = b"ORTM_DOCPARTS".ljust(20, b"\0") + struct.pack("<i", len(fields))
for fid, name, ftype in fields:
    head += bytes([fid]) + name.ljust(21, b"\0") + bytes([ftype])
head += b"\xff" + struct.pack("<i", n)
record = (bytes([4]) + bytes([0, 1]) + struct.pack("<I", 4) + struct.pack("<i", 0)
          + bytes([1, 2]) + struct.pack("<I", 1) + b"\0"
          + bytes([2, 1]) + struct.pack("<I", 4) + struct.pack("<i", 0)
          + bytes([30, 3]) + struct.pack("<I", 1) + b"\0")
with open(sys.argv[1], "wb") as out:
    out.write(head)
    block = record * 100_000
    for _ in range(n // 100_000):
        out.write(block)
PY
cp "$repo/tests/data/docs_one_document/expected/DOCS.CVD" "$work/docs/hostile/"
compare "210 MB table: cvdtool verify" "wc -l hostile/DOCPARTS.CVD" -- "$cvdtool" verify hostile
compare "210 MB table: cvdtool dump" "wc -l hostile/DOCPARTS.CVD" -- \
  "$cvdtool" dump hostile/DOCPARTS.CVD
compare "210 MB table: cvdtool dump --json" "wc -l hostile/DOCPARTS.CVD" -- \
  "$cvdtool" dump --json hostile/DOCPARTS.CVD
