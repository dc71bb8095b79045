#!/usr/bin/env bash
# Builds the reader fuzz target (preset fuzz: clang, libFuzzer, ASan+UBSan),
# writes its seed corpus with the test trace writer and fuzzes for a bounded
# time. Fails on any crash, leak, sanitizer report, timeout or input that
# needs more memory than the limit.
#
#   tools/run-fuzz.sh [seconds]      (default 60; GX_FUZZ_RSS_MB, default 512)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
rss_mb="${GX_FUZZ_RSS_MB:-512}"

tools/setup.sh
cmake --preset fuzz
cmake --build --preset fuzz -j "$(nproc)" --target reader_fuzz reader_fuzz_corpus

work=build/fuzz/run
rm -rf "$work"
mkdir -p "$work/seeds" "$work/corpus" "$work/findings"
build/fuzz/fuzz/reader_fuzz_corpus "$work/seeds"

# One job, so that the run count below is the whole run's.
set +e
build/fuzz/fuzz/reader_fuzz "$work/corpus" "$work/seeds" \
    -max_total_time="$seconds" -rss_limit_mb="$rss_mb" -malloc_limit_mb="$rss_mb" -timeout=10 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$work/findings/" 2>&1 | tee "$work/fuzz.log"
status=${PIPESTATUS[0]}
set -e

runs=$(grep -Eo 'Done [0-9]+ runs' "$work/fuzz.log" | grep -Eo '[0-9]+' || true)
if [ "$status" -ne 0 ]; then
    echo "reader fuzzing FAILED (exit $status); inputs in $work/findings/"
    exit 1
fi
echo "reader fuzzing: ${runs:-?} executions in ${seconds} s without a finding"
