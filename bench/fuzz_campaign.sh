#!/usr/bin/env bash
# A longer fuzzing campaign than the test command's 30 s per target: every target of scripts/fuzz,
# built as it builds them into out-fuzz/, runs for SECONDS each (default 600), on its corpus from
# earlier campaigns and its seeds, with its own longest input, and keeps going past a finding.
# Prints per target the runs, the coverage reached, the corpus kept and what it found (the
# inputs are kept in out-fuzz/artifacts/). Nothing here is a test: it only reports.
# Usage: bench/fuzz_campaign.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}

# The build of scripts/fuzz.
cmake -G Ninja -S . -B out-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DMARVOK_BUILD_FUZZ=ON -DMARVOK_BUILD_BENCH=OFF >/dev/null
cmake --build out-fuzz --target fuzzers >/dev/null

mkdir -p out-fuzz/artifacts out-fuzz/campaign
printf '%-24s %10s %8s %8s %8s  %s\n' target runs cov ft corpus found
findings=0
for target in out-fuzz/fuzz/fuzz_*; do
  [[ -x "$target" && -f "$target" ]] || continue
  name=$(basename "$target")
  corpus=out-fuzz/corpus/$name
  mkdir -p "$corpus"
  log=out-fuzz/campaign/$name.log
  before=$(find out-fuzz/artifacts -name "$name-*" | sort)
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$target" -max_total_time="$seconds" -max_len="$(cat "$target.max_len")" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -fork=1 -ignore_crashes=1 -ignore_timeouts=1 \
    -ignore_ooms=1 -artifact_prefix="out-fuzz/artifacts/$name-" "$corpus" "fuzz/corpus/$name" \
    >"$log" 2>&1 || true
  new=$(comm -13 <(echo "$before") <(find out-fuzz/artifacts -name "$name-*" | sort) | sed '/^$/d')
  found=$(sed '/^$/d' <<<"$new" | wc -l)
  findings=$((findings + found))
  # The last status line of libFuzzer: "#N ... cov: C ft: F corp: K/..."
  status=$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)
  runs=$(sed -n 's/^#\([0-9]*\).*/\1/p' <<<"$status")
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$status")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$status")
  kept=$(find "$corpus" -type f | wc -l)
  what=none
  ((found == 0)) || what="$found: $(head -n 3 <<<"$new" | xargs -n 1 basename | tr '\n' ' ')"
  printf '%-24s %10s %8s %8s %8s  %s\n' "$name" "${runs:-?}" "${cov:-?}" "${ft:-?}" "$kept" "$what"
done
echo "campaign of ${seconds} s per target: $findings finding(s); logs in out-fuzz/campaign/"
