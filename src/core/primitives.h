// Integer primitives that know nothing of the record: leading-zero count,
// shifts defined for every distance, magnitudes, the 64/32 quotient, the
// integer square root. Everything here is inline and free of undefined behaviour.
#ifndef ZELO_CORE_PRIMITIVES_H
#define ZELO_CORE_PRIMITIVES_H

#include <stdint.h>

#define ZELO_INLINE inline __attribute__((always_inline))

namespace zelo::detail {

// Number of leading zero bits of x; x must not be 0.
ZELO_INLINE constexpr unsigned clz32(uint32_t x) { return unsigned(__builtin_clz(x)); }

// Arithmetic right shift for any distance: 31 or more leaves only the sign.
// (Right shift of a negative value is arithmetic since C++20.)
ZELO_INLINE constexpr int32_t sar(int32_t v, unsigned n) { return v >> (n < 31u ? n : 31u); }

// Logical right shift for any distance: 32 or more gives 0.
ZELO_INLINE constexpr uint32_t shr(uint32_t v, unsigned n) { return n < 32u ? v >> n : 0u; }

// |v| as an unsigned number; exact for -2^31 as well.
ZELO_INLINE constexpr uint32_t mag(int32_t v) {
    return v < 0 ? 0u - uint32_t(v) : uint32_t(v);
}

// Two's-complement negation modulo 2^32: -(-2^31) is -2^31, without signed overflow.
ZELO_INLINE constexpr int32_t wrap_neg(int32_t v) { return int32_t(0u - uint32_t(v)); }

// v with the sign given by neg, modulo 2^32.
ZELO_INLINE constexpr int32_t apply_sign(uint32_t v, bool neg) {
    return int32_t(neg ? 0u - v : v);
}

// n / d for a quotient known to fit in 32 bits; d != 0.
// 32-bit ARM has no 64-bit divide instruction: a shift-subtract loop over the
// 32 quotient bits keeps the compiler's 64-bit division helper out of the library.
ZELO_INLINE constexpr uint32_t udiv64_32(uint64_t n, uint32_t d) {
#if defined(__arm__) || defined(ZELO_PORTABLE_DIVISION)
    if ((n >> 32) == 0) return uint32_t(n) / d;  // 32-bit hardware divide where present
    uint64_t rem = n >> 32;                       // < d, as the quotient fits
    uint32_t lo = uint32_t(n), q = 0;
    for (int i = 0; i < 32; ++i) {
        rem = (rem << 1) | (lo >> 31);
        lo <<= 1;
        q <<= 1;
        if (rem >= d) { rem -= d; q |= 1u; }
    }
    return q;
#else
    return uint32_t(n / d);
#endif
}

// floor(sqrt(a)) by Newton's iteration from an estimate r0 >= floor(sqrt(a)).
// From any such estimate the iteration decreases strictly until it reaches the
// root and stops as soon as the next estimate does not decrease, which also ends
// the 1-cycle between floor(sqrt(a)) and floor(sqrt(a)) + 1; so the result does
// not depend on the estimate. r0 is the first Newton step from 2^k >= sqrt(a),
// k = ceil(bits/2), where dividing by 2^k is a shift (AM-GM keeps it >= the root).
ZELO_INLINE constexpr uint32_t isqrt32(uint32_t a) {
    if (a < 2u) return a;
    unsigned k = (33u - clz32(a)) / 2u;           // 1 ... 16
    uint32_t r = ((a >> k) + (uint32_t(1) << k)) / 2u;
    for (;;) {
        uint32_t next = (r + a / r) / 2u;
        if (next >= r) return r;
        r = next;
    }
}

}  // namespace zelo::detail

#endif
