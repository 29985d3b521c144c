#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in their own tree, writes the seed corpus and runs
# every target at once, one process each, for the given seconds (default 30):
#   fuzz/fuzz.sh [seconds]
# Without clang it says so and does nothing. A crash fails the run; its input is kept under
# <build>/artifacts. Memory: 512 MB resident per process, and no single allocation over
# 512 MB: no reader may ask for more memory than its input's data can fill. AddressSanitizer
# holds freed blocks back for 64 MB, not its default 256 MB: a model load may hold some 50 MB,
# and with the default the freed memory alone fills the resident cap. Time: 5 seconds per
# input; one that runs longer fails the run like a crash, for work out of proportion to the
# input (a seed loads in well under a second). Model inputs may be up to 128 KB from the
# start, where libFuzzer would stay near the largest seed: the shapes whose cost outgrows
# their file pass the load allowance only past some 60 KB. The model target opens the engine's
# window, so that texture records load and upload: on the X display given when it opens (the
# virtual one scripts/test.sh starts), else on a private virtual X server started here; when
# that cannot start, the run fails. The GL stack's own leaks and shader cache are handled as
# in the tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${1:-30}
build=${KESTREL_FUZZ_BUILD:-build/fuzz}
targets=(fuzz_image_memory fuzz_image_file fuzz_stream fuzz_b3d fuzz_texture_prepare)

if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz: clang++ not found, fuzz targets skipped (scripts/deps.sh installs clang)"
    exit 0
fi

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTREL_FUZZ=ON \
    -DKESTREL_TESTS=OFF -DKESTREL_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}" make_fuzz_corpus 2>&1 | grep -E "error|warning|Error" || true
for t in "${targets[@]}" make_fuzz_corpus; do
    [ -x "$build/fuzz/$t" ] || { echo "fuzz: $t did not build"; exit 1; }
done

# Without a display the model target would skip every texture record.
if [ -z "${DISPLAY:-}" ] || ! xdotool getdisplaygeometry >/dev/null 2>&1; then
    source scripts/deps.sh
    kestrel_start_xvfb || { echo "fuzz: no X display for the model target's texture records"; exit 1; }
    echo "fuzz: the model target runs on virtual X server $DISPLAY"
fi

seeds="$build/seeds"
rm -rf "$seeds"
"$build/fuzz/make_fuzz_corpus" "$seeds"
mkdir -p "$build/artifacts" "$build/logs"

declare -A pids
for t in "${targets[@]}"; do
    corpus="$build/corpus/$t"
    mkdir -p "$corpus"
    extra=()
    case $t in
        fuzz_stream) seed_dir="$seeds/stream" ;;
        fuzz_b3d) seed_dir="$seeds/b3d" extra=(-dict="$root/fuzz/b3d.dict" -max_len=131072 -len_control=0) ;;
        fuzz_texture_prepare) seed_dir="$seeds/texture" ;;
        *) seed_dir="$seeds/image" ;;
    esac
    MESA_SHADER_CACHE_DISABLE=true \
    ASAN_OPTIONS="quarantine_size_mb=64:intercept_tls_get_addr=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" \
    LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
        "$build/fuzz/$t" -max_total_time="$seconds" -rss_limit_mb=512 -malloc_limit_mb=512 -timeout=5 \
        -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" "${extra[@]}" "$corpus" "$seed_dir" \
        >"$build/logs/$t.log" 2>&1 &
    pids[$t]=$!
done

failed=0
for t in "${targets[@]}"; do
    if wait "${pids[$t]}"; then status=clean; else status=FAILED; failed=1; fi
    done_line=$(grep -E "^#[0-9]+[[:space:]].*cov: " "$build/logs/$t.log" | tail -1 | sed -E 's/ (lim|exec\/s|L|MS):.*//' || true)
    execs=$(grep -E "^stat::number_of_executed_units" "$build/logs/$t.log" | awk '{print $2}' || true)
    echo "fuzz: $t ${seconds}s: $status, ${execs:-?} runs; ${done_line:-no summary}"
    if [ "$status" = FAILED ]; then
        grep -E "ERROR|SUMMARY|Test unit written|^fuzz_" "$build/logs/$t.log" | head -5 || true
    fi
done
exit $failed
