# Fails if a translation unit that includes only zelo.hpp reads <ostream>,
# <istream>, <sstream>, <vector>, <optional> or <string>: arithmetic alone
# must not pull in the text layer's headers. Run with -DCXX=compiler
# -DINCLUDE=dir -DSTD=17|20 (GNU or Clang, which list dependencies with -M).
cmake_minimum_required(VERSION 3.25)
set(src "${CMAKE_CURRENT_BINARY_DIR}/zelo_hpp_deps_${STD}.cpp")
file(WRITE "${src}" "#include <zelo.hpp>\nint main() { zelo::number a = 1, b = 2; return (a + b).to_int() == 3 ? 0 : 1; }\n")
execute_process(COMMAND "${CXX}" -std=c++${STD} -I "${INCLUDE}" -M "${src}"
                OUTPUT_VARIABLE deps RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "could not list the dependencies of zelo.hpp")
endif()
foreach(h ostream istream sstream vector optional string)
    if(deps MATCHES "/${h}[ \n\\\\]")
        message(FATAL_ERROR "zelo.hpp pulls in <${h}>")
    endif()
endforeach()
if(NOT deps MATCHES "zelo\\.hpp")
    message(FATAL_ERROR "the dependency list does not name zelo.hpp:\n${deps}")
endif()
