// The tangent's quotient: sine over cosine from one octant evaluation. Where
// the octant evaluation took its fixed path, both are at word length 1 and the
// quotient has a fixed evaluation too (tan_quotient_fixed), bit for bit the
// record quotient div(s, c) that every other pair takes.
#ifndef ZELO_CIRCULAR_TAN_H
#define ZELO_CIRCULAR_TAN_H

#include "circular/octant.h"

namespace zelo::detail {

// Near a pole the tangent is off by the cosine's error over |c|, relative to
// |tan|: it may be off by more than 2^-8 where |c| is below 2^8 times that
// error. The cosine's error is at most 2^-21.5 from the kernels; an angle
// reduced modulo 2pi adds the reduction's 2^(3 iwl - 31) from word length 4
// on (circ_coarse_iwl on, the reduction carries UNDERFLOW itself), and an
// unreduced angle of word length iwl the 2^(iwl - 28) of 4/pi pre-shifted by
// it (which matters only for records that are not normalized).
ZELO_INLINE constexpr bool tan_near_pole(zelo_t c, unsigned iwl, bool reduced) {
    unsigned w = iwl < circ_coarse_iwl ? iwl : circ_coarse_iwl;
    int bound = reduced ? (w <= 3u ? -14 : 3 * int(w) - 23)      // |c| < 2^bound
                        : (iwl <= 6u ? -14 : int(iwl < 20u ? iwl : 20u) - 20);
    return (uint64_t(mag(c.mant)) << (c.iwl & 31u)) < (uint64_t(1) << (31 + bound));
}

// The quotient s / c where the octant evaluation left both at word length 1
// (every angle its fixed evaluation takes), neither mantissa -2^31, c != 0,
// and the quotient's word length stays within 31 (|c| above 2^-29).
ZELO_INLINE constexpr bool tan_quotient_fixed_applies(Octant sc) {
    return kFixedPaths && sc.s.iwl == 1u && sc.c.iwl == 1u && sc.s.mant != kMantMin &&
           sc.c.mant != kMantMin && (mag(sc.c.mant) >> 1) != 0u;
}

// quotient(s, c) bit for bit for those: the operands already aligned, the
// quotient's word length 1 for |c| >= 1, else 2 + clz(|c| at word length 0).
// Both magnitudes below 2^31, so the quotient fits in 31 bits.
ZELO_INLINE constexpr zelo_t tan_quotient_fixed(Octant sc) {
    unsigned err = unsigned(sc.s.err) | sc.c.err;
    bool neg_q = (sc.s.mant ^ sc.c.mant) < 0;
    uint32_t a = mag(sc.s.mant), b = mag(sc.c.mant);
    unsigned r = pick(b >= 0x40000000u, 1u, 2u + clz32((b << 1) | 1u));
    uint32_t q = udiv64_32(uint64_t(a) << (31u - r), b);
    zelo_t res = normalize_pos(q, r, err);
    return rec_u(pick(neg_q, uint32_t(wrap_neg(res.mant)), uint32_t(res.mant)), res.iwl, err);
}

}  // namespace zelo::detail

#endif
