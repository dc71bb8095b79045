#!/usr/bin/env bash
# Sets up, builds and plays the bundled sample trace.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake --preset default
cmake --build --preset default -j "$(nproc)" --target GandolexPlayback
exec build/default/src/GandolexPlayback examples/sample.trace "$@"
