#!/usr/bin/env bash
# Builds the planet generator and runs one of its programs:
#     scripts/run.sh [moon|earth|mars|arid]        (default earth)
# Installs what is missing, builds a Release tree in build/release and starts the program on
# your display. Without a display it runs the program on a private virtual X server, lets it
# generate its first planet, saves both maps (as ENTER does) and tells where they are.
set -euo pipefail
type=${1:-earth}
case "$type" in
  moon|earth|mars|arid) ;;
  *) echo "usage: scripts/run.sh [moon|earth|mars|arid]" >&2; exit 2 ;;
esac

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/deps.sh
kestrel_install_deps

build=${KESTREL_RUN_BUILD:-build/release}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKESTREL_TESTS=OFF -DKESTREL_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target "planetgen-$type"
program="$root/$build/apps/$type/planetgen-$type"
folder=$(dirname "$program")

if [ -n "${DISPLAY:-}" ] && xdotool getdisplaygeometry >/dev/null 2>&1; then
  echo "Keys: mouse over the map turns the planet, SPACE next planet, TAB wireframe," \
       "ENTER saves cubemap.png and spheremap.png in $folder, ESC quits."
  exec "$program"
fi

# No display: a virtual X server, one planet, both maps saved.
kestrel_start_xvfb
echo "No display found: running planetgen-$type on a virtual X server ($DISPLAY)" >&2
log=$(mktemp)
trap 'kill $KESTREL_XVFB_PID 2>/dev/null; rm -f "$log"' EXIT
"$program" >"$log" &
pid=$!
tail -f --pid=$pid "$log" 2>/dev/null &

# Waits until the program's output holds the text, or gives up after 120 s.
wait_for_line() {
  local i
  for ((i = 0; i < 1200; i++)); do
    grep -q "$1" "$log" && return 0
    kill -0 $pid 2>/dev/null || { echo "planetgen-$type ended early" >&2; exit 1; }
    sleep 0.1
  done
  echo "planetgen-$type did not print \"$1\" in time" >&2
  kill $pid 2>/dev/null
  exit 1
}

wait_for_line "Planet created"
window=$(xdotool search --sync --onlyvisible --pid $pid | head -n 1)
xdotool windowfocus --sync "$window" key Return
wait_for_line "Spheremap saved"
xdotool key Escape
status=0
wait $pid || status=$?
[ $status -eq 0 ] || echo "planetgen-$type ended with exit code $status" >&2
echo "Saved $folder/cubemap.png and $folder/spheremap.png"
