#!/usr/bin/env bash
# End-to-end benchmark of the real program against `cp` and against libdeflate alone, every ratio
# measured in the same run, on two corpora of 200 documents and 66 MiB each: the perf corpus (CP949
# and ASCII lines) and a Korean UTF-8 corpus. Wall times are the best of 3 runs; peak memory is the
# highest of them (/usr/bin/time). Prints one table; exits 1 when a target is missed.
#   uncompressed batch build / cp -r of the same files            at most 1.3
#   batch build of one 2 KB document / cp of that file             at most 4
#   compressed build, MARVOK_THREADS=1 / libdeflate on 1 thread    at most 1.1
#   compressed build on 2 cores (taskset) / libdeflate, 1 thread   at most 0.6
#   compressed build on all cores / libdeflate, 1 thread           at most 0.15
#   800 documents / 200 documents, compressed and uncompressed     at most 4.2
#   peak memory, all threads, the corpus and one 335,534,080-byte document without LF: 32 MiB
# Usage: bench/e2e.sh [BUILD_DIR]   (default: out-bench, configured Release with MARVOK_BUILD_BENCH=ON)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

build=${1:-$repo/out-bench}
[[ "$build" == /* ]] || build=$repo/$build
if [[ ! -x "$build/app/marvok" || ! -x "$build/bench/deflate_pieces" ]]; then
  cmake -G Ninja -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DMARVOK_BUILD_BENCH=ON \
    -DMARVOK_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" --target marvok deflate_pieces >/dev/null
fi
marvok=$build/app/marvok
deflate=$build/bench/deflate_pieces
[[ -x /usr/bin/time ]] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }
command -v iconv >/dev/null || { echo "needs iconv" >&2; exit 1; }
cores=$(nproc)

work=$(mktemp -d "${TMPDIR:-/tmp}/marvok-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config/Marvok" "$work/runtime" "$work/home"
chmod 700 "$work/runtime"
export WINEPREFIX=$repo/examples/wineprefix XDG_CONFIG_HOME=$work/config \
  XDG_RUNTIME_DIR=$work/runtime HOME=$work/home
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM MARVOK_THREADS

# One corpus in $work/$1/docs: 200 documents, 66 MiB, document i of 145,000 + i x 2,000 bytes and
# the rest on the last one, cut from a pattern of lines ($2: perf or korean); the list file
# $work/$1/list.lst names them, and $work/$1/run (with links to the documents) is where it builds.
make_corpus() {
  local name=$1 kind=$2 dir=$work/$1
  mkdir -p "$dir/docs" "$dir/run"
  local pattern=$dir/pattern.txt
  if [[ $kind == perf ]]; then
    for ((n = 0; n < 12000; n++)); do
      printf 'Line %05d of the benchmark corpus: the quick brown fox jumps over the lazy dog.\n' "$n"
      ((n % 3 == 0)) && printf '%05d번째 줄: 다람쥐 헌 쳇바퀴에 타고파, 키스의 고유조건은 입술끼리 만나야 하고.\n' "$n" |
        iconv -f UTF-8 -t CP949
    done >"$pattern"
  else
    for ((n = 0; n < 12000; n++)); do
      printf '%05d번째 줄입니다. 동해 물과 백두산이 마르고 닳도록 하느님이 보우하사 우리나라 만세.\n' "$n"
    done >"$pattern"
  fi
  local total=$((66 * 1024 * 1024)) sum=0 size
  : >"$dir/list.lst"
  for ((i = 0; i < 200; i++)); do
    size=$((145000 + i * 2000))
    ((i == 199)) && size=$((total - sum))
    head -c "$size" "$pattern" >"$dir/docs/doc$i.txt"
    sum=$((sum + size))
    printf 'Document %d\r\ndocs/doc%d.txt\r\nbenchmark document %d\r\n' "$i" "$i" "$i" >>"$dir/list.lst"
  done
  ln -s ../docs "$dir/run/docs"
}

# "seconds kilobytes" of one command, run in directory $1 with the rest as the command.
measure() {
  local dir=$1
  shift
  local log=$work/time.log start end
  start=$EPOCHREALTIME
  (cd "$dir" && /usr/bin/time -f '%M' -o "$log" "$@" >/dev/null 2>"$work/err.log") || {
    cat "$work/err.log" >&2
    return 1
  }
  end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" -v r="$(tail -1 "$log")" 'BEGIN { printf "%.4f %d\n", e - s, r }'
}

# The best wall time and the highest peak memory over 3 runs; $1 is run before each run.
best_of_3() {
  local setup=$1
  shift
  local best="" peak=0 wall rss
  for run in 1 2 3; do
    eval "$setup"
    read -r wall rss < <(measure "$@")
    if [[ -z "$best" ]] || awk -v a="$wall" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$wall; fi
    ((rss > peak)) && peak=$rss
  done
  echo "$best $peak"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }'; }

rows=()
fail=0
# A row: what, seconds, the baseline's seconds, ratio, target; a missed target is marked.
row() {
  local what=$1 wall=$2 base=$3 target=$4 r
  r=$(ratio "$wall" "$base")
  local mark=ok
  awk -v r="$r" -v t="$target" 'BEGIN { exit !(r <= t) }' || { mark=MISSED; fail=1; }
  rows+=("$(printf '%-58s %8.3f %8.3f %7s %6s  %s' "$what" "$wall" "$base" "$r" "<=$target" "$mark")")
}
memory_rows=()
memory() {
  local what=$1 kib=$2 mark=ok
  ((kib <= 32 * 1024)) || { mark=MISSED; fail=1; }
  memory_rows+=("$(printf '%-58s %8.1f MiB  <=32 MiB  %s' "$what" "$(awk -v k="$kib" 'BEGIN { print k / 1024 }')" "$mark")")
}

# Compress as $1; ConvertUtf8 as $2 (default True, as a user has it).
set_compress() {
  printf '[Option]\nCompress=%s\nConvertUtf8=%s\n' "$1" "${2:-True}" >"$work/config/Marvok/Marvok.ini"
}

for corpus in perf korean; do
  make_corpus "$corpus" "$corpus"
  dir=$work/$corpus
  read -r cp_wall _ < <(best_of_3 'rm -rf "$dir/copy"' "$dir" cp -r docs copy)
  rm -rf "$dir/copy"

  set_compress False
  read -r plain_wall plain_rss < <(best_of_3 'rm -f "$dir"/run/*.CVD' "$dir/run" "$marvok" -f ../list.lst)
  row "$corpus: uncompressed build / cp -r" "$plain_wall" "$cp_wall" 1.3
  if [[ $corpus == korean ]]; then
    # The Korean corpus is UTF-8: the row above converts it to the code page, this one takes it as
    # it is.
    set_compress False False
    read -r as_is_wall _ < <(best_of_3 'rm -f "$dir"/run/*.CVD' "$dir/run" "$marvok" -f ../list.lst)
    row "$corpus: uncompressed, ConvertUtf8 off / cp -r" "$as_is_wall" "$cp_wall" 1.3
    set_compress False
  fi

  read -r deflate_wall _ _ < <(cd "$dir" && "$deflate" docs/doc*.txt)
  set_compress True
  read -r one_wall _ < <(MARVOK_THREADS=1 best_of_3 'rm -f "$dir"/run/*.CVD' "$dir/run" "$marvok" -f ../list.lst)
  row "$corpus: compressed, MARVOK_THREADS=1 / libdeflate 1 thread" "$one_wall" "$deflate_wall" 1.1
  read -r two_wall _ < <(best_of_3 'rm -f "$dir"/run/*.CVD' "$dir/run" taskset -c 0,1 "$marvok" -f ../list.lst)
  row "$corpus: compressed, 2 cores / libdeflate 1 thread" "$two_wall" "$deflate_wall" 0.6
  read -r all_wall all_rss < <(best_of_3 'rm -f "$dir"/run/*.CVD' "$dir/run" "$marvok" -f ../list.lst)
  row "$corpus: compressed, $cores cores / libdeflate 1 thread" "$all_wall" "$deflate_wall" 0.15
  memory "$corpus: peak, compressed, $cores cores" "$all_rss"
  memory "$corpus: peak, uncompressed" "$plain_rss"

  # 800 documents: the 200 four times over, under other names.
  for ((k = 1; k < 4; k++)); do
    for ((i = 0; i < 200; i++)); do
      ln -sf "doc$i.txt" "$dir/docs/copy${k}_doc$i.txt"
      printf 'Document %d-%d\r\ndocs/copy%d_doc%d.txt\r\nd\r\n' "$k" "$i" "$k" "$i"
    done
  done >"$dir/more.lst"
  cat "$dir/list.lst" "$dir/more.lst" >"$dir/list800.lst"
  read -r all800 _ < <(best_of_3 'rm -f "$dir"/run/*.CVD' "$dir/run" "$marvok" -f ../list800.lst)
  row "$corpus: compressed, 800 documents / 200" "$all800" "$all_wall" 4.2
  set_compress False
  read -r plain800 _ < <(best_of_3 'rm -f "$dir"/run/*.CVD' "$dir/run" "$marvok" -f ../list800.lst)
  row "$corpus: uncompressed, 800 documents / 200" "$plain800" "$plain_wall" 4.2
  rm -rf "$dir"
done

# Start-up: one 2 KB document.
small=$work/small
mkdir -p "$small"
head -c 2048 /dev/urandom | base64 -w 76 | head -c 2048 >"$small/memo.txt"
set_compress True
read -r cp1 _ < <(best_of_3 'rm -f "$small/copy.txt"' "$small" cp memo.txt copy.txt)
read -r one_doc _ < <(best_of_3 'rm -f "$small"/*.CVD' "$small" "$marvok" "A/memo.txt/d")
row "one 2 KB document / cp of it" "$one_doc" "$cp1" 4

# The format's largest document: 32,767 full pieces, no LF.
big=$work/big
mkdir -p "$big"
head -c 335534080 /dev/zero | tr '\0' 'a' >"$big/big.txt"
read -r _ big_rss < <(measure "$big" "$marvok" "B/big.txt/d")
memory "one document of 335,534,080 bytes, compressed, $cores cores" "$big_rss"
set_compress False
read -r _ big_plain_rss < <(measure "$big" "$marvok" "B/big.txt/d")
memory "one document of 335,534,080 bytes, uncompressed" "$big_plain_rss"

printf '\n%s cores; each corpus 200 documents, 66 MiB; times in seconds, best of 3\n' "$cores"
printf '%-58s %8s %8s %7s %6s\n' "ratio" "time" "base" "ratio" "target"
printf '%s\n' "${rows[@]}"
printf '\n%-58s %8s\n' "peak memory" "resident"
printf '%s\n' "${memory_rows[@]}"
exit "$fail"
