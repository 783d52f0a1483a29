#!/usr/bin/env bash
# The suite built with clang (debug, warnings as errors): catches what g++
# accepts or inlines differently, such as extra exported template symbols.
set -euo pipefail
cmake -S . -B build/clang -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZELO_WERROR=ON \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build build/clang -j8
ctest --test-dir build/clang -j8 --output-on-failure
