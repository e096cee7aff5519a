#!/usr/bin/env bash
# End-to-end benchmark: 200 generated documents, 64 MiB in all, built by the real program in
# ListFile and CommandLine mode with compression off and on, against `cp` of the same documents
# into the same file system. Wall time and peak memory from /usr/bin/time -v, best of 3 runs.
# Targets: the uncompressed build within 2 x the copy's time; peak memory at most
# 2 x the largest document + 40 MiB.
# Usage: bench/e2e.sh [MARVOK_BINARY]   (default: out/app/marvok; builds it when missing)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

marvok=${1:-$repo/out/app/marvok}
[[ "$marvok" == /* ]] || marvok=$repo/$marvok
if [[ ! -x "$marvok" ]]; then
  cmake -G Ninja -S . -B out -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build out --target marvok
  marvok=$repo/out/app/marvok
fi
[[ -x /usr/bin/time ]] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/marvok-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/docs" "$work/config/Marvok" "$work/runtime" "$work/home"
chmod 700 "$work/runtime"

# Document i has 140,000 + i x 1,965 bytes (i = 0..199), plus the rest on the last one: 64 MiB.
total=$((64 * 1024 * 1024))
pattern=$work/pattern.txt
for ((n = 0; n < 16384; n++)); do
  printf 'Line %05d of the benchmark corpus: the quick brown fox jumps over the lazy dog.\n' "$n"
done >"$pattern"
sum=0
largest=0
: >"$work/list.lst"
for ((i = 0; i < 200; i++)); do
  size=$((140000 + i * 1965))
  ((i == 199)) && size=$((total - sum))
  head -c "$size" "$pattern" >"$work/docs/doc$i.txt"
  sum=$((sum + size))
  ((size > largest)) && largest=$size
  printf 'Document %d\r\ndocs/doc%d.txt\r\nbenchmark document %d\r\n' "$i" "$i" "$i" >>"$work/list.lst"
done
triples=
for ((i = 0; i < 200; i++)); do triples+="D$i/doc$i.txt/d$i/"; done

# "seconds kilobytes" of one command run under /usr/bin/time -v in directory $1.
measure() {
  local dir=$1
  shift
  local log=$work/time.log
  (cd "$dir" && /usr/bin/time -v "$@" >/dev/null 2>"$log") || {
    cat "$log" >&2
    return 1
  }
  local wall rss
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$log")
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$log")
  awk -v w="$wall" -v r="$rss" 'BEGIN {
    n = split(w, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; printf "%.3f %d\n", s, r }'
}

# The best wall time and the highest peak memory over 3 runs; $1 is run before each run, the rest
# goes to measure.
best_of_3() {
  local setup=$1
  shift
  local best_wall="" best_rss=0 line
  for run in 1 2 3; do
    eval "$setup"
    line=$(measure "$@")
    read -r wall rss <<<"$line"
    if [[ -z "$best_wall" ]] || awk -v a="$wall" -v b="$best_wall" 'BEGIN { exit !(a < b) }'; then
      best_wall=$wall
    fi
    ((rss > best_rss)) && best_rss=$rss
  done
  echo "$best_wall $best_rss"
}

export WINEPREFIX=$repo/examples/wineprefix XDG_CONFIG_HOME=$work/config \
  XDG_RUNTIME_DIR=$work/runtime HOME=$work/home
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

mkdir -p "$work/run"
ln -s ../docs "$work/run/docs"
for f in "$work"/docs/*; do ln -sf "$f" "$work/run/$(basename "$f")"; done

read -r copy_wall copy_rss < <(best_of_3 'rm -rf "$work/copy"' "$work" cp -r docs copy)

results=()
for compress in False True; do
  printf '[Option]\nCompress=%s\n' "$compress" >"$work/config/Marvok/Marvok.ini"
  read -r wall rss < <(best_of_3 'rm -f "$work"/run/*.CVD' "$work/run" "$marvok" -f ../list.lst)
  results+=("ListFile    Compress=$compress $wall $rss")
  read -r wall rss < <(best_of_3 'rm -f "$work"/run/*.CVD' "$work/run" "$marvok" "$triples")
  results+=("CommandLine Compress=$compress $wall $rss")
done

mib=$((1024 * 1024))
printf '\ncorpus: 200 documents, %d bytes (largest %d bytes)\n' "$sum" "$largest"
printf '%-32s %9s %11s\n' "run (best of 3)" "wall s" "peak KiB"
printf '%-32s %9s %11s\n' "cp -r" "$copy_wall" "$copy_rss"
memory_limit_kib=$(((2 * largest + 40 * mib) / 1024))
fail=0
for r in "${results[@]}"; do
  read -r mode option wall rss <<<"$r"
  printf '%-32s %9s %11s\n' "marvok $mode $option" "$wall" "$rss"
  ((rss <= memory_limit_kib)) || { echo "  over the memory target ($memory_limit_kib KiB)"; fail=1; }
  if [[ $option == Compress=False ]]; then
    ratio=$(awk -v a="$wall" -v b="$copy_wall" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
    echo "  time / copy time: $ratio (target at most 2.00)"
    awk -v r="$ratio" 'BEGIN { exit !(r <= 2.0) }' || fail=1
  fi
done
echo "memory target: $memory_limit_kib KiB"
exit "$fail"
