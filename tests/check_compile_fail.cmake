# Compiles tests/compile_fail.cpp once per case and checks the outcome: case 0
# must compile; the mixed double cases must fail with the message that names
# the explicit form; the header compiled as C++14 must fail saying it needs
# C++17. Run with -DCXX=compiler -DINCLUDE=dir -DSOURCE=compile_fail.cpp.
cmake_minimum_required(VERSION 3.25)
function(try_case case std expect)
    execute_process(COMMAND "${CXX}" -std=c++${std} -fsyntax-only -I "${INCLUDE}" -DZELO_CASE=${case} "${SOURCE}"
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(expect STREQUAL "ok")
        if(NOT rc EQUAL 0)
            message(FATAL_ERROR "case ${case} (C++${std}) should compile:\n${out}")
        endif()
    elseif(rc EQUAL 0)
        message(FATAL_ERROR "case ${case} (C++${std}) compiled, but must fail with: ${expect}")
    elseif(NOT out MATCHES "${expect}")
        message(FATAL_ERROR "case ${case} (C++${std}) failed without the message '${expect}':\n${out}")
    elseif("${expect}" STREQUAL "${mixed}" AND out MATCHES "zelo::number\\(0\\.5\\)")
        message(FATAL_ERROR "case ${case} (C++${std}): the message quotes a literal the code does not hold:\n${out}")
    endif()
endfunction()

# The message names no literal: the operand may be 2.0f or a variable.
set(mixed "does not mix implicitly with a double or float operand: convert it explicitly, zelo::number\\(x\\)")
try_case(0 17 ok)
try_case(0 20 ok)
foreach(case 1 2 3 4 5 7 8 9)
    try_case(${case} 17 "${mixed}")
endforeach()
try_case(2 20 "${mixed}")
try_case(3 20 "${mixed}")
try_case(6 17 "from a long double: convert it explicitly, zelo::number\\(double\\(x\\)\\)")
try_case(0 14 "zelo.hpp needs C\\+\\+17 or later")
