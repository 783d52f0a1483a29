// Integer primitives that know nothing of the record: leading-zero count,
// shifts defined for every distance, magnitudes, the 64/32 quotient, the
// integer square root. Everything here is inline and free of undefined behaviour.
#ifndef ZELO_CORE_PRIMITIVES_H
#define ZELO_CORE_PRIMITIVES_H

#include <stdint.h>

// The kernels are forced inline where speed is asked for, so that constant
// operands fold; a size-optimized build (-Os, firmware) lets the compiler choose.
#if defined(__OPTIMIZE_SIZE__)
#define ZELO_INLINE inline
#else
#define ZELO_INLINE inline __attribute__((always_inline))
#endif

namespace zelo::detail {

// Number of leading zero bits of x; x must not be 0.
ZELO_INLINE constexpr unsigned clz32(uint32_t x) { return unsigned(__builtin_clz(x)); }

// Arithmetic right shift for any distance: 31 or more leaves only the sign.
// (Right shift of a negative value is arithmetic since C++20.)
ZELO_INLINE constexpr int32_t sar(int32_t v, unsigned n) { return v >> (n < 31u ? n : 31u); }

// Logical right shift for any distance: 32 or more gives 0.
ZELO_INLINE constexpr uint32_t shr(uint32_t v, unsigned n) { return n < 32u ? v >> n : 0u; }

// |v| as an unsigned number; exact for -2^31 as well. Written with the sign
// mask rather than a comparison, so that no compiler turns it into a branch
// on the sign (mixed-sign operands would mispredict half the time).
ZELO_INLINE constexpr uint32_t mag(int32_t v) {
    uint32_t s = uint32_t(v >> 31);
    return (uint32_t(v) ^ s) - s;
}

// Two's-complement negation modulo 2^32: -(-2^31) is -2^31, without signed overflow.
ZELO_INLINE constexpr int32_t wrap_neg(int32_t v) { return int32_t(0u - uint32_t(v)); }

// v with the sign given by neg, modulo 2^32.
ZELO_INLINE constexpr int32_t apply_sign(uint32_t v, bool neg) {
    return int32_t(neg ? 0u - v : v);
}

// n / d by shift and subtract, one quotient bit per step, for a quotient known
// to fit in 32 bits (n >> 32 < d); d != 0. Needs no divide instruction at all.
ZELO_INLINE constexpr uint32_t udiv64_32_bitwise(uint64_t n, uint32_t d) {
    if ((n >> 32) == 0) return uint32_t(n) / d;
    uint64_t rem = n >> 32;                       // < d, as the quotient fits
    uint32_t lo = uint32_t(n), q = 0;
    for (int i = 0; i < 32; ++i) {
        rem = (rem << 1) | (lo >> 31);
        lo <<= 1;
        q <<= 1;
        if (rem >= d) { rem -= d; q |= 1u; }
    }
    return q;
}

// n / d as a long division in two 16-bit quotient digits, each estimated by
// one 32-bit divide, for a quotient known to fit in 32 bits (n >> 32 < d);
// d != 0. The divisor is first shifted so that its top bit is set; then each
// estimate is at most 2 too large, and the correction loops make it exact.
// Kept out of line: one shared copy is smaller than one per quotient and
// costs only a call next to two divides.
__attribute__((noinline)) inline constexpr uint32_t udiv64_32_digits(uint64_t n, uint32_t d) {
    uint32_t hi = uint32_t(n >> 32), lo = uint32_t(n);
    if (hi == 0) return lo / d;
    unsigned s = clz32(d);
    d <<= s;
    hi = s == 0 ? hi : (hi << s) | (lo >> (32u - s));   // n << s, top word: < d
    lo <<= s;
    uint32_t d1 = d >> 16, d0 = d & 0xffffu;             // divisor digits, d1 >= 2^15
    uint32_t n1 = lo >> 16, n0 = lo & 0xffffu;
    // q1 = (hi:n1) / d, the upper quotient digit
    uint32_t q1 = hi / d1, r = hi - q1 * d1;
    while (q1 > 0xffffu || q1 * d0 > ((r << 16) | n1)) {
        --q1;
        r += d1;
        if (r > 0xffffu) break;
    }
    uint32_t mid = ((hi << 16) | n1) - q1 * d;           // (hi:n1) - q1 * d < d, mod 2^32
    // q0 = (mid:n0) / d, the lower quotient digit
    uint32_t q0 = mid / d1;
    r = mid - q0 * d1;
    while (q0 > 0xffffu || q0 * d0 > ((r << 16) | n0)) {
        --q0;
        r += d1;
        if (r > 0xffffu) break;
    }
    return (q1 << 16) | q0;
}

// n / d for a quotient known to fit in 32 bits; d != 0.
// 32-bit ARM has no 64-bit divide instruction: the library's own long division
// keeps the compiler's 64-bit division helper out. Cores with a 32-bit hardware
// divide use it for two quotient digits; the others go bit by bit.
// ZELO_PORTABLE_DIVISION selects the bitwise path on any machine.
ZELO_INLINE constexpr uint32_t udiv64_32(uint64_t n, uint32_t d) {
#if defined(__arm__) && defined(__ARM_FEATURE_IDIV) && !defined(ZELO_PORTABLE_DIVISION)
    return udiv64_32_digits(n, d);
#elif defined(__arm__) || defined(ZELO_PORTABLE_DIVISION)
    return udiv64_32_bitwise(n, d);
#elif defined(__x86_64__) && defined(__GNUC__)
    // The quotient fits in 32 bits, so the 64/32 divide instruction applies;
    // n / d in C++ would be the slower 128/64 one.
    if (__builtin_is_constant_evaluated()) return uint32_t(n / d);
    uint32_t q, r;
    __asm__("divl %4" : "=a"(q), "=d"(r) : "a"(uint32_t(n)), "d"(uint32_t(n >> 32)), "rm"(d));
    return q;
#else
    return uint32_t(n / d);
#endif
}

// floor(sqrt(m)) for any 64-bit m, by Newton's iteration from above: from an
// estimate r >= floor(sqrt(m)) the iteration decreases strictly until it
// reaches the root and stops as soon as the next estimate does not decrease.
// For constant tables only (each step divides).
constexpr uint64_t isqrt64_slow(uint64_t m) {
    if (m < 2u) return m;
    uint64_t r = m / 2u + 1u;
    if (r > 0xffffffffu) r = 0xffffffffu;      // floor(sqrt(2^64 - 1)) < 2^32
    for (;;) {
        uint64_t next = (r + m / r) / 2u;
        if (next >= r) return r;
        r = next;
    }
}

// ceil(sqrt((i + 65) 2^24)) for i = 0 ... 191 (the last one, 2^16, taken as
// 2^16 - 1): no less than the root of any n in [2^30, 2^32) with
// n >> 24 = i + 64, and within 257 of it.
struct IsqrtSeeds {
    uint16_t v[192];
};
inline constexpr IsqrtSeeds isqrt_seeds = [] {
    IsqrtSeeds t{};
    for (unsigned i = 0; i < 192; ++i) {
        uint64_t m = uint64_t(i + 65u) << 24;
        uint64_t r = isqrt64_slow(m);
        r = r * r == m ? r : r + 1u;
        t.v[i] = uint16_t(r < 0xffffu ? r : 0xffffu);
    }
    return t;
}();

// floor(sqrt(a)). a is scaled by 4^j into n in [2^30, 2^32), whose root is
// seeded from its top 8 bits and refined by one Newton step from above; that
// lands within 2 above the root (the seed is within 257 of it, so the step is
// within 257^2 / 2^16 + 1), and two exact corrections reach it. The root of
// a is then the root of n shifted right by j, as floor(floor(x) / 2^j) =
// floor(x / 2^j).
ZELO_INLINE constexpr uint32_t isqrt32(uint32_t a) {
    if (a < 2u) return a;
    unsigned j = clz32(a) / 2u;
    uint32_t n = a << (2u * j);
    uint32_t r = isqrt_seeds.v[(n >> 24) - 64u];    // r >= floor(sqrt(n))
    r = (r + n / r) / 2u;                            // floor(sqrt(n)) <= r <= floor(sqrt(n)) + 2
    r -= uint64_t(r) * r > n;
    r -= uint64_t(r) * r > n;
    return r >> j;
}

}  // namespace zelo::detail

#endif
