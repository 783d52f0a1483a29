// Sine and cosine: one octant evaluation each (octant.h).
#include "circular/octant.h"

using namespace zelo::detail;

extern "C" {

zelo_t zelo_sin(zelo_t x) noexcept { return octant<false>(x, 0).s; }

zelo_t zelo_cos(zelo_t x) noexcept { return octant<false>(x, 2).s; }

}  // extern "C"
