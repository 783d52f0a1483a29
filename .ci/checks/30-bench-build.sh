#!/usr/bin/env bash
# The benchmarks, the instruction-count driver and the differential check build
# warnings-clean (they are not run here: timings mean nothing on a CI machine),
# with libfixmath's sources from Debian when they can be fetched.
set -euo pipefail
cd "$(dirname "$0")/../.."
fixmath=$(bench/fetch-libfixmath 2>/dev/null | tail -n 1 || true)
[ -n "${fixmath}" ] || echo "libfixmath sources not available: the benchmarks build without them"
cmake --preset bench ${fixmath:+"-DZELO_LIBFIXMATH_SRC=${fixmath}"}
cmake --build --preset bench -j8
