// The tangent's quotient: sine over cosine from one octant evaluation. Where
// the octant evaluation took its fixed path, both are at word length 1 and the
// quotient has a fixed evaluation too (tan_quotient_fixed), bit for bit the
// record quotient div(s, c) that every other pair takes.
#ifndef ZELO_CIRCULAR_TAN_H
#define ZELO_CIRCULAR_TAN_H

#include "circular/octant.h"

namespace zelo::detail {

// The near-pole bounds 2^(31 + bound) on |c| at word length 0 (tan_near_pole
// below) in one table: a reduced angle's by its word length up to
// circ_coarse_iwl (entries 0 to 8), an unreduced one's by its word length up
// to 20 (entries 9 to 29), so that the test is one load and one comparison.
struct TanPoleBounds {
    uint64_t v[30];
    constexpr TanPoleBounds() : v() {
        for (unsigned w = 0; w <= circ_coarse_iwl; ++w) v[w] = uint64_t(1) << (31 + (w <= 3u ? -14 : 3 * int(w) - 23));
        for (unsigned w = 0; w <= 20u; ++w) v[9 + w] = uint64_t(1) << (31 + (w <= 6u ? -14 : int(w) - 20));
    }
};
inline constexpr TanPoleBounds tan_pole_bounds{};
static_assert(circ_coarse_iwl == 8);

// Near a pole the tangent is off by the cosine's error over |c|, relative to
// |tan|: it may be off by more than 2^-8 where |c| is below 2^8 times that
// error. The cosine's error is at most 2^-21.5 from the kernels; an angle
// reduced modulo 2pi adds the reduction's 2^(3 iwl - 31) from word length 4
// on (circ_coarse_iwl on, the reduction carries UNDERFLOW itself), and an
// unreduced angle of word length iwl the 2^(iwl - 28) of 4/pi pre-shifted by
// it (which matters only for records that are not normalized). Whether |c|
// lies below its bound in tan_pole_bounds.
ZELO_INLINE constexpr bool tan_near_pole(zelo_t c, unsigned iwl, bool reduced) {
    unsigned i = reduced ? (iwl < circ_coarse_iwl ? iwl : circ_coarse_iwl) : 9u + (iwl < 20u ? iwl : 20u);
    return (uint64_t(mag(c.mant)) << (c.iwl & 31u)) < tan_pole_bounds.v[i];
}

// The quotient s / c where the octant evaluation left both at word length 1
// (every angle its fixed evaluation takes), neither mantissa -2^31, c != 0,
// and the quotient's word length stays within 31 (|c| above 2^-29).
ZELO_INLINE constexpr bool tan_quotient_fixed_applies(Octant sc) {
    // |s| < 2^31 and 2 <= |c| < 2^31, each one unsigned comparison
    bool mants = (unsigned(mag(sc.s.mant) < 0x80000000u) & unsigned(mag(sc.c.mant) - 2u < 0x7ffffffeu)) != 0u;
    return kFixedPaths && sc.s.iwl == 1u && sc.c.iwl == 1u && mants;
}

// quotient(s, c) bit for bit for those: the operands already aligned, the
// quotient's word length 1 for |c| >= 1, else 2 + clz(|c| at word length 0).
// Both magnitudes below 2^31, so the quotient fits in 31 bits.
ZELO_INLINE constexpr zelo_t tan_quotient_fixed(Octant sc) {
    unsigned err = unsigned(sc.s.err) | sc.c.err;
    bool neg_q = (sc.s.mant ^ sc.c.mant) < 0;
    uint32_t a = mag(sc.s.mant), b = mag(sc.c.mant);
    // 2 + clz(2 b) = 1 + clz(b) for |c| < 1 (b < 2^30), else 1; b >= 2, so r <= 31
    unsigned r = clz32(b | 2u) + unsigned(b < 0x40000000u);
    uint32_t q = udiv64_32(uint64_t(a) << (31u - r), b);
    zelo_t res = normalize_pos(q, r, err);
    return rec_u(pick(neg_q, uint32_t(wrap_neg(res.mant)), uint32_t(res.mant)), res.iwl, err);
}

}  // namespace zelo::detail

#endif
