#!/usr/bin/env bash
# The library alone for Cortex-M0 and Cortex-M4 (arm-none-eabi, freestanding,
# no exceptions, RTTI, libstdc++ runtime or heap): build it, print code and
# data size per subsystem, and fail if it needs anything beyond libgcc's
# arithmetic helpers, above all the 64-bit division helpers. Then run the
# firmware objects under qemu-arm and compare their result fingerprint with
# the build machine's.
set -euo pipefail
cd "$(dirname "$0")/../.."

# The reference: the fingerprint of a plain static build on this machine.
host="build/fingerprint-host"
cmake -S . -B "${host}" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELO_BUILD_SHARED=OFF \
      -DZELO_BUILD_STATIC=ON -DZELO_BUILD_TESTS=OFF -DZELO_BUILD_EXAMPLES=OFF >/dev/null
cmake --build "${host}" >/dev/null
gcc -std=c99 -O2 -Wall -Wextra -Werror -Iinclude tests/baremetal/fingerprint.c \
   tests/baremetal/host_main.c "${host}/libzelo.a" -o "${host}/fingerprint"
"${host}/fingerprint" >"${host}/fingerprint.txt"

forbidden='^(__aeabi_ldivmod|__aeabi_uldivmod|__divdi3|__udivdi3|__moddi3|__umoddi3)$'
# what the library may take from libgcc: the ARM run-time ABI helpers and bit
# counts; and memcpy, which GCC emits for struct copies and requires of every
# freestanding environment
allowed='^(__aeabi_[a-z0-9]+|__(clz|ctz|popcount|ffs|parity)[sd]i2|memcpy)$'

for core in cortex-m0 cortex-m4; do
    echo "-- ${core}"
    cmake --preset "${core}"
    cmake --build --preset "${core}"
    dir="build/${core}"
    lib="${dir}/libzelo.a"
    objdir="${dir}/CMakeFiles/zelo_static.dir/src"

    # Bytes per subsystem, summed over its objects: code (.text), read-only
    # data (.rodata: constant tables), writable data (.data + .bss).
    echo "size per subsystem (bytes), ${core}, $(grep -E '^CMAKE_BUILD_TYPE:' "${dir}/CMakeCache.txt" | cut -d= -f2):"
    printf '  %-11s %7s %7s %7s\n' subsystem code rodata data
    for sub in core circular inverse explog hyperbolic; do
        arm-none-eabi-size -A "${objdir}/${sub}"/*.obj | awk -v name="${sub}" '
            $1 ~ /^\.text/   { code += $2 }
            $1 ~ /^\.rodata/ { ro += $2 }
            $1 ~ /^\.(data|bss)/ { rw += $2 }
            END { printf "  %-11s %7d %7d %7d\n", name, code, ro, rw }'
    done | tee "${dir}/sizes.txt"
    awk '{ c += $2; r += $3; d += $4 } END { printf "  %-11s %7d %7d %7d\n", "total", c, r, d }' "${dir}/sizes.txt"

    undefined=$(arm-none-eabi-nm -u "${lib}" | awk 'NF == 2 { print $2 }' | sort -u)
    echo "undefined symbols: $(echo ${undefined})"
    bad=$(grep -E "${forbidden}" <<<"${undefined}" || true)
    if [ -n "${bad}" ]; then
        echo "FAIL: ${core} build calls 64-bit division helpers: ${bad}" >&2
        exit 1
    fi
    extra=$(grep -v -E "${allowed}" <<<"${undefined}" || true)
    if [ -n "${extra}" ]; then
        echo "FAIL: ${core} build needs more than libgcc's helpers and memcpy: ${extra}" >&2
        exit 1
    fi

    if arm-none-eabi-objdump -h "${lib}" | grep -E '\.(init_array|ctors)'; then
        echo "FAIL: ${core} build has static constructors" >&2
        exit 1
    fi

    # Link every object with libgcc alone (no C library, no libstdc++, no
    # startup files; memcpy from a stub): any other dependency fails here.
    flags=$(grep -E '^CMAKE_CXX_FLAGS:' "${dir}/CMakeCache.txt" | cut -d= -f2-)
    read -r -a flag_array <<<"${flags}"
    arm-none-eabi-gcc "${flag_array[@]}" -nostdlib -nostartfiles -Wl,-e,zelo_add \
        -Wl,--whole-archive "${lib}" -Wl,--no-whole-archive tests/baremetal/mem.c -lgcc \
        -o "${dir}/zelo-all.elf"
    linked=$(arm-none-eabi-nm "${dir}/zelo-all.elf" | awk '{ print $NF }')
    bad=$(grep -E "${forbidden}" <<<"${linked}" || true)
    if [ -n "${bad}" ]; then
        echo "FAIL: ${core} link pulls in 64-bit division helpers: ${bad}" >&2
        exit 1
    fi
    echo "linked with libgcc alone: $(arm-none-eabi-size "${dir}/zelo-all.elf" | tail -1 | awk '{ print $1 " bytes text, " $2 " data, " $3 " bss" }')"

    # The same objects, with a start-up of two Linux system calls, run under
    # qemu-arm (an A-profile core runs M-profile Thumb code alike).
    cflags=$(grep -E '^CMAKE_C_FLAGS:' "${dir}/CMakeCache.txt" | cut -d= -f2-)
    read -r -a cflag_array <<<"${cflags}"
    arm-none-eabi-gcc "${cflag_array[@]}" -Os -std=c99 -Wall -Wextra -Werror -Iinclude \
        -nostdlib -nostartfiles -e _start tests/baremetal/fingerprint.c \
        tests/baremetal/start_linux_arm.c "${lib}" -lgcc -o "${dir}/fingerprint.elf"
    timeout 120 qemu-arm -cpu max "${dir}/fingerprint.elf" >"${dir}/fingerprint.txt"
    if ! diff -u "${host}/fingerprint.txt" "${dir}/fingerprint.txt"; then
        echo "FAIL: ${core} results differ from the build machine's (lines above)" >&2
        exit 1
    fi
    echo "results identical to the build machine's: $(wc -l <"${dir}/fingerprint.txt") function fingerprints"
done
