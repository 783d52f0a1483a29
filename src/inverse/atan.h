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

// atan(t) for |t| <= tan(pi/8): the general composition of kernels (out of
// line: rare).
[[gnu::noinline]] inline constexpr zelo_t atan_kernel_general(zelo_t t) {
    zelo_t t2 = mul(t, t);
    zelo_t t4 = mul(t2, t2);
    zelo_t q = add(add(mul(t2, atan_q1), atan_q0), t4);
    zelo_t p = add(mul(t2, atan_p1), atan_p0);
    return mul(t, div(p, q));
}

// The same for t at word length TI (0 or 1) with |t| < 1/2, every word length
// of the chain fixed by the value ranges of its steps, so each kernel reduces to
// its shifts and one product. Bit for bit atan_kernel_general.
template <unsigned TI>
ZELO_INLINE constexpr zelo_t atan_kernel_fixed(zelo_t t) {
    // t^2 and t^4 below 1/4 at word length 2 TI: they normalize to word length TI.
    int32_t t2 = int32_t((int64_t(t.mant >> TI) * int64_t(t.mant >> TI)) >> (31u - 2u * TI)) << TI;
    int32_t t4 = int32_t((int64_t(t2 >> TI) * int64_t(t2 >> TI)) >> (31u - 2u * TI)) << TI;
    // q1 t^2 at word length TI + 4 and p1 t^2 at TI + 3; their normalization is
    // undone by the sums with q0 and p0 at word length 5, which lie in [8, 16):
    // word length 4, as the sum with t^4 does.
    int32_t mq = int32_t((int64_t(t2 >> 4) * int64_t(atan_q1.mant >> TI)) >> (27u - TI));
    int32_t mp = int32_t((int64_t(t2 >> 3) * int64_t(atan_p1.mant >> TI)) >> (28u - TI));
    uint32_t q = uint32_t((atan_q0.mant >> 1) + (mq >> (1u - TI)) + (t4 >> (5u - TI))) << 1;
    uint32_t p = uint32_t((atan_p0.mant >> 1) + (mp >> (2u - TI))) << 1;
    // p / q at word length 4, in (0.82, 1.13): word length 1.
    uint32_t r = udiv64_32(uint64_t(p) << 27, q) << 3;
    // t * r at word length TI + 1, |t r| < 1: word length 1.
    int32_t m = int32_t((int64_t(t.mant >> 1) * int64_t(r >> TI)) >> (30u - TI));
    return rec_u(uint32_t(m) << TI, 1, t.err);
}

ZELO_INLINE constexpr zelo_t atan_kernel(zelo_t t) {
    if (t.iwl == 1 && mag(t.mant) < 0x20000000u) [[likely]] return atan_kernel_fixed<1>(t);
    if (t.iwl == 0 && mag(t.mant) < 0x40000000u) return atan_kernel_fixed<0>(t);
    return atan_kernel_general(t);
}

// The mantissa -2^31 is taken at its true magnitude (abs_exact), so every
// argument has the arctangent of its value, and atan(-x) = -atan(x).
ZELO_INLINE constexpr zelo_t atan_eval(zelo_t x) {
    bool negative = x.mant < 0;
    zelo_t a = abs_exact(x);
    if (eq(a, kOne)) return with_bits(negative ? neg(atan_pi_4) : atan_pi_4, a.err);   // exactly +-pi/4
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
