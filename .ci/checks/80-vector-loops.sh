#!/usr/bin/env bash
# The ufuncs' inner loops (python/src/vector_loops.cpp: the AVX2 forms where the
# machine has them, and the element loops) against the exported functions on
# 10^8 seeded random records per function, and the golden vectors, in the
# optimized build; six threads, about two minutes.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset release >/dev/null
cmake --build build/release --target zelo_vector_loops_tests
ZELO_VEC_RECORDS=100000000 ZELO_VEC_THREADS=6 ZELO_GOLDEN_VECTORS=tests/golden/vectors.txt \
    timeout 1800 build/release/python/zelo_vector_loops_tests --gtest_brief=1 \
    --gtest_filter='*RandomRecords*:*GoldenVectors*'
