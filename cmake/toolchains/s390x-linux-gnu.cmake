# 64-bit big-endian IBM Z Linux, run under qemu-s390x.
set(ZELO_CROSS_TRIPLE s390x-linux-gnu)
set(ZELO_CROSS_PROCESSOR s390x)
set(ZELO_CROSS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
