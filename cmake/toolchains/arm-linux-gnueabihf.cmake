# 32-bit ARM Linux, hard-float ABI (long and pointers are 32 bits), run under qemu-arm.
set(ZELO_CROSS_TRIPLE arm-linux-gnueabihf)
set(ZELO_CROSS_PROCESSOR arm)
set(ZELO_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
