#!/usr/bin/env bash
# Builds the fuzz targets (preset fuzz: clang, libFuzzer, ASan+UBSan), writes
# their seed corpus with the test trace writer and fuzzes each for a bounded
# time: the reader (every family's readers, state hooks and the model), then
# the players on the checking fake driver. Fails on any crash, leak, sanitizer
# report, fake-driver finding, timeout or input that needs more memory than
# the limit.
#
#   tools/run-fuzz.sh [seconds per target] [target...]
#       (default 60 and both targets: reader play; GX_FUZZ_RSS_MB, default 2048)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
targets=("$@")
[ "${#targets[@]}" -gt 0 ] || targets=(reader play)
rss_mb="${GX_FUZZ_RSS_MB:-2048}"

tools/setup.sh
cmake --preset fuzz
cmake --build --preset fuzz -j "${GX_FUZZ_BUILD_JOBS:-$(nproc)}" \
    --target reader_fuzz play_fuzz reader_fuzz_corpus gx_fake_egl gx_fake_glesv2 gx_fake_glesv1

work=build/fuzz/run
rm -rf "$work"
mkdir -p "$work/seeds"
build/fuzz/fuzz/reader_fuzz_corpus "$work/seeds"

failed=0
for target in "${targets[@]}"; do
    dir="$work/$target"
    mkdir -p "$dir/corpus" "$dir/findings"
    # One job, so that the run count below is the whole run's.
    set +e
    build/fuzz/fuzz/${target}_fuzz "$dir/corpus" "$work/seeds" \
        -max_total_time="$seconds" -rss_limit_mb="$rss_mb" -malloc_limit_mb="$rss_mb" -timeout=20 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix="$dir/findings/" >"$dir/fuzz.log" 2>&1
    status=$?
    set -e
    tail -n 30 "$dir/fuzz.log"
    runs=$(grep -Eo 'Done [0-9]+ runs' "$dir/fuzz.log" | grep -Eo '[0-9]+' || true)
    cov=$(grep -Eo 'cov: [0-9]+ ft: [0-9]+' "$dir/fuzz.log" | tail -n 1 || true)
    if [ "$status" -ne 0 ]; then
        echo "$target fuzzing FAILED (exit $status); inputs in $dir/findings/"
        failed=1
    else
        echo "$target fuzzing: ${runs:-?} executions in ${seconds} s without a finding (${cov:-no coverage line})"
    fi
done
exit "$failed"
