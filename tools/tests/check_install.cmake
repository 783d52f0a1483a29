# cmake --install of this build into a scratch prefix: zelo-calc runs from
# there (its run path finds the installed libzelo) and its help text is in
# share/doc. Arguments: -DBUILD=<build dir> -DPREFIX=<scratch prefix>
# -DBINDIR=... -DDOCDIR=... (relative install directories).
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
set(calc "${PREFIX}/${BINDIR}/zelo-calc")
set(doc "${PREFIX}/${DOCDIR}/zelo-calc.txt")
foreach(f "${calc}" "${doc}")
    if(NOT EXISTS "${f}")
        message(FATAL_ERROR "not installed: ${f}")
    endif()
endforeach()
execute_process(COMMAND "${calc}" "sin(1.0)" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "record       {0x35daa900, 1, 0}")
    message(FATAL_ERROR "the installed zelo-calc: ${rc}\n${out}\n${err}")
endif()
execute_process(COMMAND "${calc}" --help OUTPUT_VARIABLE help)
file(READ "${doc}" installed)
if(NOT help STREQUAL installed)
    message(FATAL_ERROR "${doc} is not the --help text")
endif()
file(REMOVE_RECURSE "${PREFIX}")
