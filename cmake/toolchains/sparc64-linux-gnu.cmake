# 64-bit big-endian SPARC Linux (strict alignment), run under qemu-sparc64.
set(ZELO_CROSS_TRIPLE sparc64-linux-gnu)
set(ZELO_CROSS_PROCESSOR sparc64)
set(ZELO_CROSS_QEMU qemu-sparc64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
