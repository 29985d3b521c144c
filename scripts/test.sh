#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer + UBSan and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/deps.sh
kestrel_install_deps

build=${KESTREL_TEST_BUILD:-build/test}
jobs=$(nproc)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DKESTREL_SANITIZE=ON -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" >/dev/null
cmake --build "$build" -j"$jobs"

# GL tests (and the model fuzz target's textures) always run on a private virtual X server:
# same result on a desktop and in CI.
kestrel_start_xvfb
echo "GL tests on virtual X server $DISPLAY"

# A short run of every fuzz target on its corpus (skipped with a message without clang;
# KESTREL_FUZZ_SECONDS=0 skips it).
fuzz_seconds=${KESTREL_FUZZ_SECONDS:-30}
if [ "$fuzz_seconds" != 0 ]; then
    bash fuzz/fuzz.sh "$fuzz_seconds"
fi
ctest --test-dir "$build" --output-on-failure -j"$jobs" "$@"
