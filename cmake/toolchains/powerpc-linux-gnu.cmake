# 32-bit big-endian PowerPC Linux (long and pointers 32 bits), run under qemu-ppc.
set(ZELO_CROSS_TRIPLE powerpc-linux-gnu)
set(ZELO_CROSS_PROCESSOR powerpc)
set(ZELO_CROSS_QEMU qemu-ppc)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

# glibc's sin, cos, tan, atan and expl save and set the rounding mode with
# mffscrni, which POWER8 and older cores execute as mffs but qemu-ppc 7.2
# rejects as an illegal instruction: the suite leaves out the tests that
# compare the library with those functions.
set(ZELO_CROSS_GTEST_EXCLUDE
    "Atan.SmallBranchPrecisionFollowsWordLength:ExpSweep.*:HyperbolicSweep.*:PowSweep.*")
