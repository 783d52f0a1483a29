// Fractional part, floor, ceiling, modf and round, on the mantissa alone at the
// operand's word length. The unit 2^n (n = 31 - iwl fraction bits) is 2^31 at
// word length 0, so the arithmetic runs in uint32_t and wraps where it must.
#include "core/kernels.h"

using namespace zelo::detail;

namespace {

// floor(a) mantissa for a non-integer (f != 0).
ZELO_INLINE constexpr int32_t floor_mant(zelo_t a, int32_t f) {
    uint32_t ip = uint32_t(a.mant) - uint32_t(f);          // integer part toward zero
    if (a.mant >= 0) return int32_t(ip);
    return int32_t(ip - (uint32_t(1) << frac_bits(a.iwl)));   // >= -2^31
}

// ceil(a) mantissa for a non-integer (f != 0). A ceiling of 2^iwl would need the
// mantissa 2^31: it stops at the largest mantissa instead, one step below.
ZELO_INLINE constexpr int32_t ceil_mant(zelo_t a, int32_t f) {
    uint32_t ip = uint32_t(a.mant) - uint32_t(f);
    if (a.mant < 0) return int32_t(ip);
    uint64_t c = uint64_t(ip) + (uint64_t(1) << frac_bits(a.iwl));
    return c > uint64_t(kMantMax) ? kMantMax : int32_t(c);
}

}  // namespace

extern "C" {

zelo_t zelo_frac(zelo_t a) noexcept { return frac(a); }

zelo_t zelo_floor(zelo_t a) noexcept {
    int32_t f = frac_mant(a);
    return f == 0 ? a : rec(floor_mant(a, f), a.iwl, a.err);
}

zelo_t zelo_ceil(zelo_t a) noexcept {
    int32_t f = frac_mant(a);
    return f == 0 ? a : rec(ceil_mant(a, f), a.iwl, a.err);
}

zelo_t zelo_modf(zelo_t a, zelo_t *ipart) noexcept {
    int32_t f = frac_mant(a);
    if (ipart) *ipart = rec_u(uint32_t(a.mant) - uint32_t(f), a.iwl, a.err);
    return rec(f, a.iwl, a.err);
}

// Halves away from zero: the magnitude rounds up when bit n-1 of |f| is set.
zelo_t zelo_round(zelo_t a) noexcept {
    int32_t f = frac_mant(a);
    if (f == 0) return a;
    unsigned n = frac_bits(a.iwl);                       // >= 1 since f != 0
    bool half = ((mag(f) >> (n - 1u)) & 1u) != 0;
    // toward +inf. Written as a choice on the sign: g++ 12 at -O1 folds the
    // equivalent (a.mant >= 0) == half into the wrong branch for positive a.
    bool up = a.mant >= 0 ? half : !half;
    return rec(up ? ceil_mant(a, f) : floor_mant(a, f), a.iwl, a.err);
}

}  // extern "C"
