#!/usr/bin/env bash
# The C text functions (include/zelo_text.h): the differential test against the
# C++ text layer on 10^6 seeded records (ctest draws 10^5), then every case of
# bench/cortexm/text on the Cortex-M0 and M4 builds in the emulator, with the
# cycles and sizes it prints. About a minute once the debug and cortex-m builds
# exist.
set -euo pipefail
cd "$(dirname "$0")/../.."
[ -e build/debug/CMakeCache.txt ] || cmake --preset debug >/dev/null
cmake --build build/debug --target zelo_c_text_tests zelo
ZELO_TEXT_RECORDS=1000000 build/debug/tests/zelo_c_text_tests --gtest_filter='CText.AgainstCppLayer'
bench/cortexm/text --host-lib build/debug/libzelo.so
