// Sine and cosine machinery: reduction of a non-negative angle to 0 ... 2pi,
// scaling by 4/pi into an octant number and a fraction, and two rational
// kernels in units of pi/4. Shared by the sine, cosine and tangent.
#ifndef ZELO_CIRCULAR_CIRCULAR_H
#define ZELO_CIRCULAR_CIRCULAR_H

#include "core/kernels.h"

namespace zelo::detail {

inline constexpr zelo_t circ_two_pi = rec(0x6487ed51, 3);        // 6.283185307, reduction threshold
inline constexpr zelo_t circ_pi = rec(0x6487ed51, 2);            // 3.141592653
inline constexpr zelo_t circ_four_over_pi = rec(0x517cc1b7, 1);  // 1.273239545
inline constexpr zelo_t sin_den = rec(0x43402fd7, 7);            // 67.25072998

// Numerator coefficients c0, c1, c2 (multiplying z^0, z^1, z^2, z = u^2).
inline constexpr zelo_t sin_coef[3] = {
    rec(0x69a31f8a, 6),    // 52.81860000
    rec(int32_t(0xb5aee632), 3),  // -4.644800000
    rec(0x0b1ac57e, 0),    // 0.08675449993
};
inline constexpr zelo_t cos_coef[3] = {
    rec(0x5f5fe47a, 6),    // 47.68729001
    rec(int32_t(0x92560419), 4),  // -13.70800000
    rec(0x39523b36, 0),    // 0.4478219999
};

// a (non-negative) modulo 2pi when it lies above 2pi; otherwise a itself.
ZELO_INLINE constexpr zelo_t circ_reduce(zelo_t a) {
    if (!gtr(a, circ_two_pi)) return a;
    zelo_t q = div(a, circ_pi);
    bool odd = ((uint32_t(q.mant) >> (31u - q.iwl)) & 1u) != 0;   // parity of floor(q)
    zelo_t r = mul(frac(q), circ_pi);
    return odd ? add(r, circ_pi) : r;
}

// Numerator (c0 + c1 z) + c2 z^2 of a kernel.
ZELO_INLINE constexpr zelo_t circ_numerator(const zelo_t (&c)[3], zelo_t z, zelo_t z2) {
    zelo_t t2 = mul(c[2], z2);
    zelo_t t1 = mul(c[1], z);
    return add(add(c[0], t1), t2);
}

// sin(a + d * pi/4) for a result a of circ_reduce; d = 0 (sine) or 2 (cosine).
ZELO_INLINE constexpr zelo_t circ_octant(zelo_t a, unsigned d) {
    zelo_t y = mul(circ_four_over_pi, a);
    zelo_t f = frac(y);
    int32_t n = int32_t(uint32_t(y.mant) - uint32_t(f.mant)) >> (31u - y.iwl);   // floor(y), y >= 0
    bool in_range = n >= 0 && n <= 7;
    unsigned m = (unsigned(n) + d) & 7u;
    if (in_range && (m & 1u)) f = sub(kOne, f);            // odd octants take 1 - f
    zelo_t z = mul(f, f);
    zelo_t z2 = mul(z, z);
    zelo_t k = f;                                          // no octant: y saturated
    if (in_range) {
        if (m == 0 || m == 3 || m == 4 || m == 7) {        // sine kernel
            zelo_t q = add(sin_den, z);
            k = mul(f, div(circ_numerator(sin_coef, z, z2), q));
        } else {                                           // cosine kernel
            zelo_t q = add(cos_coef[0], z);
            k = div(circ_numerator(cos_coef, z, z2), q);
        }
        if (m >= 4) k = neg(k);
    }
    k.err = uint16_t(k.err | z.err | z2.err);
    return k;
}

ZELO_INLINE constexpr zelo_t circ_sin(zelo_t x) {
    zelo_t k = circ_octant(circ_reduce(abs_exact(x)), 0);
    return x.mant < 0 ? neg(k) : k;
}

ZELO_INLINE constexpr zelo_t circ_cos(zelo_t x) {
    return circ_octant(circ_reduce(abs_exact(x)), 2);
}

}  // namespace zelo::detail

#endif
