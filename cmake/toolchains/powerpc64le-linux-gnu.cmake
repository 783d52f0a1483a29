# 64-bit little-endian POWER Linux (ppc64el), run under qemu-ppc64le.
set(ZELO_CROSS_TRIPLE powerpc64le-linux-gnu)
set(ZELO_CROSS_PROCESSOR ppc64le)
set(ZELO_CROSS_QEMU qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
