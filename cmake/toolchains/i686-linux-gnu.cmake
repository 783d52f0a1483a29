# 32-bit x86 Linux: floating point on the x87 unit (80-bit registers; Debian's
# i686 baseline has no SSE2), run under qemu-i386.
set(ZELO_CROSS_TRIPLE i686-linux-gnu)
set(ZELO_CROSS_PROCESSOR i686)
set(ZELO_CROSS_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

# qemu-i386 (7.2) hangs in pthread_create, before the thread exists: the suite
# leaves out the one test that starts threads.
set(ZELO_CROSS_GTEST_EXCLUDE "Threads.*")
