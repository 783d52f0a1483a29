// Tangent as sine over cosine; an exactly zero cosine is the pole.
#include "circular/circular.h"

using namespace zelo::detail;

extern "C" {

zelo_t zelo_tan(zelo_t x) noexcept {
    zelo_t cs = circ_cos(x);
    if (cs.mant == 0) return rec(kMantMax, 31, kDomain);   // pole: zelo_max, domain bit only
    return div(circ_sin(x), cs);
}

}  // extern "C"
