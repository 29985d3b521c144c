#!/usr/bin/env bash
# Runs a built planet program:
#     scripts/run_program.sh <program>
# On your display when there is one. Without a display it runs the program on a private
# virtual X server, lets it generate its first planet, saves both maps (as ENTER does), ends it
# with ESC and names the maps this run wrote. Exits with the program's status.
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
stamp=$(mktemp)  # a map newer than this file was written by this run
trap 'kill $KESTREL_XVFB_PID 2>/dev/null; rm -f "$log" "$stamp"' EXIT
"$program" >"$log" &
pid=$!
tail -f --pid=$pid "$log" 2>/dev/null &

# Ends the script with the program's status once it has ended (1 when it ended with 0
# before its work was done).
end_with_program() {
  local status=0
  wait $pid || status=$?
  echo "$name ended early (exit code $status)" >&2
  exit $((status != 0 ? status : 1))
}

# Waits until the program's output holds the text, or gives up after 120 s.
wait_for_line() {
  local i
  for ((i = 0; i < 1200; i++)); do
    grep -q "$1" "$log" && return 0
    kill -0 $pid 2>/dev/null || end_with_program
    sleep 0.1
  done
  echo "$name did not print \"$1\" in time" >&2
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
for map in cubemap.png spheremap.png; do
  if [ -f "$folder/$map" ] && [ "$folder/$map" -nt "$stamp" ]; then
    echo "Saved $folder/$map"
  else
    echo "$map was not saved (see the message above)" >&2
  fi
done
[ $status -eq 0 ] || echo "$name ended with exit code $status" >&2
exit $status
