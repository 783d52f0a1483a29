# 64-bit little-endian MIPS Linux (n64 ABI), run under qemu-mips64el.
set(ZELO_CROSS_TRIPLE mips64el-linux-gnuabi64)
set(ZELO_CROSS_PROCESSOR mips64)
set(ZELO_CROSS_QEMU qemu-mips64el)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
