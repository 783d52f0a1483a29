// Hyperbolic sine, cosine and tangent from e^x and e^-x.
#include "explog/exp.h"

using namespace zelo::detail;

namespace {

// e^-x: the negation at its true magnitude, so that the mantissa -2^31, its
// own 32-bit negation, gives the exponential of -x as every other value does.
template <bool kCheck = true>
ZELO_INLINE constexpr zelo_t exp_neg(zelo_t x) {
    return exp_eval<kCheck>(x.mant == kMantMin ? abs(x) : neg(x));
}

}  // namespace

extern "C" {

zelo_t zelo_sinh(zelo_t x) noexcept {
    zelo_t em = exp_neg(x), ep = exp_eval(x);
    return mul(sub(ep, em), kHalf);
}

zelo_t zelo_cosh(zelo_t x) noexcept {
    zelo_t em = exp_neg(x), ep = exp_eval(x);
    return mul(add(ep, em), kHalf);
}

zelo_t zelo_tanh(zelo_t x) noexcept {
    zelo_t em = exp_neg<false>(x), ep = exp_eval<false>(x);
    return div(sub(ep, em), add(ep, em));
}

}  // extern "C"
