// Square root kernel, shared by zelo_sqrt and the arcsine's cofactor sqrt(1 - x^2).
#ifndef ZELO_CORE_SQRT_H
#define ZELO_CORE_SQRT_H

#include "core/kernels.h"

namespace zelo::detail {

// Square root: the integer root of |mant| after making the number of fraction
// bits even; the distance of the binary point is halved. A negative argument
// adds the domain bit; zero (and -2^31) give {0, 0} with the underflow bit added.
ZELO_INLINE constexpr zelo_t sqrt_kernel(zelo_t a) {
    unsigned e = a.err;
    uint32_t A = uint32_t(a.mant);
    if (a.mant < 0) {
        A = 0u - A;
        e |= kDomain;
    }
    if (A == 0 || a.mant == kMantMin) return rec(0, 0, e | kUnderflow);
    unsigned i = a.iwl;
    if ((i & 1u) == 0) {                       // 31 - i odd: make it even
        A >>= 1;
        ++i;
    }
    zelo_t r = normalize<true>(int32_t(isqrt32(A)), (i + 31u) / 2u, e);
    ZELO_NOTE("the integer root of the mantissa (fraction bits made even), word length (iwl + 31) / 2");
    ZELO_STEP1("sqrt", a, r);
    // Only raw records with word lengths far above 31 leave a root that still
    // needs more than 31 integer bits: it saturates.
    return r.iwl > 31u ? saturate(false, e | kOverflow) : r;
}

}  // namespace zelo::detail

#endif
