// The octant evaluation shared by the sine, the cosine and the tangent: |x| is
// reduced to [0, 2pi] where needed, scaled by 4/pi into an octant number and a
// fraction, and one of two rational kernels in units of pi/4 is evaluated there.
//
// Two evaluations give the same bits: octant_fixed, with every word length of
// the chain fixed by the value ranges of its steps, for the records
// octant_fixed_applies to (|x| <= 2pi at word lengths up to 30); and
// octant_composed, the composition of the record kernels. octant() chooses:
// octant_fixed where it applies, else octant_general, which reduces |x| and
// takes octant_fixed for the reduced angle, octant_composed only for word
// lengths above 30. octant_fixed has two forms with the same bits: selects for
// cores that speculate (a branch on the octant mispredicts), branches and
// constant shifts for Cortex-M (kSpeculativeCore).
#ifndef ZELO_CIRCULAR_OCTANT_H
#define ZELO_CIRCULAR_OCTANT_H

#include "core/kernels.h"

namespace zelo::detail {

// The kernels' fitted coefficients, used exactly as stored: the sine kernel is
// f (c0 + c1 z + c2 z^2) / (sin_den + z), the cosine kernel
// (c0 + c1 z + c2 z^2) / (c0 + z), z = f^2, f the position in the octant.
inline constexpr zelo_t sin_den = rec(0x43402fd7, 7);            // 67.25072998
inline constexpr zelo_t sin_coef[3] = {
    rec(0x69a31f8a, 6),           // 52.81860000
    rec(int32_t(0xb5aee632), 3),  // -4.644800000
    rec(0x0b1ac57e, 0),           // 0.08675449993
};
inline constexpr zelo_t cos_coef[3] = {
    rec(0x5f5fe47a, 6),           // 47.68729001
    rec(int32_t(0x92560419), 4),  // -13.70800000
    rec(0x39523b36, 0),           // 0.4478219999
};

// The word lengths the fixed evaluation is written for.
static_assert(kTwoPi.iwl == 3 && kFourOverPi.iwl == 1);
static_assert(sin_den.iwl == 7 && sin_coef[0].iwl == 6 && sin_coef[1].iwl == 3 && sin_coef[2].iwl == 0);
static_assert(cos_coef[0].iwl == 6 && cos_coef[1].iwl == 4 && cos_coef[2].iwl == 0);

// Octant m takes the sine kernel in 0, 3, 4, 7 and is negative from 4 on.
ZELO_INLINE constexpr bool sine_octant(unsigned m) { return ((0x99u >> (m & 7u)) & 1u) != 0; }

// sin(x) and, where asked for, cos(x) of one evaluation.
struct Octant {
    zelo_t s, c;
};

// ---- the general evaluation: a composition of record kernels

// The word length of an angle from which its reduction may be off by 2^-7 or
// more: the quotient a / pi takes word length 3 iwl - 3 (from 4 on), so its
// fraction keeps 34 - 3 iwl bits and pi, pre-shifted by that word length,
// 37 - 3 iwl: together they move the reduced angle by up to 2^(3 iwl - 31),
// 2^-10 at word length 7 and 2^-7 at 8. From 12 on the quotient saturates
// (OVERFLOW).
inline constexpr unsigned circ_coarse_iwl = 8;

// a (non-negative) modulo 2pi where it lies above 2pi; otherwise a itself.
// At word lengths circ_coarse_iwl to 11 the reduced angle carries UNDERFLOW.
ZELO_INLINE constexpr zelo_t circ_reduce(zelo_t a) {
    if (!gtr(a, kTwoPi)) return a;
    ZELO_NOTE("above 2pi: reduced modulo 2pi through a / pi");
    zelo_t q = div(a, kPi);
    bool odd = ((uint32_t(q.mant) >> (31u - q.iwl)) & 1u) != 0;   // parity of floor(q)
    zelo_t r = mul(frac(q), kPi);
    if (odd) r = add(r, kPi);
    return a.iwl >= circ_coarse_iwl && a.iwl <= 11u ? with_bits(r, kUnderflow) : r;
}

// Numerator (c0 + c1 z) + c2 z^2 of a kernel.
ZELO_INLINE constexpr zelo_t circ_numerator(const zelo_t (&c)[3], zelo_t z, zelo_t z2) {
    zelo_t t2 = mul(c[2], z2);
    zelo_t t1 = mul(c[1], z);
    return add(add(c[0], t1), t2);
}

// sin(a + d pi/4) for a reduced angle 0 <= a <= 2pi; d = 0 (sine) or 2 (cosine).
ZELO_INLINE constexpr zelo_t octant_composed(zelo_t a, unsigned d) {
    zelo_t y = mul(kFourOverPi, a);
    zelo_t f = frac(y);
    int32_t n = int32_t(uint32_t(y.mant) - uint32_t(f.mant)) >> (31u - y.iwl);   // floor(y), y >= 0
    bool in_range = n >= 0 && n <= 7;
    unsigned m = (unsigned(n) + d) & 7u;
    ZELO_NOTE_VALUE(in_range ? "octant" : "no octant (4/pi a saturated)", in_range ? long(m) : long(n));
    if (in_range && (m & 1u)) f = sub(kOne, f);            // odd octants take 1 - f
    zelo_t z = mul(f, f);
    zelo_t z2 = mul(z, z);
    zelo_t k = f;                                          // no octant: y saturated
    if (in_range) {
        if (sine_octant(m)) {
            ZELO_NOTE("sine kernel f (c0 + c1 z + c2 z^2) / (den + z), z = f^2");
            zelo_t q = add(sin_den, z);
            k = mul(f, div(circ_numerator(sin_coef, z, z2), q));
        } else {
            ZELO_NOTE("cosine kernel (c0 + c1 z + c2 z^2) / (c0 + z), z = f^2");
            zelo_t q = add(cos_coef[0], z);
            k = div(circ_numerator(cos_coef, z, z2), q);
        }
        if (m >= 4) k = neg(k);
    }
    k.err = uint16_t(k.err | z.err | z2.err);
    return k;
}

// ---- the fixed evaluation: every word length known

// circ_unreduced: |x| <= 2pi (no reduction), compared at the coarser of the
// two resolutions as gtr does, at a word length up to 30 and a mantissa other than -2^31 (whose magnitude needs
// one more bit). Then y = 4/pi |x| < 8: 4/pi and 2pi are both truncated.
// Both resolutions in one comparison, in units of 2^-(31 - 3 + 3): at a word
// length up to 3 the truncated |x| is at most T when |x| 2^iwl <= 8 T + 7; from
// 4 on |x| 2^iwl is a multiple of 16, of which none lies in (8 T, 8 T + 7].
// (A test per resolution is a branch on the angle's word length, which angles
// in [0, 2pi) mispredict; cores that do not speculate take it, as there the
// 64-bit shift is the dearer one.)
template <bool kSelects = kSpeculativeCore>
ZELO_INLINE constexpr bool circ_unreduced(zelo_t x) {
    uint32_t am = mag(x.mant);
    if (x.iwl > 30u || x.mant == kMantMin) return false;
    if constexpr (kSelects) return (uint64_t(am) << x.iwl) <= (uint64_t(uint32_t(kTwoPi.mant)) << 3) + 7u;
    return x.iwl <= 3u ? (am >> (3u - x.iwl)) <= uint32_t(kTwoPi.mant)
                       : am <= (uint32_t(kTwoPi.mant) >> (x.iwl - 3u));
}
template <bool kSelects = kSpeculativeCore>
ZELO_INLINE constexpr bool octant_fixed_applies(zelo_t x) {
    return kFixedPaths && circ_unreduced<kSelects>(x);
}

// The octant n = floor(4/pi a) and the fraction f the kernels take (1 - f in
// odd octants, which the sine and the cosine share as d is even), at word
// length fi, for a = am 2^(ai - 31) < 2pi.
struct CircSplit {
    uint32_t n, fm;
    unsigned fi;
};
ZELO_INLINE constexpr CircSplit circ_split(uint32_t am, unsigned ai) {
    // y = 4/pi * a at word length 1 + ai <= 31: no saturation; a >= 0 and the
    // value below 2^(1 + ai), so the shifted product fits in 31 bits.
    int64_t p = int64_t(kFourOverPi.mant >> ai) * int64_t(am >> 1);
    // Normalizing y (as normalize31) brings it to word length fi, the bit length
    // of floor(y) (at least 1); f = frac(y) keeps that word length: its 30 - ai
    // fraction bits, moved up to bit 30 and back down by fi.
    uint32_t ym = uint32_t(p >> (30u - ai));
    uint32_t n = ym >> (30u - ai);                         // floor(y) < 8
    unsigned fi = 32u - clz32(n | 1u);                     // 1, 2 or 3
    uint32_t fm = (uint32_t(ym << (ai + 1u)) & 0x7fffffffu) >> fi;
    // odd octants: 1 - f at word length fi + 1, in (0, 1]: normalizes to word length 1
    bool odd = (n & 1u) != 0;
    uint32_t fo = ((0x40000000u >> fi) - (fm >> 1)) << fi;
    return CircSplit{n, pick(odd, fo, fm), pick(odd, 1u, fi)};
}

// z = f^2 and z^2, both at word length 1, for f at word length fi (1, 2 or 3).
struct CircPowers {
    int32_t zm, z2m;
};
ZELO_ALWAYS_INLINE constexpr CircPowers circ_powers(uint32_t fm, unsigned fi) {
    // z = f^2 at word length 2 fi, below 1: normalizes to word length 1.
    int64_t pz = int64_t(fm >> fi) * int64_t(fm >> fi);
    int32_t zm = int32_t(uint32_t(pz >> (31u - 2u * fi)) << (2u * fi - 1u));
    // z^2 at word length 2, below 1: word length 1.
    int32_t z2m = int32_t(uint32_t((int64_t(zm >> 1) * int64_t(zm >> 1)) >> 29) << 1);
    return {zm, z2m};
}

// The two kernels share one shape; what differs is read from this table,
// indexed by the kernel, so that the octant's kernel is a load and not a
// branch on data.
//   c2 z^2 at word length 1 (no room to normalize), added >> 6 to the sums
//   below: the product shifted right by 36 in all; c1 z at word length 4
//   (sine) or 5 (cosine), whose normalization the sum with c0 at word length 7
//   (6) undoes: it adds (c1 z) >> 3 (>> 2), i.e. the product shifted right by
//   30 (28) in all. Both sums lie in [32, 64): word length 6.
//   q = den + z in [67.25, 68.25) (sine: word length 7) or c0 + z in [47.68,
//   48.69) (cosine: word length 6), the dividend num aligned to it. The sine's
//   quotient lies in (0.70, 0.79) at word length 7, the cosine's in (0.69,
//   1.01] at word length 6; both normalize to word length 1.
struct CircKernel {
    int32_t c0h, c1h, c2h, qh;       // mantissas >> 1 of c0, c1, c2 and q's constant
    uint8_t zsh, psh, qsh, nsh, rsh; // c1 z = (c1h (zm >> zsh)) >> psh; q adds
                                     // zm >> qsh; dividend (num / 2) << nsh; quotient << rsh
};
inline constexpr CircKernel circ_kernel_table[2] = {
    {cos_coef[0].mant >> 1, cos_coef[1].mant >> 1, cos_coef[2].mant >> 1, cos_coef[0].mant >> 1,
     4, 28, 6, 26, 5},
    {sin_coef[0].mant >> 1, sin_coef[1].mant >> 1, sin_coef[2].mant >> 1, sin_den.mant >> 1,
     3, 30, 7, 24, 6},
};

// The sine kernel (sine) or the cosine kernel at word length 1, for f at word
// length fi; the sine's ends with f * r at word length fi + 1, below 0.79:
// word length 1. Inline in every build, so that where fi or the kernel is a
// constant, the table entries and shifts are too.
ZELO_ALWAYS_INLINE constexpr uint32_t circ_kernel(uint32_t fm, unsigned fi, CircPowers z, bool sine) {
    const CircKernel &k = circ_kernel_table[sine];
    int32_t t2 = int32_t((int64_t(k.c2h) * z.z2m) >> 36);
    int32_t t1 = int32_t((int64_t(k.c1h) * (z.zm >> k.zsh)) >> k.psh);
    uint32_t numh = uint32_t(k.c0h + t1 + t2);                     // num / 2, in [2^30, 2^31)
    uint32_t q = uint32_t(k.qh + (z.zm >> k.qsh)) << 1;
    uint32_t r = udiv64_32(uint64_t(numh) << k.nsh, q) << k.rsh;
    uint32_t fr = uint32_t((int64_t(fm >> 1) * int64_t(r >> fi)) >> (30u - fi)) << fi;
    return pick(sine, fr, r);
}

// The kernel of octant m (first) and, when kBoth, that of octant m + 2 (second;
// of the two, one takes the sine kernel and the other the cosine kernel).
struct KernelPair {
    uint32_t first, second;
};
template <bool kBoth>
ZELO_INLINE constexpr KernelPair circ_kernels(uint32_t fm, unsigned fi, bool sine) {
    CircPowers z = circ_powers(fm, fi);
    if constexpr (kBoth) {
        // both kernels, each with its constants known
        uint32_t ks = circ_kernel(fm, fi, z, true), kc = circ_kernel(fm, fi, z, false);
        return {pick(sine, ks, kc), pick(sine, kc, ks)};
    }
    return {circ_kernel(fm, fi, z, sine), 0};
}

// ---- the same kernels for cores that do not speculate (Cortex-M)

// There a branch costs a pipeline refill and nothing is mispredicted, so the
// octant's kernel is a branch and the fraction's word length FI picks one of
// three instances of the kernels above with every shift and table entry a
// constant: fewer cycles than the table loads and shift counts. The bits are
// the same (tests/test_fast_paths.cpp takes both).
template <unsigned FI, bool kBoth>
ZELO_INLINE constexpr KernelPair circ_kernels_at(uint32_t fm, bool sine) {
    CircPowers z = circ_powers(fm, FI);
    if constexpr (kBoth) {
        uint32_t ks = circ_kernel(fm, FI, z, true), kc = circ_kernel(fm, FI, z, false);
        return sine ? KernelPair{ks, kc} : KernelPair{kc, ks};
    }
    return {sine ? circ_kernel(fm, FI, z, true) : circ_kernel(fm, FI, z, false), 0};
}

// octant() for the records octant_fixed_applies to, at word length 1 with x's
// error set (every step only merges error sets).
// kSelects takes the kernels above, else the copies for cores that do not
// speculate.
template <bool kBoth, bool kSelects = kSpeculativeCore>
ZELO_INLINE constexpr Octant octant_fixed(zelo_t x, unsigned d) {
    CircSplit c = circ_split(mag(x.mant), x.iwl);
    unsigned m = (c.n + d) & 7u;
    bool sine = sine_octant(m);
    KernelPair k;
    if constexpr (kSelects)
        k = circ_kernels<kBoth>(c.fm, c.fi, sine);
    else
        k = c.fi == 1u   ? circ_kernels_at<1, kBoth>(c.fm, sine)
            : c.fi == 2u ? circ_kernels_at<2, kBoth>(c.fm, sine)
                         : circ_kernels_at<3, kBoth>(c.fm, sine);
    uint32_t s = (m >= 4) != (d == 0 && x.mant < 0) ? 0u - k.first : k.first;
    uint32_t co = ((m + 2u) & 7u) >= 4 ? 0u - k.second : k.second;
    return {rec_u(s, 1, x.err), rec_u(co, 1, x.err)};
}

// octant() for every other record: |x| (its true magnitude) reduced to
// [0, 2pi], then evaluated by octant_fixed where that applies to the reduced
// angle (always, but for word lengths above 30), by the composition otherwise.
// Out of line: rare.
template <bool kBoth>
[[gnu::noinline]] constexpr Octant octant_general(zelo_t x, unsigned d) {
    zelo_t a = circ_reduce(abs_exact(x));
    bool flip = d == 0 && x.mant < 0;
    // 0 <= a <= 2pi: octant_fixed_applies(a) is a.iwl <= 30
    if (!kFixedPaths || a.iwl > 30u) [[unlikely]] {
        zelo_t s = octant_composed(a, d), c = s;
        if constexpr (kBoth) c = octant_composed(a, d + 2u);
        return {flip ? neg(s) : s, c};
    }
    Octant r = octant_fixed<kBoth>(a, d);
    if (flip) r.s = neg(r.s);
    return r;
}

// ---- the choice

// The sine (d = 0) or the cosine (d = 2) of any record x as .s, sin(|x| + d pi/4)
// with x's sign for the sine (odd) and without for the cosine (even); with
// kBoth also sin(|x| + (d + 2) pi/4) as .c, the cosine when d = 0.
// Where unreduced is given, also whether x needed no reduction
// (circ_unreduced), which the choice has computed already where the fixed
// paths are compiled in.
template <bool kBoth>
ZELO_INLINE constexpr Octant octant(zelo_t x, unsigned d, bool *unreduced = nullptr) {
    zelo_t f = fields(x);
    if (octant_fixed_applies(f)) [[likely]] {
        if (unreduced) *unreduced = true;
        return octant_fixed<kBoth>(f, d);
    }
    if (unreduced) *unreduced = !kFixedPaths && circ_unreduced(f);
    return octant_general<kBoth>(x, d);
}

}  // namespace zelo::detail

#endif
