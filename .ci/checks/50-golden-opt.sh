#!/usr/bin/env bash
# The golden vectors against the library built by both compilers at every
# common optimization level: a miscompiled result fails here even when the
# debug build is right.
set -euo pipefail
for cxx in g++ clang++; do
    for opt in -O1 -O2 -O3 -Os; do
        dir="build/golden-${cxx}${opt}"
        cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=None \
              -DCMAKE_CXX_FLAGS="$opt" -DZELO_WERROR=ON -DZELO_BUILD_EXAMPLES=OFF >/dev/null
        cmake --build "$dir" --target zelo_golden >/dev/null
        echo "== $cxx $opt"
        "$dir/tests/golden/zelo_golden" tests/golden/vectors.txt
    done
done
