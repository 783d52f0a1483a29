// Tangent as sine over cosine, both from one octant evaluation (octant.h); an
// exactly zero cosine is the pole.
#include "circular/tan.h"

using namespace zelo::detail;

extern "C" {

zelo_t zelo_tan(zelo_t x) noexcept {
    bool unreduced = false;
    Octant sc = octant<true>(x, 0, &unreduced);
    if (sc.c.mant == 0) return saturate(false, sc.c.err | kDomain);   // pole: zelo_max
    unsigned near_pole = tan_near_pole(sc.c, x.iwl, !unreduced) ? kUnderflow : 0u;
    if (tan_quotient_fixed_applies(sc)) [[likely]] return with_bits(tan_quotient_fixed(sc), near_pole);
    ZELO_NOTE_FIXED(tan_quotient_fixed_applies<true>(sc));
    return with_bits(div(sc.s, sc.c), near_pole);
}

}  // extern "C"
