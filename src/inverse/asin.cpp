// Arcsine and arccosine through the arctangent of x / sqrt(1 - x^2) and its
// reciprocal. Mantissas of -2^31 are judged by their true magnitude, so
// {0x80000000, 0} is -1 and every other such record lies outside the domain.
#include "core/sqrt.h"
#include "inverse/atan.h"

using namespace zelo::detail;

namespace {

// sqrt(1 - x^2)
ZELO_INLINE constexpr zelo_t cofactor(zelo_t x) { return sqrt_kernel(sub(kOne, mul(x, x))); }

}  // namespace

extern "C" {

// The exact answers and the domain answer (|x| > 1: zelo_max) carry the
// argument's bits.
zelo_t zelo_asin(zelo_t x) noexcept {
    zelo_t a = abs(x);
    if (gtr(a, kOne)) return saturate(false, x.err | kDomain);
    if (eq(a, kOne)) return with_bits(lss(x, kZero) ? kMinusHalfPi : kHalfPi, x.err);
    return atan_eval(div(x, cofactor(x)));
}

zelo_t zelo_acos(zelo_t x) noexcept {
    if (gtr(abs(x), kOne)) return saturate(false, x.err | kDomain);
    if (eq(x, kZero)) return with_bits(kHalfPi, x.err);
    if (eq(x, kOne)) return with_bits(kZero, x.err);
    if (eq(x, kMinusOne)) return with_bits(kPi, x.err);
    zelo_t r = atan_eval(div(cofactor(x), x));
    return gtr(x, kZero) ? r : add(kPi, r);
}

}  // extern "C"
