# 32-bit ARM Linux, soft-float EABI (Debian armel, ARMv5TE baseline), run under qemu-arm.
set(ZELO_CROSS_TRIPLE arm-linux-gnueabi)
set(ZELO_CROSS_PROCESSOR arm)
set(ZELO_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
