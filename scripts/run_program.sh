#!/usr/bin/env bash
# Runs a built planet program:
#     scripts/run_program.sh <program>
# On your display when there is one. Without a display it runs the program on a private
# virtual X server, lets it generate its first planet, saves both maps (as ENTER does), ends it
# with ESC and names the maps this run wrote. Exits with the program's status when that is not
# 0, else with 1 when a map was not saved.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: scripts/run_program.sh <program>" >&2; exit 2; }
program=$(realpath "$1")
name=$(basename "$program")
folder=$(dirname "$program")
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"

if [ -n "${DISPLAY:-}" ] && xdotool getdisplaygeometry >/dev/null 2>&1; then
  echo "Keys: mouse over the map turns the planet, SPACE next planet, TAB wireframe," \
       "ENTER saves cubemap.png and spheremap.png in $folder, ESC quits."
  exec "$program"
fi

# No display: a virtual X server, one planet, both maps saved.
kestrel_start_xvfb
echo "No display found: running $name on a virtual X server ($DISPLAY)" >&2
log=$(mktemp)
errors=$(mktemp)
stamp=$(mktemp)  # a map newer than this file was written by this run
trap 'kill $KESTREL_XVFB_PID 2>/dev/null; rm -f "$log" "$errors" "$stamp"' EXIT
"$program" >"$log" 2>"$errors" &
pid=$!
# The program's output is shown as it comes; the copies tell the script how it got on.
tail -f --pid=$pid "$log" 2>/dev/null &
tail_out=$!
tail -f --pid=$pid "$errors" >&2 2>/dev/null &
tail_err=$!

# Ends the script with the status, once the program's output has been shown.
finish() {
  wait $tail_out $tail_err 2>/dev/null || true
  exit "$1"
}

# Ends the script with the program's status once it has ended (1 when it ended with 0
# before its work was done).
end_with_program() {
  local status=0
  wait $pid || status=$?
  echo "$name ended early (exit code $status)" >&2
  finish $((status != 0 ? status : 1))
}

# Waits until the program's output (either stream) has a line matching the pattern (grep's
# basic syntax), or gives up after 120 s; the description names what was awaited.
wait_for_line() {
  local i
  for ((i = 0; i < 1200; i++)); do
    grep -q -e "$1" "$log" "$errors" && return 0
    kill -0 $pid 2>/dev/null || end_with_program
    sleep 0.1
  done
  echo "$name did not print ${2:-\"$1\"} in time" >&2
  kill $pid 2>/dev/null
  finish 1
}

wait_for_line "Planet created"
window=$(xdotool search --sync --onlyvisible --pid $pid | head -n 1)
xdotool windowfocus --sync "$window" key Return
# The sphere map is saved second: its timing line or its failure ends the saving.
wait_for_line "Spheremap saved\|Cannot save .*spheremap\.png" "the sphere map's outcome"
xdotool key Escape
status=0
wait $pid || status=$?
unsaved=0
for map in cubemap.png spheremap.png; do
  if [ -f "$folder/$map" ] && [ "$folder/$map" -nt "$stamp" ]; then
    echo "Saved $folder/$map"
  else
    echo "$map was not saved (see the message above)" >&2
    unsaved=1
  fi
done
if [ $status -ne 0 ]; then
  echo "$name ended with exit code $status" >&2
  finish $status
fi
finish $unsaved
