#!/usr/bin/env bash
# The library and the whole test suite cross-built for 32-bit ARM (long has
# 32 bits) and big-endian s390x, every test run under qemu-user.
set -euo pipefail
for target in cross-armhf cross-s390x; do
    echo "-- ${target}"
    timeout 900 cmake --workflow --preset "${target}"
done
