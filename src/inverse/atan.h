// Arctangent: |x| is brought into |t| <= tan(pi/8) by one of two identities and
// an odd rational kernel t (p0 + p1 t^2) / (q0 + q1 t^2 + t^4) is evaluated there.
#ifndef ZELO_INVERSE_ATAN_H
#define ZELO_INVERSE_ATAN_H

#include "core/kernels.h"

namespace zelo::detail {

inline constexpr zelo_t atan_p0 = rec(0x6547a6cb, 4);        // 12.659986101090908
inline constexpr zelo_t atan_p1 = rec(0x65e83269, 3);        // 6.369188699871302
inline constexpr zelo_t atan_q0 = rec(0x6547a6cb, 4);        // 12.659986101090908
inline constexpr zelo_t atan_q1 = rec(0x54b67f98, 4);        // 10.589110553264618
inline constexpr zelo_t atan_tan_pi_8 = rec(0x3504f334, 0);  // 0.4142135623842478
inline constexpr zelo_t atan_tan_3pi_8 = rec(0x4d413ccd, 2); // 2.414213562384248
inline constexpr zelo_t atan_pi_4 = rec(0x6487ed51, 0);      // 0.7853981633670628
inline constexpr zelo_t atan_pi_2 = rec(0x6487ed51, 1);      // 1.5707963267341256

// atan(t) for |t| <= tan(pi/8).
ZELO_INLINE constexpr zelo_t atan_kernel(zelo_t t) {
    zelo_t t2 = mul(t, t);
    zelo_t t4 = mul(t2, t2);
    zelo_t q = add(add(mul(t2, atan_q1), atan_q0), t4);
    zelo_t p = add(mul(t2, atan_p1), atan_p0);
    return mul(t, div(p, q));
}

// The mantissa -2^31 is taken at its true magnitude (abs_exact), so every
// argument has the arctangent of its value, and atan(-x) = -atan(x).
ZELO_INLINE constexpr zelo_t atan_eval(zelo_t x) {
    bool negative = x.mant < 0;
    zelo_t a = abs_exact(x);
    if (eq(a, kOne)) return negative ? rec(wrap_neg(atan_pi_4.mant), 0) : atan_pi_4;  // exact, no bits
    zelo_t r;
    if (leq(a, atan_tan_pi_8)) {
        r = atan_kernel(a);
    } else if (lss(a, atan_tan_3pi_8)) {
        zelo_t y = div(sub(a, kOne), add(a, kOne));         // (a - 1) / (a + 1)
        r = add(atan_kernel(y), atan_pi_4);
    } else {
        r = sub(atan_pi_2, atan_kernel(div(kOne, a)));      // pi/2 - atan(1/a)
    }
    return negative ? neg(r) : r;
}

}  // namespace zelo::detail

#endif
