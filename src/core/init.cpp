// Construction from raw fields, integers and doubles; conversion back;
// normalization in place. The double conversions work on the IEEE-754 bit
// pattern with integer shifts, so they ignore the caller's rounding mode. The
// bit pattern is read with the compiler builtin: an unoptimized build would emit
// std::bit_cast out of line, with default visibility, and export it.
#include "core/kernels.h"

#include <climits>

using namespace zelo::detail;

namespace {

// floor(a) as a 64-bit integer, saturated to [lo, hi]. For word lengths above
// 31 (raw records only) the value is mant * 2^(iwl - 31), clamped.
constexpr int64_t floor_clamped(zelo_t a, int64_t lo, int64_t hi) {
    if (a.iwl <= 31) return a.mant >> (31u - a.iwl);
    if (a.mant == 0) return 0;
    unsigned up = a.iwl - 31u;
    bool negative = a.mant < 0;
    uint64_t m = mag(a.mant);
    uint64_t limit = negative ? 0u - uint64_t(lo) : uint64_t(hi);   // |lo| or hi, unsigned
    if (up >= 64u || m > (limit >> up)) return negative ? lo : hi;
    uint64_t u = m << up;                                        // exact, <= limit
    return negative ? int64_t(0u - u) : int64_t(u);
}

}  // namespace

extern "C" {

int zelo_init(zelo_t *z) noexcept {
    if (!z) return 1;
    *z = rec(0, 17);
    return 0;
}

int zelo_init_i(zelo_t *z, int x) noexcept {
    if (!z) return 1;
    *z = from_int(x);
    return 0;
}

int zelo_init_l(zelo_t *z, long x) noexcept {
    if (!z) return 1;
    // every magnitude above 2^30 saturates, whatever the width of long
    *z = x > (1L << 30) ? saturate(false, kOverflow)
       : x < -(1L << 30) ? saturate(true, kOverflow)
       : from_int(int64_t(x));
    return 0;
}

int zelo_init_mask(zelo_t *z, int32_t mant, uint16_t iwl) noexcept {
    if (!z) return 1;
    *z = rec(mant, iwl);
    return 0;
}

int zelo_init_d(zelo_t *z, double x) noexcept {
    if (!z) return 1;
    uint64_t bits = __builtin_bit_cast(uint64_t, x);
    bool neg = (bits >> 63) != 0;
    unsigned e = unsigned(bits >> 52) & 0x7ffu;
    uint64_t frac = bits & ((uint64_t(1) << 52) - 1u);
    if (e == 0x7ffu) {                      // infinities; NaN goes to zelo_min
        *z = saturate(neg || frac != 0, kOverflow);
        return 0;
    }
    if (e < 1023u - 31u) {                  // |x| < 2^-31 (zero and subnormals too)
        *z = rec(0, 1);
        return 0;
    }
    int ex = int(e) - 1023;                 // 2^ex <= |x| < 2^(ex+1)
    if (ex > 30 || (ex == 30 && frac != 0)) {
        *z = saturate(neg, kOverflow);
        return 0;
    }
    // smallest i >= 1 with |x| <= 2^(i-1)
    int i = frac == 0 ? ex + 1 : ex + 2;
    if (i < 1) i = 1;
    // |x| * 2^(31 - i) = sig * 2^(ex - 52 + 31 - i), truncated; the exponent is <= -22
    uint64_t sig = frac | (uint64_t(1) << 52);
    unsigned down = unsigned(52 - ex - 31 + i);
    uint32_t m = down < 64u ? uint32_t(sig >> down) : 0u;
    *z = rec(apply_sign(m, neg), unsigned(i));
    return 0;
}

int zelo_toi(zelo_t a) noexcept { return int(floor_clamped(a, INT_MIN, INT_MAX)); }

long zelo_tol(zelo_t a) noexcept { return long(floor_clamped(a, LONG_MIN, LONG_MAX)); }

double zelo_tod(zelo_t a) noexcept {
    // mant * 2^(iwl - 31); every such product with iwl <= 31 is exact.
    int k = int(a.iwl) - 31;
    if (a.mant == 0) return 0.0;
    int top = int(32u - clz32(mag(a.mant)));   // |mant| < 2^top
    if (k + top > 1024)                        // beyond double range: raw records only
        return a.mant < 0 ? -__builtin_inf() : __builtin_inf();
    double scale = __builtin_bit_cast(double, uint64_t(k + 1023) << 52);
    return double(a.mant) * scale;
}

// Cores that do not speculate take the branch around the leading-zero count
// (in software on ARMv6-M) where nothing can move: word lengths 0 and 1.
zelo_t *zelo_min_iwl(zelo_t *z) noexcept {
    if (!z) return z;
    if (!target::speculates && z->iwl <= 1u) return z;
    *z = normalize(*z);
    return z;
}

}  // extern "C"
