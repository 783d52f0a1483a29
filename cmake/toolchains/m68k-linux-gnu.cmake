# Motorola 68k Linux: big-endian, 32-bit, with int, long and pointers aligned
# to 2 bytes only, run under qemu-m68k.
set(ZELO_CROSS_TRIPLE m68k-linux-gnu)
set(ZELO_CROSS_PROCESSOR m68k)
set(ZELO_CROSS_QEMU qemu-m68k)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
