// Square root (kernels.h).
#include "core/kernels.h"

extern "C" zelo_t zelo_sqrt(zelo_t a) noexcept { return zelo::detail::sqrt_kernel(a); }
