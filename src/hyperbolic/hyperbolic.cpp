// Hyperbolic sine, cosine and tangent from e^x and e^-x.
#include "explog/explog.h"

using namespace zelo::detail;

namespace {
constexpr zelo_t kHalf = rec(0x40000000, 0);   // 0.5
}

extern "C" {

zelo_t zelo_sinh(zelo_t x) noexcept {
    zelo_t em = exp_eval(neg(x)), ep = exp_eval(x);
    return mul(sub(ep, em), kHalf);
}

zelo_t zelo_cosh(zelo_t x) noexcept {
    zelo_t em = exp_eval(neg(x)), ep = exp_eval(x);
    return mul(add(ep, em), kHalf);
}

zelo_t zelo_tanh(zelo_t x) noexcept {
    zelo_t em = exp_eval(neg(x)), ep = exp_eval(x);
    return div(sub(ep, em), add(ep, em));
}

}  // extern "C"
