#!/usr/bin/env bash
# Sets up, builds and plays the bundled sample trace. Without a DISPLAY it
# plays in a private Xvfb, which it stops afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake --preset default
cmake --build --preset default -j "$(nproc)" --target GandolexPlayback
player=(build/default/src/GandolexPlayback examples/sample.trace "$@")
if [ -n "${DISPLAY:-}" ]; then
  exec "${player[@]}"
fi

tmp=$(mktemp -d)
xvfb=
cleanup() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
# The server picks a free display and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
for _ in $(seq 400); do
  [ "$(wc -l < "$tmp/display")" -ge 1 ] && break
  if ! kill -0 "$xvfb" 2>/dev/null; then
    echo "play-sample: Xvfb did not start:" >&2
    cat "$tmp/xvfb.log" >&2
    exit 1
  fi
  sleep 0.05
done
display=$(tr -d '[:space:]' < "$tmp/display")
if [ -z "$display" ]; then
  echo "play-sample: Xvfb gave no display number" >&2
  exit 1
fi
echo "No DISPLAY: playing in Xvfb on :$display"
status=0
DISPLAY=":$display" "${player[@]}" || status=$?
exit "$status"
