#!/usr/bin/env bash
# Builds the planet generator and runs one of its programs:
#     scripts/run.sh [moon|earth|mars|arid]        (default earth)
# Installs what is missing, builds a Release tree in build/release and starts the program on
# your display. Without a display it runs the program on a private virtual X server, lets it
# generate its first planet, saves both maps (as ENTER does) and names the maps this run wrote
# (scripts/run_program.sh). Exits with the program's status when that is not 0, else with 1
# when a map was not saved.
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
exec "$root/scripts/run_program.sh" "$root/$build/apps/$type/planetgen-$type"
