#!/usr/bin/env bash
# Every choice the library makes for Cortex-M0 (src/core/target.h: 64/32
# quotient without a divide, leading zeros without CLZ, products from 16 x 16
# multiplies, 64-bit shifts in two words, branches instead of selects) built
# into the library on this machine: the whole test suite with the golden
# vectors, in a debug build, where every step of the fixed evaluations is also
# checked against its general kernel; the differential check of a release
# build against the ordinary build from 30-bench-build; and a short fuzz run.
# About 4 minutes on two cores.
set -euo pipefail
cd "$(dirname "$0")/../.."
portable=(-DZELO_CORTEX_M0_CHOICES=ON)

cmake -S . -B build/portable-debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZELO_WERROR=ON \
      -DZELO_BUILD_EXAMPLES=OFF -DZELO_BUILD_PYTHON=OFF "${portable[@]}" >/dev/null
cmake --build build/portable-debug -j4
ctest --test-dir build/portable-debug -j4 --output-on-failure

cmake -S . -B build/portable -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELO_WERROR=ON \
      -DZELO_BUILD_EXAMPLES=OFF -DZELO_BUILD_TESTS=OFF -DZELO_BUILD_TOOLS=OFF \
      -DZELO_BUILD_PYTHON=OFF "${portable[@]}" >/dev/null
cmake --build build/portable -j4

ref=build/bench/libzelo.so
if [ -x build/bench/bench/zelo_diffcheck ] && [ -e "${ref}" ]; then
    build/bench/bench/zelo_diffcheck "${ref}" build/portable/libzelo.so 2
else
    echo "no bench build (30-bench-build.sh): differential check skipped"
fi

cmake --preset fuzz -B build/fuzz-portable "${portable[@]}" >/dev/null
cmake --build build/fuzz-portable -j4
mkdir -p build/fuzz-portable/corpus build/fuzz-portable/artifacts
build/fuzz-portable/fuzz/zelo_fuzz -max_total_time="${ZELO_FUZZ_SECONDS:-20}" -timeout=10 \
    -rss_limit_mb=2048 -artifact_prefix=build/fuzz-portable/artifacts/ \
    build/fuzz-portable/corpus fuzz/corpus
