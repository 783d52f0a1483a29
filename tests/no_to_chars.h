// Forced in front of a test build to take zelo.hpp's strtod path, as on a
// standard library without std::from_chars for double.
#include <charconv>
#undef __cpp_lib_to_chars
