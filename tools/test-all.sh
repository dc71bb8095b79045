#!/usr/bin/env bash
# Sets up, builds and runs every test: the default preset, the sanitizer preset,
# then a bounded fuzzing run of the trace reader.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
jobs=$(nproc)
for preset in default asan; do
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
tools/run-fuzz.sh "${GX_FUZZ_SECONDS:-60}"
