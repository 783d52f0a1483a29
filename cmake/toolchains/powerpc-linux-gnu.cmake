# 32-bit big-endian PowerPC Linux (long and pointers 32 bits), run under qemu-ppc.
set(ZELO_CROSS_TRIPLE powerpc-linux-gnu)
set(ZELO_CROSS_PROCESSOR powerpc)
set(ZELO_CROSS_QEMU qemu-ppc)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
