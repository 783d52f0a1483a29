// The five exported constants: constant-initialized, read-only data. Their
// declarations in zelo.h give them external linkage and default visibility.
#include "core/constants.h"

extern "C" {
const zelo_t zelo_0 = zelo::detail::kZero;   // 0
const zelo_t zelo_1 = zelo::detail::kOne;    // 1
const zelo_t zelo_pi = zelo::detail::kPi;    // 3.1415926534682512
const zelo_t zelo_min = zelo::detail::kMin;  // -2147483648
const zelo_t zelo_max = zelo::detail::kMax;  // 2147483647
}
