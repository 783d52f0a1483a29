#!/usr/bin/env bash
# The golden vectors on every Linux cross target. For each architecture the
# library and zelo_golden alone are cross-built (no GoogleTest) with the
# preset cross-ARCH into build/matrix-ARCH, and the vectors file in the tree
# is checked under qemu-user; one line per architecture.
#
#   tools/arch-matrix.sh [--suite] [-j N] [ARCH...]
#
# ARCH is the part of a preset name after "cross-"; without any, every one in
# the list below. --suite builds and runs the whole test suite instead (ctest
# through qemu-user, in build/cross-ARCH). -j sets the build and ctest jobs
# (default 4). Exit status 0 when every architecture passed. Logs go to
# build/matrix-ARCH.log (build/cross-ARCH.log with --suite).
set -uo pipefail
cd "$(dirname "$0")/.."

all=(aarch64 riscv64 i686 ppc64el mips64el powerpc sparc64 m68k armel armhf armhf-idiv s390x)
suite=0
jobs=4
archs=()
while [ $# -gt 0 ]; do
    case $1 in
        --suite) suite=1 ;;
        -j) jobs=$2; shift ;;
        -j*) jobs=${1#-j} ;;
        -h|--help) sed -n '2,13s/^# \{0,1\}//p' "$0"; exit 0 ;;
        -*) echo "unknown option $1" >&2; exit 2 ;;
        *) archs+=("$1") ;;
    esac
    shift
done
[ ${#archs[@]} -gt 0 ] || archs=("${all[@]}")

status=0
mkdir -p build
for arch in "${archs[@]}"; do
    if [ $suite = 1 ]; then
        dir=build/cross-${arch}
        options=()
        target=()
        tests=(-j "$jobs" --output-on-failure)
    else
        dir=build/matrix-${arch}
        options=(-DZELO_BUILD_TESTS=OFF -DZELO_BUILD_GOLDEN=ON -DZELO_INSTALL=OFF)
        target=(--target zelo_golden)
        tests=(-R '^golden_vectors$' -V)
    fi
    log=${dir}.log
    start=$SECONDS
    if ! cmake --list-presets 2>/dev/null | grep -q "\"cross-${arch}\""; then
        printf '%-11s not run: no configure preset cross-%s\n' "$arch" "$arch"
        status=1
        continue
    fi
    if ! cmake --preset "cross-${arch}" -B "$dir" "${options[@]}" >"$log" 2>&1; then
        why=$(grep -m1 -A3 'CMake Error' "$log" | grep -v -e 'CMake Error' -e '^\s*$' | head -1 | sed 's/^ *//')
        printf '%-11s not run: configure failed: %s (%s)\n' "$arch" "${why:-see log}" "$log"
        status=1
        continue
    fi
    if ! cmake --build "$dir" -j "$jobs" "${target[@]}" >>"$log" 2>&1; then
        printf '%-11s not run: build failed (%s)\n' "$arch" "$log"
        status=1
        continue
    fi
    built=$((SECONDS - start))
    ctest --test-dir "$dir" --timeout 900 "${tests[@]}" >>"$log" 2>&1
    rc=$?
    ran=$((SECONDS - start - built))
    if [ $suite = 1 ]; then
        result=$(grep -E 'tests passed|No tests were found' "$log" | tail -1)
    else
        result=$(grep -o -E '[0-9]+ vectors checked, [0-9]+ mismatches' "$log" | tail -1)
        layout=$(grep -o -E 'sizeof\(zelo_t\).*endian' "$log" | tail -1)
        result="${result:-no result} | ${layout:-layout unknown}"
    fi
    [ $rc = 0 ] || { result="FAIL ${result}"; status=1; }
    printf '%-11s %s | build %d s, run %d s\n' "$arch" "$result" "$built" "$ran"
done
exit $status
