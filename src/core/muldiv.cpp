// Product and quotient.
#include "core/kernels.h"

extern "C" {

zelo_t zelo_mul(zelo_t a, zelo_t b) noexcept { return zelo::detail::mul_checked(a, b); }

zelo_t zelo_div(zelo_t a, zelo_t b) noexcept { return zelo::detail::div_checked(a, b); }

}  // extern "C"
