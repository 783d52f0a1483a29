// Power x^y = e^(y ln x). A negative base with a fractional exponent is
// computed from |x| and marked with the domain bit; the result is never negative.
#include "explog/exp.h"
#include "explog/log2.h"

using namespace zelo::detail;

extern "C" zelo_t zelo_pow(zelo_t x, zelo_t y) noexcept {
    bool fractional_neg = lss(x, kZero) && frac_mant(y) != 0;
    if (fractional_neg) x = neg(x);          // -2^31 stays; log2 takes its true magnitude
    zelo_t r = exp_eval(mul(y, mul(kLn2, log2_eval(x))));
    if (fractional_neg) r.err = uint16_t(r.err | kDomain);
    return r;
}
