#!/usr/bin/env bash
# The library and the whole test suite cross-built for 32-bit ARM (long has
# 32 bits; once for the baseline core, once for a core with a hardware divide,
# which takes the library's other division path) and big-endian s390x, every
# test run under qemu-user.
set -euo pipefail
for target in cross-armhf cross-armhf-idiv cross-s390x; do
    echo "-- ${target}"
    timeout 900 cmake --workflow --preset "${target}"
done

# 32-bit ARM has no 64-bit divide: the library must not call the compiler's helpers.
for target in cross-armhf cross-armhf-idiv; do
    if arm-linux-gnueabihf-nm -D "build/${target}/libzelo.so" |
            grep -E '\b(__aeabi_ldivmod|__aeabi_uldivmod|__divdi3|__udivdi3)\b'; then
        echo "FAIL: ${target} libzelo.so calls 64-bit division helpers" >&2
        exit 1
    fi
done
echo "no 64-bit division helpers in the 32-bit ARM libraries"
