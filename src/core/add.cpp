// Sum, difference, sign test, negation, magnitude and the two mantissa shifts.
#include "core/kernels.h"

using namespace zelo::detail;

extern "C" {

zelo_t zelo_add(zelo_t a, zelo_t b) noexcept { return addsub(a, b, false); }

zelo_t zelo_sub(zelo_t a, zelo_t b) noexcept { return addsub(a, b, true); }

int zelo_sign(zelo_t a) noexcept { return a.mant < 0; }

zelo_t zelo_neg(zelo_t a) noexcept { return neg(a); }

// The mantissa's magnitude modulo 2^32: -2^31 stays.
zelo_t zelo_abs(zelo_t a) noexcept { return rec_u(mag(a.mant), a.iwl, a.err); }

// Only the low five bits of n count; the mantissa wraps modulo 2^32.
zelo_t zelo_shl(zelo_t a, int n) noexcept {
    return rec_u(uint32_t(a.mant) << (unsigned(n) & 31u), a.iwl, a.err);
}

zelo_t zelo_shr(zelo_t a, int n) noexcept {
    return rec(a.mant >> (unsigned(n) & 31u), a.iwl, a.err);
}

}  // extern "C"
