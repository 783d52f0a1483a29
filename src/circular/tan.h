// The tangent's quotient: sine over cosine from one octant evaluation. Where
// the octant evaluation took its fixed path, both are at word length 1, which
// the record quotient then knows (tan_quotient_fixed).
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
template <bool kBuilt = kFixedPaths>
ZELO_INLINE constexpr bool tan_quotient_fixed_applies(Octant sc) {
    // |s| < 2^31 and 2 <= |c| < 2^31, each one unsigned comparison
    bool mants = (unsigned(mag(sc.s.mant) < 0x80000000u) & unsigned(mag(sc.c.mant) - 2u < 0x7ffffffeu)) != 0u;
    return kBuilt && sc.s.iwl == 1u && sc.c.iwl == 1u && mants;
}

// The record quotient for those, with both word lengths known to be 1, which
// folds its alignment and its tests of the word lengths away.
ZELO_INLINE constexpr zelo_t tan_quotient_fixed(Octant sc) {
    return quotient(rec(sc.s.mant, 1, sc.s.err), rec(sc.c.mant, 1, sc.c.err));
}

}  // namespace zelo::detail

#endif
