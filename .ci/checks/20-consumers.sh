#!/usr/bin/env bash
# The three ways to consume zelo, from this checkout into a temporary tree:
# install it, then build and run a C program through pkg-config and one
# compiler call, a C++ program through find_package(zelo CONFIG), and a C++
# program that adds this checkout with add_subdirectory.
set -euo pipefail
src="$(cd "$(dirname "$0")/../.." && pwd)"
cons="$src/tests/consumers"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
prefix="$tmp/prefix"
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"

echo "-- build and install (shared and static) into $prefix"
cmake -S "$src" -B "$tmp/zelo" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELO_BUILD_STATIC=ON \
      -DZELO_BUILD_TESTS=OFF -DZELO_BUILD_EXAMPLES=OFF -DZELO_WERROR=ON >/dev/null
cmake --build "$tmp/zelo" -j"$jobs" >/dev/null
cmake --install "$tmp/zelo" --prefix "$prefix" >/dev/null

libdir="$prefix/lib"
version="$(sed -n 's/^project(zelo VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")"
for f in include/zelo.h include/zelo_functions.h include/zelo_text.h include/zelo.hpp include/zelo_text.hpp include/zelo_fmt.hpp lib/libzelo.so lib/libzelo.so.0 lib/libzelo.so.$version \
         lib/libzelo.a lib/cmake/zelo/zeloConfig.cmake lib/cmake/zelo/zeloConfigVersion.cmake \
         lib/pkgconfig/zelo.pc; do
    [ -e "$prefix/$f" ] || { echo "missing from the installed tree: $f"; exit 1; }
done
soname="$(readelf -d "$libdir/libzelo.so.$version" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')"
[ "$soname" = "libzelo.so.0" ] || { echo "SONAME is '$soname', not libzelo.so.0"; exit 1; }

echo "-- C through pkg-config and one compiler call"
export PKG_CONFIG_PATH="$libdir/pkgconfig"
[ "$(pkg-config --modversion zelo)" = "$version" ]
cc -std=c99 -Wall -Wextra -pedantic -Werror $(pkg-config --cflags zelo) "$cons/c/main.c" \
   $(pkg-config --libs zelo) -Wl,-rpath,"$(pkg-config --variable=libdir zelo)" -o "$tmp/c_shared"
"$tmp/c_shared"
# the same program against libzelo.a: no run-time dependency on libzelo.so
cc -std=c99 -Wall -Wextra -pedantic -Werror $(pkg-config --cflags zelo) "$cons/c/main.c" \
   -L"$(pkg-config --variable=libdir zelo)" -Wl,-Bstatic -lzelo -Wl,-Bdynamic -o "$tmp/c_static"
if readelf -d "$tmp/c_static" | grep -q 'libzelo'; then echo "static build still needs libzelo.so"; exit 1; fi
"$tmp/c_static" >/dev/null

echo "-- C++ through find_package(zelo CONFIG REQUIRED)"
cmake -S "$cons/find_package" -B "$tmp/fp" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$tmp/fp" -j"$jobs" >/dev/null
"$tmp/fp/consumer"
"$tmp/fp/consumer_static" >/dev/null

echo "-- C++ through add_subdirectory of the checkout"
cmake -S "$cons/subdirectory" -B "$tmp/sub" -G Ninja -DZELO_SOURCE_DIR="$src" >/dev/null
cmake --build "$tmp/sub" -j"$jobs" >/dev/null
"$tmp/sub/consumer"
# Nothing leaks into the parent: no tests, no warning or code-generation
# flags on the parent's own sources, no install rules.
ntests="$(cd "$tmp/sub" && ctest -N | sed -n 's/^Total Tests: //p')"
[ "$ntests" = "1" ] || { echo "the parent sees $ntests tests, expected only its own"; exit 1; }
if ninja -C "$tmp/sub" -t targets all | grep -q -E '^(tests/|zelo/tests/|.*zelo_tests)'; then
    echo "zelo's tests are built as part of the parent"; exit 1
fi
line="$(grep -F '"command"' "$tmp/sub/compile_commands.json" | grep -F 'cpp/main.cpp')"
for flag in -Wconversion -Wshadow -Werror -fno-exceptions -fno-rtti -fvisibility; do
    if grep -q -e "$flag" <<<"$line"; then echo "zelo's flag $flag reached the parent: $line"; exit 1; fi
done
cmake --install "$tmp/sub" --prefix "$tmp/sub-prefix" >/dev/null
if [ -n "$(find "$tmp/sub-prefix" -type f 2>/dev/null)" ]; then
    echo "the subproject installed files into the parent's prefix"; exit 1
fi
echo "-- consumers ok"
