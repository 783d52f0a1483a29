// Sine and cosine: reduction and octant evaluation (circular.h).
#include "circular/circular.h"

extern "C" {

zelo_t zelo_sin(zelo_t x) noexcept { return zelo::detail::circ_sin(x); }

zelo_t zelo_cos(zelo_t x) noexcept { return zelo::detail::circ_cos(x); }

}  // extern "C"
