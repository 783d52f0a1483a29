# Shared part of the Linux cross toolchains: the Debian cross compiler for
# ZELO_CROSS_TRIPLE, its sysroot, and qemu-user to run what it builds.
# Included by the per-target files, which set ZELO_CROSS_TRIPLE,
# ZELO_CROSS_PROCESSOR and ZELO_CROSS_QEMU first.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${ZELO_CROSS_PROCESSOR})

set(CMAKE_C_COMPILER ${ZELO_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${ZELO_CROSS_TRIPLE}-g++)

# Debian's cross packages install the target's libc and libstdc++ here.
set(ZELO_CROSS_SYSROOT /usr/${ZELO_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH ${ZELO_CROSS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest (and test discovery) run every target binary through qemu-user, whose
# -L makes the target's dynamic loader and libraries come from the sysroot.
find_program(ZELO_QEMU ${ZELO_CROSS_QEMU} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ZELO_QEMU} -L ${ZELO_CROSS_SYSROOT})

# The host's GoogleTest libraries are built for the host: build it from the
# sources that libgtest-dev ships, with this toolchain.
set(ZELO_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources to build for the target")
