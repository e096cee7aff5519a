#!/usr/bin/env bash
# End-to-end benchmark of the real program against `cp` and against libdeflate alone, on two
# corpora of 200 documents and about 66 MB each, made here from a pattern of lines, the same bytes
# on every run: the perf corpus (CP949 and ASCII lines) and a Korean UTF-8 corpus, which
# ConvertUtf8 (on, as a user has it) converts to CP949. Every ratio compares commands measured in
# the same run: the commands of one corpus run one after the other in rounds (5 by default,
# MARVOK_BENCH_ROUNDS), so that the machine's load falls on all of them alike, and each time is
# the median of its rounds. Peak memory is the highest of the rounds (/usr/bin/time). Prints one
# table with the core count; exits 1 when a target is missed.
#   uncompressed build / cp -r of the same files                      at most 1.3
#   compressed build, MARVOK_THREADS=1 / libdeflate on 1 thread       at most 1.05
#   compressed build on N cores (taskset) / libdeflate on 1 thread    at most 1.25 / N,
#     for N = 2, 4, 8 and all cores
#   800 documents / 200 documents, compressed and uncompressed        at most 4.2
#   the window's build of the Korean corpus / the batch build of it,   at most 1.1
#     compressed and not, progress shown (bench/window_build, when the window is built)
#   batch build of one 2 KB document / cp of that file                at most 4
#   peak memory, the corpora and one 335,534,080-byte document without LF: at most 32 MiB
#   with BASELINE_BUILD: the tables of both corpora, compressed and not, byte for byte those of
#     that build's marvok, and its times in the same rounds (this build no slower)
# Usage: bench/e2e.sh [BUILD_DIR [BASELINE_BUILD]]
#   BUILD_DIR default out-bench, configured Release with MARVOK_BUILD_BENCH=ON when missing;
#   BASELINE_BUILD: a build folder of an older commit whose tables these must equal.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

build=${1:-$repo/out-bench}
[[ "$build" == /* ]] || build=$repo/$build
baseline=${2:-}
if [[ ! -x "$build/app/marvok" || ! -x "$build/bench/deflate_pieces" ]]; then
  cmake -G Ninja -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DMARVOK_BUILD_BENCH=ON \
    -DMARVOK_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" --target marvok deflate_pieces >/dev/null
fi
# The window's benchmark, where the build has the window.
[[ -x "$build/bench/window_build" ]] ||
  cmake --build "$build" --target window_build >/dev/null 2>&1 || true
marvok=$build/app/marvok
deflate=$build/bench/deflate_pieces
window_build=$build/bench/window_build
if [[ -n "$baseline" && ! -x "$baseline/app/marvok" ]]; then
  echo "no $baseline/app/marvok: build the baseline first" >&2
  exit 1
fi
[[ -x /usr/bin/time ]] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }
command -v iconv >/dev/null || { echo "needs iconv" >&2; exit 1; }
cores=$(nproc)
rounds=${MARVOK_BENCH_ROUNDS:-5}

work=$(mktemp -d "${TMPDIR:-/tmp}/marvok-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config/Marvok" "$work/runtime" "$work/home"
chmod 700 "$work/runtime"
export WINEPREFIX=$repo/examples/wineprefix XDG_CONFIG_HOME=$work/config \
  XDG_RUNTIME_DIR=$work/runtime HOME=$work/home SOURCE_DATE_EPOCH=946684800
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM MARVOK_THREADS MARVOK_CODEPAGE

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
    # A UTF-8 document ends at a whole character, or it would not be converted: its last line
    # goes.
    if [[ $kind == korean ]]; then
      head -c "$size" "$pattern" | head -n -1 >"$dir/docs/doc$i.txt"
    else
      head -c "$size" "$pattern" >"$dir/docs/doc$i.txt"
    fi
    sum=$((sum + size))
    printf 'Document %d\r\ndocs/doc%d.txt\r\nbenchmark document %d\r\n' "$i" "$i" "$i" >>"$dir/list.lst"
  done
  ln -s ../docs "$dir/run/docs"
  # 800 documents: the 200 four times over, under other names.
  for ((k = 1; k < 4; k++)); do
    for ((i = 0; i < 200; i++)); do
      ln -sf "doc$i.txt" "$dir/docs/copy${k}_doc$i.txt"
      printf 'Document %d-%d\r\ndocs/copy%d_doc%d.txt\r\nd\r\n' "$k" "$i" "$k" "$i"
    done
  done >"$dir/more.lst"
  cat "$dir/list.lst" "$dir/more.lst" >"$dir/list800.lst"
}

# Compress as $1; ConvertUtf8 as $2 (default True, as a user has it).
set_options() {
  printf '[Option]\nCompress=%s\nConvertUtf8=%s\n' "$1" "${2:-True}" >"$work/config/Marvok/Marvok.ini"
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

# The cores of an N-core run: the first N the process may use.
first_cores() { taskset -pc $$ | sed 's/.*: //' | tr ',' '\n' |
  awk -F- '{ if (NF == 2) for (c = $1; c <= $2; c++) print c; else print $1 }' | head -n "$1" |
  paste -sd, -; }

# The commands of one corpus, by name: each job empties the run folder, sets the options and runs.
declare -A walls peaks
job() {
  local name=$1 dir=$2
  rm -rf "$dir/copy" "$dir"/run/*.CVD
  case $name in
    cp) measure "$dir" cp -r docs copy ;;
    plain) set_options False && measure "$dir/run" "$marvok" -f ../list.lst ;;
    as_is) set_options False False && measure "$dir/run" "$marvok" -f ../list.lst ;;
    deflate) (cd "$dir" && "$deflate" $deflate_flags docs/doc*.txt |
      awk '{ print $1, 0 }') ;;
    one) set_options True && MARVOK_THREADS=1 measure "$dir/run" "$marvok" -f ../list.lst ;;
    cores_*) set_options True &&
      measure "$dir/run" taskset -c "$(first_cores "${name#cores_}")" "$marvok" -f ../list.lst ;;
    all) set_options True && measure "$dir/run" "$marvok" -f ../list.lst ;;
    all800) set_options True && measure "$dir/run" "$marvok" -f ../list800.lst ;;
    plain800) set_options False && measure "$dir/run" "$marvok" -f ../list800.lst ;;
    base_plain) set_options False && measure "$dir/run" "$baseline/app/marvok" -f ../list.lst ;;
    base_all) set_options True && measure "$dir/run" "$baseline/app/marvok" -f ../list.lst ;;
  esac
}

median() { tr ' ' '\n' | grep . | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }'; }

rows=()
fail=0
# A row: what, seconds, the baseline's seconds, target; a missed target is marked.
row() {
  local what=$1 wall=$2 base=$3 target=$4 r mark=ok
  r=$(ratio "$wall" "$base")
  awk -v r="$r" -v t="$target" 'BEGIN { exit !(r <= t) }' || { mark=MISSED; fail=1; }
  rows+=("$(printf '%-58s %8.3f %8.3f %7s %7s  %s' "$what" "$wall" "$base" "$r" "<=$target" "$mark")")
}
memory_rows=()
memory() {
  local what=$1 kib=$2 mark=ok
  ((kib <= 32 * 1024)) || { mark=MISSED; fail=1; }
  memory_rows+=("$(printf '%-58s %8.1f MiB  <=32 MiB  %s' "$what" "$(awk -v k="$kib" 'BEGIN { print k / 1024 }')" "$mark")")
}
table_rows=()
# The tables of one corpus by this build and by the baseline's, compressed and not.
compare_tables() {
  local corpus=$1 dir=$2 compress out program mark
  for compress in False True; do
    set_options "$compress"
    for program in "$marvok" "$baseline/app/marvok"; do
      out=$dir/tables-$compress-$([[ $program == "$marvok" ]] && echo new || echo old)
      mkdir -p "$out"
      (cd "$dir/run" && "$program" -o "$out" -f ../list.lst >/dev/null 2>&1)
    done
    mark=ok
    for table in DOCPARTS.CVD DOCS.CVD; do
      cmp -s "$dir/tables-$compress-new/$table" "$dir/tables-$compress-old/$table" ||
        { mark=MISSED; fail=1; }
    done
    table_rows+=("$(printf '%-58s %s' "$corpus: tables, Compress=$compress, as the baseline's" "$mark")")
  done
}

core_counts=()
for n in 2 4 8; do ((n < cores)) && core_counts+=("$n"); done

for corpus in perf korean; do
  make_corpus "$corpus" "$corpus"
  dir=$work/$corpus
  deflate_flags=""
  [[ $corpus == korean ]] && deflate_flags=--convert-utf8
  names=(cp plain deflate one all all800 plain800)
  [[ $corpus == korean ]] && names+=(as_is)
  [[ -n "$baseline" ]] && names+=(base_plain base_all)
  for n in "${core_counts[@]}"; do names+=("cores_$n"); done
  for name in "${names[@]}"; do walls[$name]="" peaks[$name]=0; done
  for ((round = 0; round < rounds; round++)); do
    for name in "${names[@]}"; do
      read -r wall rss < <(job "$name" "$dir")
      walls[$name]+=" $wall"
      ((rss > peaks[$name])) && peaks[$name]=$rss
    done
  done
  declare -A t=()
  for name in "${names[@]}"; do t[$name]=$(echo "${walls[$name]}" | median); done

  row "$corpus: uncompressed build / cp -r" "${t[plain]}" "${t[cp]}" 1.3
  [[ $corpus == korean ]] &&
    row "$corpus: uncompressed, ConvertUtf8 off / cp -r" "${t[as_is]}" "${t[cp]}" 1.3
  row "$corpus: compressed, MARVOK_THREADS=1 / libdeflate 1 thread" "${t[one]}" "${t[deflate]}" 1.05
  for n in "${core_counts[@]}"; do
    row "$corpus: compressed, $n cores / libdeflate 1 thread" "${t[cores_$n]}" "${t[deflate]}" \
      "$(awk -v n="$n" 'BEGIN { printf "%.3f", 1.25 / n }')"
  done
  row "$corpus: compressed, $cores cores / libdeflate 1 thread" "${t[all]}" "${t[deflate]}" \
    "$(awk -v n="$cores" 'BEGIN { printf "%.3f", 1.25 / n }')"
  if [[ -n "$baseline" ]]; then
    row "$corpus: uncompressed, this build / the baseline build" "${t[plain]}" "${t[base_plain]}" 1
    row "$corpus: compressed, $cores cores, this build / the baseline" "${t[all]}" "${t[base_all]}" 1
  fi
  if [[ $corpus == korean && -x "$window_build" ]]; then
    for flag in "" --compress; do
      what="$corpus: the window's build / the batch build${flag:+, compressed}"
      if times=$(cd "$dir" && QT_QPA_PLATFORM=offscreen \
        "$window_build" $flag --rounds "$rounds" docs/doc*.txt 2>"$work/err.log"); then
        read -r window batch <<<"$times"
        row "$what" "$window" "$batch" 1.1
      else
        cat "$work/err.log" >&2
        rows+=("$(printf '%-58s  the benchmark failed  MISSED' "$what")")
        fail=1
      fi
    done
  fi
  row "$corpus: compressed, 800 documents / 200" "${t[all800]}" "${t[all]}" 4.2
  row "$corpus: uncompressed, 800 documents / 200" "${t[plain800]}" "${t[plain]}" 4.2
  memory "$corpus: peak, compressed, $cores cores" "${peaks[all]}"
  memory "$corpus: peak, compressed, 800 documents, $cores cores" "${peaks[all800]}"
  memory "$corpus: peak, uncompressed" "${peaks[plain]}"
  [[ -n "$baseline" ]] && compare_tables "$corpus" "$dir"
  unset t
  rm -rf "$dir"
done

# Start-up: one 2 KB document.
small=$work/small
mkdir -p "$small"
head -c 2048 /dev/urandom | base64 -w 76 | head -c 2048 >"$small/memo.txt"
set_options True
cp1="" one_doc=""
for ((round = 0; round < rounds; round++)); do
  rm -f "$small/copy.txt" "$small"/*.CVD
  read -r wall _ < <(measure "$small" cp memo.txt copy.txt)
  cp1+=" $wall"
  read -r wall _ < <(measure "$small" "$marvok" "A/memo.txt/d")
  one_doc+=" $wall"
done
row "one 2 KB document / cp of it" "$(echo "$one_doc" | median)" "$(echo "$cp1" | median)" 4

# The format's largest document: 32,767 full pieces, no LF.
big=$work/big
mkdir -p "$big"
head -c 335534080 /dev/zero | tr '\0' 'a' >"$big/big.txt"
read -r _ big_rss < <(measure "$big" "$marvok" "B/big.txt/d")
memory "one document of 335,534,080 bytes, compressed, $cores cores" "$big_rss"
set_options False
read -r _ big_plain_rss < <(measure "$big" "$marvok" "B/big.txt/d")
memory "one document of 335,534,080 bytes, uncompressed" "$big_plain_rss"

printf '\n%s cores (nproc); each corpus 200 documents, about 66 MB; times in seconds, the median\n' "$cores"
printf 'of %s interleaved rounds; libdeflate: its best of 3 compressions, reading not timed\n' "$rounds"
printf '%-58s %8s %8s %7s %7s\n' "ratio" "time" "base" "ratio" "target"
printf '%s\n' "${rows[@]}"
printf '\n%-58s %8s\n' "peak memory" "resident"
printf '%s\n' "${memory_rows[@]}"
if ((${#table_rows[@]} > 0)); then
  printf '\n%s\n' "tables byte for byte those of $baseline/app/marvok"
  printf '%s\n' "${table_rows[@]}"
fi
exit "$fail"
