# Cortex-M4 (ARMv7E-M): Thumb-2 with a 32-bit hardware divide; soft-float ABI,
# since the library computes in integers only.
set(ZELO_MCU_FLAGS "-mcpu=cortex-m4 -mthumb -mfloat-abi=soft")
include(${CMAKE_CURRENT_LIST_DIR}/arm-none-eabi.cmake)
