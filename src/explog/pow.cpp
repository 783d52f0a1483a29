// Power x^y = e^(y ln x). A negative base with a fractional exponent is
// computed from |x| and marked with the domain bit; the result is never negative.
#include "explog/exp.h"
#include "explog/log2.h"

using namespace zelo::detail;

namespace {

// e^z is off by z's own absolute error, relative, so z = y ln x carries
// UNDERFLOW where that error may exceed 2^-9: the product's loss (exact), or
// |z| times log2's relative error, which stays below 2^(E - 31) for
// E = floor |log2 x| (measured: 2^(E - 32.3) above 1, 2^(E - 31.6) below).
// Only where e^z is neither saturated nor flushed (floor(z) in -20 ... 20),
// whose answers say so themselves. exp then checks its own final product.
ZELO_INLINE constexpr zelo_t pow_exponent(zelo_t y, zelo_t l2) {
    zelo_t l = mul(kLn2, l2);
    ProductLoss z = product_loss(y, l);
    unsigned s = unsigned(y.iwl) + l.iwl;            // above 31: saturated, no loss
    unsigned lost = s <= 31u ? lost_bits(z.loss, shr64(uint64_t(1) << 53, s)) : 0u;   // 2^-9
    uint32_t e = mag(l2.mant) >> (31u - (l2.iwl & 31u));   // E
    unsigned sh = z.r.iwl + e;                      // no wrap: E <= 2^31
    if (mag(z.r.mant) > ((uint64_t(1) << 53) >> (sh < 63u ? sh : 63u))) lost = kUnderflow;
    int32_t n = z.r.mant >> (31u - z.r.iwl);       // floor(z)
    return n >= -20 && n <= 20 ? with_bits(z.r, lost) : z.r;
}

}  // namespace

extern "C" zelo_t zelo_pow(zelo_t x, zelo_t y) noexcept {
    bool fractional_neg = lss(x, kZero) && frac_mant(y) != 0;
    if (fractional_neg) x = neg(x);          // -2^31 stays; log2 takes its true magnitude
    // the logarithm's record rebuilt from its fields: a size-optimized Thumb-1
    // build would copy the returned record whole with a call of memcpy
    zelo_t l2 = log2_eval(x);
    zelo_t r = exp_eval(pow_exponent(y, rec_u(uint32_t(l2.mant), l2.iwl, l2.err)));
    if (fractional_neg) r.err = uint16_t(r.err | kDomain);
    return r;
}
