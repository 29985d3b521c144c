#!/usr/bin/env bash
# Makes the README pictures again: for each planet type a picture of the program window and
# one of its sphere map (docs/<type>-window.png, docs/<type>-spheremap.png), from a Release
# build run on a private virtual X server.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/deps.sh
kestrel_install_deps

build=${KESTREL_RUN_BUILD:-build/release}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKESTREL_TESTS=OFF -DKESTREL_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target readme_picture planetgen-moon planetgen-earth planetgen-mars planetgen-arid
kestrel_start_xvfb
mkdir -p docs

log=$(mktemp)
trap 'kill $KESTREL_XVFB_PID 2>/dev/null; rm -f "$log"' EXIT
for type in moon earth mars arid; do
  program="$build/apps/$type/planetgen-$type"
  rm -f "$(dirname "$program")/spheremap.png"
  "$program" >"$log" 2>&1 &
  pid=$!
  for ((i = 0; i < 600; i++)); do grep -q "Planet created" "$log" && break; sleep 0.1; done
  window=$(xdotool search --sync --onlyvisible --pid $pid | head -n 1)
  sleep 1  # a few frames with the planet turned under the pointer
  "$build/tools/readme_picture" window "$window" "docs/$type-window.png" 480
  xdotool windowfocus --sync "$window" key Return
  for ((i = 0; i < 600; i++)); do grep -q "Spheremap saved" "$log" && break; sleep 0.1; done
  "$build/tools/readme_picture" file "$(dirname "$program")/spheremap.png" "docs/$type-spheremap.png" 384
  xdotool key Escape
  wait $pid
  echo "docs/$type-window.png docs/$type-spheremap.png"
done
