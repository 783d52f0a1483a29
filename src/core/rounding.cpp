// Fractional part, floor, ceiling, modf and round, on the mantissa alone at the
// operand's word length: the 31 - iwl fraction bits are cleared after adding
// what the rounding direction asks for, in uint32_t, which wraps where the unit
// (2^31 at word length 0) does not fit a signed mantissa.
#include "core/kernels.h"

using namespace zelo::detail;

namespace {

// (mant + add) with the fraction bits cleared, the floor of a shifted value in
// two's complement, modulo 2^32. A non-negative mantissa that carries into the
// sign bit (a ceiling of 2^iwl) stops at the largest mantissa instead, one step below.
ZELO_INLINE constexpr int32_t clear_frac(zelo_t a, uint32_t add, uint32_t mask) {
    uint32_t c = (uint32_t(a.mant) + add) & ~mask;
    bool carried = int32_t(c & ~uint32_t(a.mant)) < 0;   // a >= 0, result bit 31 set
    return carried ? kMantMax : int32_t(c);
}

}  // namespace

extern "C" {

zelo_t zelo_frac(zelo_t a) noexcept { return with_mant(a, uint32_t(frac_mant(a))); }

// Clearing the fraction bits of a two's-complement mantissa rounds toward -inf.
zelo_t zelo_floor(zelo_t a) noexcept { return with_mant(a, uint32_t(a.mant) & ~frac_mask(a.iwl)); }

zelo_t zelo_ceil(zelo_t a) noexcept {
    uint32_t mask = frac_mask(a.iwl);
    return with_mant(a, uint32_t(clear_frac(a, mask, mask)));
}

zelo_t zelo_modf(zelo_t a, zelo_t *ipart) noexcept {
    int32_t f = frac_mant(a);
    if (ipart) *ipart = with_mant(a, uint32_t(a.mant) - uint32_t(f));
    return with_mant(a, uint32_t(f));
}

// Halves away from zero: floor(a + 1/2) for a >= 0, ceil(a - 1/2) for a < 0,
// the latter as floor(a + 1/2 - one step).
zelo_t zelo_round(zelo_t a) noexcept {
    uint32_t mask = frac_mask(a.iwl);
    uint32_t add = (mask + uint32_t(a.mant >= 0)) >> 1;   // half a unit, less one step below 0
    return with_mant(a, uint32_t(clear_frac(a, add, mask)));
}

}  // extern "C"
