# Loaded after CMake's compiler and platform rules (CMAKE_USER_MAKE_RULES_OVERRIDE):
# firmware is linked at fixed addresses, so position-independent code would
# only add GOT indirections to every constant.
set(CMAKE_C_COMPILE_OPTIONS_PIC "")
set(CMAKE_CXX_COMPILE_OPTIONS_PIC "")
set(CMAKE_C_COMPILE_OPTIONS_PIE "")
set(CMAKE_CXX_COMPILE_OPTIONS_PIE "")
