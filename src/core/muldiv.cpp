// Product and quotient. Each exported function is its kernel, inlined (flatten)
// also where the kernels may stay out of line (-Os): a call to a shared copy
// would only pass both records through the stack once more.
#include "core/kernels.h"

extern "C" {

[[gnu::flatten]] zelo_t zelo_mul(zelo_t a, zelo_t b) noexcept { return zelo::detail::mul_checked(a, b); }

[[gnu::flatten]] zelo_t zelo_div(zelo_t a, zelo_t b) noexcept { return zelo::detail::div_checked(a, b); }

}  // extern "C"
