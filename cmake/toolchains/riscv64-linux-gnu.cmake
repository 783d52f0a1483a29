# 64-bit RISC-V Linux (RV64GC, LP64D), run under qemu-riscv64.
set(ZELO_CROSS_TRIPLE riscv64-linux-gnu)
set(ZELO_CROSS_PROCESSOR riscv64)
set(ZELO_CROSS_QEMU qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
