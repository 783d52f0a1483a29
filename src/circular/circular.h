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

// a (non-negative, above 2pi) modulo 2pi. Kept out of line, with the other
// rare paths below, so that the common path needs few registers.
[[gnu::noinline]] inline constexpr zelo_t circ_reduce_above(zelo_t a) {
    zelo_t q = div(a, circ_pi);
    bool odd = ((uint32_t(q.mant) >> (31u - q.iwl)) & 1u) != 0;   // parity of floor(q)
    zelo_t r = mul(frac(q), circ_pi);
    return odd ? add(r, circ_pi) : r;
}

// a (non-negative) modulo 2pi when it lies above 2pi; otherwise a itself.
ZELO_INLINE constexpr zelo_t circ_reduce(zelo_t a) {
    return gtr(a, circ_two_pi) ? circ_reduce_above(a) : a;
}

// Numerator (c0 + c1 z) + c2 z^2 of a kernel.
ZELO_INLINE constexpr zelo_t circ_numerator(const zelo_t (&c)[3], zelo_t z, zelo_t z2) {
    zelo_t t2 = mul(c[2], z2);
    zelo_t t1 = mul(c[1], z);
    return add(add(c[0], t1), t2);
}

// sin(a + d * pi/4) for a result a of circ_reduce; d = 0 (sine) or 2 (cosine):
// the general composition of kernels, for every record (out of line: rare).
[[gnu::noinline]] inline constexpr zelo_t circ_octant_general(zelo_t a, unsigned d) {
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

// The octant evaluation for 0 <= a < 2^31 at word lengths up to 30, with every
// word length of the chain fixed by the value ranges of its steps (noted per
// step), so each kernel reduces to its shifts, one product and no search for
// the normalizing shift. Bit for bit circ_octant_general.

// The octant n = floor(4/pi a) and the fraction f the kernels take (1 - f in
// odd octants, which the sine and the cosine share as d is even), at word
// length fi; n = 8 where y >= 8.
struct CircSplit {
    uint32_t n, fm;
    unsigned fi;
};
ZELO_INLINE constexpr CircSplit circ_split(uint32_t am, unsigned ai) {
    // y = 4/pi * a at word length 1 + ai <= 31: no saturation; a >= 0 and the
    // value below 2^(1 + ai), so the shifted product fits in 31 bits.
    int64_t p = int64_t(circ_four_over_pi.mant >> ai) * int64_t(am >> 1);
    // Normalizing y (as normalize31) brings it to word length fi, the bit length
    // of floor(y) (at least 1); f = frac(y) keeps that word length.
    uint32_t ym = uint32_t(p >> (30u - ai));
    uint32_t n = ym >> (30u - ai);                         // floor(y)
    unsigned fi = 32u - clz32(n | 1u);
    uint32_t fm = (ym & (0x7fffffffu >> (ai + 1u))) << (ai + 1u - fi);
    if (n > 7u) [[unlikely]] return CircSplit{8, 0, 0};
    // From here y < 8: fi is 1, 2 or 3 and 0 <= f < 1.
    if (n & 1u) {
        // 1 - f at word length fi + 1, in (0, 1]: normalizes to word length 1
        fm = ((0x40000000u >> fi) - (fm >> 1)) << fi;
        fi = 1;
    }
    return CircSplit{n, fm, fi};
}

// z = f^2 and z^2, both at word length 1, for f at word length FI (1, 2 or 3:
// a compile-time constant, so that every shift of the kernels is one too).
struct CircPowers {
    int32_t zm, z2m;
};
template <unsigned FI>
ZELO_INLINE constexpr CircPowers circ_powers(uint32_t fm) {
    // z = f^2 at word length 2 FI, below 1: normalizes to word length 1.
    int64_t pz = int64_t(fm >> FI) * int64_t(fm >> FI);
    int32_t zm = int32_t(uint32_t(pz >> (31u - 2u * FI)) << (2u * FI - 1u));
    // z^2 at word length 2, below 1: word length 1.
    int32_t z2m = int32_t(uint32_t((int64_t(zm >> 1) * int64_t(zm >> 1)) >> 29) << 1);
    return {zm, z2m};
}

// The sine kernel f (c0 + c1 z + c2 z^2) / (den + z): mantissa at word length 1.
template <unsigned FI>
ZELO_INLINE constexpr uint32_t circ_sin_kernel(uint32_t fm, CircPowers z) {
    // c2 z^2 at word length 1 (no room to normalize); c1 z at word length 4,
    // whose normalization the sum with c0 at word length 7 undoes: it adds
    // (c1 z) >> 3. Both sums lie in [32, 64): word length 6.
    int32_t t2 = int32_t((int64_t(sin_coef[2].mant >> 1) * z.z2m) >> 30);
    int32_t t1 = int32_t((int64_t(sin_coef[1].mant >> 1) * (z.zm >> 3)) >> 27);
    int32_t s1 = (sin_coef[0].mant >> 1) + (t1 >> 3);
    uint32_t num = uint32_t(s1 + (t2 >> 6)) << 1;
    // q = den + z in [67.25, 68.25): word length 7.
    uint32_t q = uint32_t((sin_den.mant >> 1) + (z.zm >> 7)) << 1;
    // num / q: dividend aligned to word length 7; quotient in (0.70, 0.79)
    // at word length 7, normalized to word length 1.
    uint32_t r = udiv64_32(uint64_t(num >> 1) << 24, q) << 6;
    // f * r at word length FI + 1, below 0.79: word length 1.
    return uint32_t((int64_t(fm >> 1) * int64_t(r >> FI)) >> (30u - FI)) << FI;
}

// The cosine kernel (c0 + c1 z + c2 z^2) / (c0 + z): mantissa at word length 1.
ZELO_INLINE constexpr uint32_t circ_cos_kernel(CircPowers z) {
    // As in the sine kernel with c1 z at word length 5 (adds (c1 z) >> 2);
    // both sums lie in [32, 64): word length 6.
    int32_t t2 = int32_t((int64_t(cos_coef[2].mant >> 1) * z.z2m) >> 30);
    int32_t t1 = int32_t((int64_t(cos_coef[1].mant >> 1) * (z.zm >> 4)) >> 26);
    int32_t s1 = (cos_coef[0].mant >> 1) + (t1 >> 2);
    uint32_t num = uint32_t(s1 + (t2 >> 6)) << 1;
    // q = c0 + z in [47.68, 48.69): word length 6.
    uint32_t q = uint32_t((cos_coef[0].mant >> 1) + (z.zm >> 6)) << 1;
    // num / q at word length 6, in (0.69, 1.01]: word length 1.
    return udiv64_32(uint64_t(num) << 25, q) << 5;
}

// One kernel (sine or cosine) or both, for f at word length FI.
template <unsigned FI>
ZELO_INLINE constexpr uint32_t circ_kernel(uint32_t fm, bool sine) {
    CircPowers z = circ_powers<FI>(fm);
    return sine ? circ_sin_kernel<FI>(fm, z) : circ_cos_kernel(z);
}
struct CircPair {
    uint32_t ks, kc;
};
template <unsigned FI>
ZELO_INLINE constexpr CircPair circ_kernels(uint32_t fm) {
    CircPowers z = circ_powers<FI>(fm);
    return {circ_sin_kernel<FI>(fm, z), circ_cos_kernel(z)};
}

// Octant m = n + d takes the sine kernel in 0, 3, 4, 7 and is negative from 4 on.
ZELO_INLINE constexpr bool circ_sine_octant(unsigned m) { return ((0x99u >> (m & 7u)) & 1u) != 0; }

// sin(a + d pi/4) at word length 1 (every step only merges error sets, so the
// result carries a's); false where the fast evaluation does not apply.
// neg_in flips the sign of the result (the sine of a negative angle).
ZELO_INLINE constexpr bool circ_octant_mant(uint32_t am, unsigned ai, unsigned d, uint32_t &k,
                                            bool neg_in = false) {
    CircSplit c = circ_split(am, ai);
    if (c.n > 7u) [[unlikely]] return false;
    unsigned m = (c.n + d) & 7u;
    bool sine = circ_sine_octant(m);
    uint32_t km = c.fi == 1u   ? circ_kernel<1>(c.fm, sine)
                  : c.fi == 2u ? circ_kernel<2>(c.fm, sine)
                               : circ_kernel<3>(c.fm, sine);
    k = (m >= 4) != neg_in ? 0u - km : km;
    return true;
}

// sin(a + d pi/4) for a result a of circ_reduce.
ZELO_INLINE constexpr zelo_t circ_octant(zelo_t a, unsigned d) {
    uint32_t k = 0;
    if (a.iwl <= 30u && circ_octant_mant(uint32_t(a.mant), a.iwl, d, k)) return rec_u(k, 1, a.err);
    return circ_octant_general(a, d);
}

// |x| at word length xi <= 30 when it needs no reduction (|x| <= 2pi compared
// at the coarser of the two resolutions, as gtr does) and its mantissa is not -2^31.
ZELO_INLINE constexpr bool circ_direct(zelo_t x, uint32_t &am) {
    am = mag(x.mant);
    if (x.iwl > 30u || x.mant == kMantMin) return false;
    return x.iwl <= 3u ? (am >> (3u - x.iwl)) <= uint32_t(circ_two_pi.mant)
                       : am <= (uint32_t(circ_two_pi.mant) >> (x.iwl - 3u));
}

ZELO_INLINE constexpr zelo_t circ_sin(zelo_t x) {
    uint32_t am = 0, k = 0;
    if (circ_direct(x, am) && circ_octant_mant(am, x.iwl, 0, k, x.mant < 0)) [[likely]]
        return rec_u(k, 1, x.err);
    zelo_t r = circ_octant(circ_reduce(abs_exact(x)), 0);
    return x.mant < 0 ? neg(r) : r;
}

// The sine and the cosine of x together, from one reduction and one split.
struct SinCos {
    zelo_t s, c;
};
ZELO_INLINE constexpr SinCos circ_sincos(zelo_t x) {
    uint32_t am = 0;
    CircSplit c = circ_direct(x, am) ? circ_split(am, x.iwl) : CircSplit{8, 0, 0};
    if (c.n <= 7u) [[likely]] {
        unsigned ms = c.n & 7u, mc = (c.n + 2u) & 7u;
        // of the octants n and n + 2 one takes the sine kernel, the other the cosine kernel
        CircPair kp = c.fi == 1u   ? circ_kernels<1>(c.fm)
                      : c.fi == 2u ? circ_kernels<2>(c.fm)
                                   : circ_kernels<3>(c.fm);
        uint32_t ks = kp.ks, kc = kp.kc;
        if (!circ_sine_octant(ms)) {
            uint32_t t = ks;
            ks = kc;
            kc = t;
        }
        if ((ms >= 4) != (x.mant < 0)) ks = 0u - ks;
        if (mc >= 4) kc = 0u - kc;
        return {rec_u(ks, 1, x.err), rec_u(kc, 1, x.err)};
    }
    zelo_t a = circ_reduce(abs_exact(x));
    zelo_t sn = circ_octant(a, 0);
    return {x.mant < 0 ? neg(sn) : sn, circ_octant(a, 2)};
}

ZELO_INLINE constexpr zelo_t circ_cos(zelo_t x) {
    uint32_t am = 0, k = 0;
    if (circ_direct(x, am) && circ_octant_mant(am, x.iwl, 2, k)) [[likely]] return rec_u(k, 1, x.err);
    return circ_octant(circ_reduce(abs_exact(x)), 2);
}

}  // namespace zelo::detail

#endif
