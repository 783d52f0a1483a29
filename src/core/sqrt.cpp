// Square root (sqrt.h).
#include "core/sqrt.h"

extern "C" zelo_t zelo_sqrt(zelo_t a) noexcept { return zelo::detail::sqrt_kernel(a); }
