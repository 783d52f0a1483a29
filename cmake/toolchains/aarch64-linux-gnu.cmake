# 64-bit ARM Linux (little-endian, LP64), run under qemu-aarch64.
set(ZELO_CROSS_TRIPLE aarch64-linux-gnu)
set(ZELO_CROSS_PROCESSOR aarch64)
set(ZELO_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
