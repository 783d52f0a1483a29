# Fails if zelo_text.h uses floating point or division: its code (comments
# left out) names no double or float, and compiled for Cortex-M0 with the
# soft-float ABI it calls no floating-point or division helper of libgcc.
# Run with -DHEADER=.../zelo_text.h -DINCLUDE=dir [-DARMCC=arm-none-eabi-gcc -DARMNM=arm-none-eabi-nm].
cmake_minimum_required(VERSION 3.25)
file(READ "${HEADER}" text)
string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" code "${text}")
if(code MATCHES "(^|[^A-Za-z0-9_])(double|float)([^A-Za-z0-9_]|$)")
    message(FATAL_ERROR "zelo_text.h names ${CMAKE_MATCH_2} outside its comments")
endif()
if(NOT ARMCC)
    message(STATUS "no arm-none-eabi-gcc: the Cortex-M0 helper check is left out")
    return()
endif()
set(src "${CMAKE_CURRENT_BINARY_DIR}/text_integer_m0.c")
file(WRITE "${src}" "#include <zelo_text.h>\n"
    "int f(char *b, size_t n, zelo_t x, int d) { return zelo_format_flags(b, n, x, d, ZELO_TEXT_RECORD); }\n"
    "int g(const char *s, const char **e, zelo_t *o) { return zelo_parse(s, e, o); }\n"
    "int h(char *b, size_t n, unsigned e) { return zelo_error_names(b, n, e); }\n")
foreach(opt -O0 -Os -O2)
    set(obj "${CMAKE_CURRENT_BINARY_DIR}/text_integer_m0${opt}.o")
    execute_process(COMMAND "${ARMCC}" -mcpu=cortex-m0 -mthumb -mfloat-abi=soft ${opt} -std=c99 -pedantic
                            -Wall -Wextra -Werror -Wdouble-promotion -I "${INCLUDE}" -c "${src}" -o "${obj}"
                    RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "zelo_text.h does not compile for Cortex-M0 at ${opt}:\n${err}")
    endif()
    execute_process(COMMAND "${ARMNM}" -u "${obj}" OUTPUT_VARIABLE undefined RESULT_VARIABLE rc)
    string(REGEX MATCHALL "__aeabi_[a-z0-9]*(f|d|div|mod)[a-z0-9]*|__[a-z0-9]*(sf|df|div|mod)[a-z0-9]*" bad "${undefined}")
    if(bad)
        message(FATAL_ERROR "zelo_text.h at ${opt} for Cortex-M0 calls ${bad}")
    endif()
    string(STRIP "${undefined}" undefined)
    message(STATUS "${opt}: helpers called: ${undefined}")
endforeach()
