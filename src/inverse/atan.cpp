// Arctangent (atan.h).
#include "inverse/atan.h"

// Passes the argument unchanged to atan_eval, whose bits it returns.
extern "C" zelo_t zelo_atan(zelo_t x) noexcept { return zelo::detail::atan_eval(x); }
