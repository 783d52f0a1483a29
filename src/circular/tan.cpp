// Tangent as sine over cosine; an exactly zero cosine is the pole.
#include "circular/circular.h"

using namespace zelo::detail;

extern "C" {

zelo_t zelo_tan(zelo_t x) noexcept {
    SinCos sc = circ_sincos(x);
    if (sc.c.mant == 0) return rec(kMantMax, 31, sc.c.err | kDomain);   // pole: zelo_max
    return div(sc.s, sc.c);
}

}  // extern "C"
