// Product and quotient.
#include "core/kernels.h"

extern "C" {

zelo_t zelo_mul(zelo_t a, zelo_t b) noexcept { return zelo::detail::mul(a, b); }

zelo_t zelo_div(zelo_t a, zelo_t b) noexcept { return zelo::detail::div(a, b); }

}  // extern "C"
