#!/usr/bin/env bash
# The golden vectors on nine more Linux architectures, each cross-built (the
# library and zelo_golden only) and run under qemu-user: x87 floating point
# (i686), 32- and 64-bit big-endian (powerpc, sparc64), 2-byte alignment
# (m68k), soft-float ARMv5 (armel), and aarch64, riscv64, ppc64el, mips64el.
# About a minute on two cores. The whole suite on these targets is one
# command: tools/arch-matrix.sh --suite
set -euo pipefail
tools/arch-matrix.sh -j 2 aarch64 riscv64 i686 ppc64el mips64el powerpc sparc64 m68k armel
