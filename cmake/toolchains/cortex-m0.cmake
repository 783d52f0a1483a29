# Cortex-M0 (ARMv6-M): Thumb only, no hardware divide, no FPU.
set(ZELO_MCU_FLAGS "-mcpu=cortex-m0 -mthumb -mfloat-abi=soft")
include(${CMAKE_CURRENT_LIST_DIR}/arm-none-eabi.cmake)
