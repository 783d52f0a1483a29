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
// constant shifts for Cortex-M (target::speculates).
#ifndef ZELO_CIRCULAR_OCTANT_H
#define ZELO_CIRCULAR_OCTANT_H

#include "core/fixed.h"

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

// The word length circ_unreduced compares at.
static_assert(kTwoPi.iwl == 3);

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
// two resolutions as gtr does, at a word length up to 30 and a mantissa other
// than -2^31 (whose magnitude needs one more bit). Then y = 4/pi |x| < 8: 4/pi
// and 2pi are both truncated. Both resolutions in one comparison, in units of
// 2^-(31 - 3 + 3): at a word length up to 3 the truncated |x| is at most T when
// |x| 2^iwl <= 8 T + 7; from 4 on |x| 2^iwl is a multiple of 16, of which none
// lies in (8 T, 8 T + 7]. (A test per resolution would be a branch on the
// angle's word length, which angles in [0, 2pi) mispredict.)
ZELO_INLINE constexpr bool circ_unreduced(zelo_t x) {
    if (x.iwl > 30u || x.mant == kMantMin) return false;
    return shl64(mag(x.mant), x.iwl) <= (uint64_t(uint32_t(kTwoPi.mant)) << 3) + 7u;
}
// (kBuilt = true: whether it would, where the fixed paths are compiled in.)
template <bool kBuilt = kFixedPaths>
ZELO_INLINE constexpr bool octant_fixed_applies(zelo_t x) { return kBuilt && circ_unreduced(x); }

// The octant n = floor(4/pi a) and the fraction f the kernels take (1 - f in
// odd octants, which the sine and the cosine share as d is even), for
// a = am 2^(ai - 31) < 2pi at word length ai.
struct CircSplit {
    uint32_t n;
    fx<unsigned> f;
};
ZELO_INLINE constexpr CircSplit circ_split(uint32_t am, unsigned ai) {
    // y = 4/pi a < 8 at word length 1 + ai <= 31: no saturation
    auto y = held(fx_of<kFourOverPi.iwl>(kFourOverPi) * fx_at(int32_t(am), ai));
    uint32_t n = uint32_t(y.m) >> (30u - ai);                 // floor(y)
    // y normalizes to the bit length of floor(y) (at least 1), and frac(y) keeps it
    unsigned fi = 32u - clz32(n | 1u);
    auto f = frac_nonneg(norm(y, fi));
    // odd octants: 1 - f at word length fi + 1, in (0, 1]: word length 1
    auto fo = normalized(norm<1>(fx_of<1>(kOne) - f), 1);
    bool odd = (n & 1u) != 0;
    return {n, fx_at(int32_t(pick(odd, uint32_t(fo.m), uint32_t(f.m))), pick(odd, 1u, unsigned(f.i)))};
}

// z = f^2 and z^2, both below 1: word length 1.
struct CircPowers {
    fx<wl<1>> z, z2;
};
template <class F>
ZELO_ALWAYS_INLINE constexpr CircPowers circ_powers(F f) {
    auto z = fx_of<1>(norm_mant(norm<1>(f * f)));
    return {z, fx_of<1>(norm_mant(norm<1>(z * z)))};
}

// The two kernels' constants as records of their word lengths; the
// divisor's constant plus z in [0, 1] stays in its binade (word length q_wl).
struct SineKernel {
    static constexpr bool sine = true;
    static constexpr auto c0 = fx_of<sin_coef[0].iwl>(sin_coef[0]);
    static constexpr auto c1 = fx_of<sin_coef[1].iwl>(sin_coef[1]);
    static constexpr auto c2 = fx_of<sin_coef[2].iwl>(sin_coef[2]);
    static constexpr auto q0 = fx_of<sin_den.iwl>(sin_den);
    static constexpr wl<sin_den.iwl> q_wl{};
};
struct CosineKernel {
    static constexpr bool sine = false;
    static constexpr auto c0 = fx_of<cos_coef[0].iwl>(cos_coef[0]);
    static constexpr auto c1 = fx_of<cos_coef[1].iwl>(cos_coef[1]);
    static constexpr auto c2 = fx_of<cos_coef[2].iwl>(cos_coef[2]);
    static constexpr auto q0 = c0;
    static constexpr wl<cos_coef[0].iwl> q_wl{};
};

// A kernel's quotient num / q, num = c0 + c1 z + c2 z^2 (every partial sum in
// [32, 64): word length 6) and q = q0 + z (in q0's binade), as the operands of
// its division, which takes q's word length; the quotient lies in (0.69,
// 1.01]: word length 1.
template <class Kern>
ZELO_ALWAYS_INLINE constexpr auto circ_quotient(CircPowers z) {
    auto num = norm<6>(norm<6>(Kern::c0 + within<6>(Kern::c1 * z.z)) + Kern::c2 * z.z2);
    auto q = norm<Kern::q_wl>(Kern::q0 + within<1>(z.z));
    return quot_operands<Signs::positive>(num, q, Kern::q_wl, q.k);
}

// The sine kernel's last step: the quotient r at word length 1 times f, below
// 0.79: word length 1.
template <class F>
ZELO_ALWAYS_INLINE constexpr uint32_t circ_times_f(F f, uint32_t r) {
    return uint32_t(norm_mant(norm<1>(f * fx_of<1>(int32_t(r)))));
}

// The kernel at word length 1: the quotient, which the sine kernel then
// multiplies by f.
template <class Kern, class F>
ZELO_ALWAYS_INLINE constexpr uint32_t circ_kernel(F f, CircPowers z) {
    uint32_t r = uint32_t(norm_mant(norm<1>(quot(circ_quotient<Kern>(z)))));
    return pick(Kern::sine, circ_times_f(f, r), r);
}

// The same kernel for cores that speculate, with the kernel read from a table
// indexed by it: there the octant's kernel is a load, not a branch on data
// that does not predict. Each row holds a kernel's constants as the steps
// above take them and the shift of each step, all derived from the kernel's
// word lengths (circ_kernel_row): c2 z^2 and c1 z are products at word length
// 1 and c1 + 1 narrowed and aligned to the sum's word length c0 + 1 in one
// shift; z enters q0 + z at q0 + 1; the dividend num, held at c0 + 1, moves to
// the quotient's word length q0 (and its shift 31 - q0) in one 64-bit shift;
// the quotient at word length q0 normalizes to 1. (Computed from the word
// lengths at run time, the same steps took about 15 % more time on x86-64.
// Debug builds check every use against the kernel above.)
struct CircKernelRow {
    int32_t c0h, c1h, c2h, qh;       // c0, q0 aligned to their sums; c1, c2 pre-shifted by z
    uint8_t zsh, psh, qsh, nsh, rsh; // z's pre-shift, c1 z's shift, z's alignment, the dividend's, the quotient's
};
template <class Kern>
ZELO_ALWAYS_INLINE constexpr CircKernelRow circ_kernel_row() {
    constexpr unsigned c0 = Kern::c0.k, c1 = Kern::c1.k, q0 = Kern::q_wl, r = c0 + 1u;
    static_assert(Kern::c2.k == 0u && r >= c1 + 1u && r >= q0 && q0 >= c0);
    return {Kern::c0.m >> (r - c0), Kern::c1.m >> 1, Kern::c2.m >> 1, Kern::q0.m >> 1,
            uint8_t(c1), uint8_t((31u - (c1 + 1u)) + (r - (c1 + 1u))), uint8_t(q0),
            uint8_t((r - q0) + (31u - q0)), uint8_t(q0 - 1u)};
}
inline constexpr CircKernelRow circ_kernel_table[2] = {circ_kernel_row<CosineKernel>(), circ_kernel_row<SineKernel>()};

template <class F>
ZELO_ALWAYS_INLINE constexpr uint32_t circ_kernel_read(F f, CircPowers z, bool sine) {
    const CircKernelRow &k = circ_kernel_table[sine];
    constexpr unsigned r = SineKernel::c0.k + 1u;
    static_assert(SineKernel::c0.k == CosineKernel::c0.k);
    int32_t t2 = sar64_low(smul64(k.c2h, z.z2.m), (31u - 1u) + (r - 1u));
    int32_t t1 = sar64_low(smul64(k.c1h, z.z.m >> k.zsh), k.psh);
    uint32_t numh = uint32_t(k.c0h + t1 + t2);                // num at word length r
    uint32_t q = uint32_t(k.qh + (z.z.m >> k.qsh)) << 1;      // q0 + z, normalized
    uint32_t qt = udiv64_32(uint64_t(numh) << k.nsh, q) << k.rsh;
    return pick(sine, circ_times_f(f, qt), qt);
}

// The kernel of octant m (first) and, when kBoth, that of octant m + 2 (second;
// of the two, one takes the sine kernel and the other the cosine kernel).
// Cores that speculate read the octant's kernel from the table and pick;
// those that do not (Cortex-M) branch on it and on f's word length, so that
// every shift and constant is known.
struct KernelPair {
    uint32_t first, second;
};
template <bool kBoth, class F>
ZELO_INLINE constexpr KernelPair circ_kernels(F f, bool sine) {
    CircPowers z = circ_powers(f);
    if constexpr (kBoth) {
        uint32_t ks = circ_kernel<SineKernel>(f, z), kc = circ_kernel<CosineKernel>(f, z);
        if constexpr (target::speculates) return {pick(sine, ks, kc), pick(sine, kc, ks)};
        else return sine ? KernelPair{ks, kc} : KernelPair{kc, ks};
    } else if constexpr (target::speculates) {
        uint32_t k = circ_kernel_read(f, z, sine);
        ZELO_FIXED_CHECK(k == (sine ? circ_kernel<SineKernel>(f, z) : circ_kernel<CosineKernel>(f, z)));
        return {k, 0};
    } else {
        return {sine ? circ_kernel<SineKernel>(f, z) : circ_kernel<CosineKernel>(f, z), 0};
    }
}

// octant() for the records octant_fixed_applies to, at word length 1 with x's
// error set (every step only merges error sets).
template <bool kBoth>
ZELO_INLINE constexpr Octant octant_fixed(zelo_t x, unsigned d) {
    CircSplit c = circ_split(mag(x.mant), x.iwl);
    unsigned m = (c.n + d) & 7u;
    bool sine = sine_octant(m);
    KernelPair k;
    if constexpr (target::speculates)
        k = circ_kernels<kBoth>(c.f, sine);
    else
        k = c.f.i == 1u   ? circ_kernels<kBoth>(fx_of<1>(c.f.m), sine)
            : c.f.i == 2u ? circ_kernels<kBoth>(fx_of<2>(c.f.m), sine)
                          : circ_kernels<kBoth>(fx_of<3>(c.f.m), sine);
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
    zelo_t a = circ_reduce(abs(x));
    bool flip = d == 0 && x.mant < 0;
    // 0 <= a <= 2pi: octant_fixed_applies(a) is a.iwl <= 30
    if (!kFixedPaths || a.iwl > 30u) [[unlikely]] {
        ZELO_NOTE_FIXED(a.iwl <= 30u);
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
