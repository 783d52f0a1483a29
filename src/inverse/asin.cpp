// Arcsine and arccosine through the arctangent of x / sqrt(1 - x^2) and its
// reciprocal. Mantissas of -2^31 are judged by their true magnitude, so
// {0x80000000, 0} is -1 and every other such record lies outside the domain.
#include "inverse/atan.h"

using namespace zelo::detail;

namespace {

constexpr zelo_t kHalfPi = rec(0x6487ed51, 1);                   // pi/2
constexpr zelo_t kMinusHalfPi = rec(int32_t(0x9b7812af), 1);     // -pi/2
constexpr zelo_t kMinusOne = rec(int32_t(0xc0000000), 1);        // -1
constexpr zelo_t kDomainAnswer = rec(kMantMax, 31, kDomain);     // |x| > 1

// sqrt(1 - x^2)
ZELO_INLINE constexpr zelo_t cofactor(zelo_t x) { return sqrt_kernel(sub(kOne, mul(x, x))); }

}  // namespace

extern "C" {

zelo_t zelo_asin(zelo_t x) noexcept {
    zelo_t a = abs_exact(x);
    if (gtr(a, kOne)) return kDomainAnswer;
    if (eq(a, kOne)) return lss(x, kZero) ? kMinusHalfPi : kHalfPi;
    return atan_eval(div(x, cofactor(x)));
}

zelo_t zelo_acos(zelo_t x) noexcept {
    if (gtr(abs_exact(x), kOne)) return kDomainAnswer;
    if (eq(x, kZero)) return kHalfPi;
    if (eq(x, kOne)) return kZero;
    if (eq(x, kMinusOne)) return kPi;
    zelo_t r = atan_eval(div(cofactor(x), x));
    return gtr(x, kZero) ? r : add(kPi, r);
}

}  // extern "C"
