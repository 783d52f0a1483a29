// Integer primitives that know nothing of the record: leading-zero count,
// shifts defined for every distance, magnitudes, 32 x 32 -> 64 products, the
// 64/32 quotient, the integer square root, each with a path for cores without
// the instruction (ARMv6-M), chosen by the named booleans of core/target.h;
// and the select pick() for choices on data. Everything here is inline and
// free of undefined behaviour.
#ifndef ZELO_CORE_PRIMITIVES_H
#define ZELO_CORE_PRIMITIVES_H

#include "core/target.h"

#include <stdint.h>

#include <type_traits>

// The kernels are forced inline where speed is asked for, so that constant
// operands fold; a size-optimized build (-Os, firmware) lets the compiler choose
// for all but the record kernels below.
#if defined(__OPTIMIZE_SIZE__)
#define ZELO_INLINE inline
#else
#define ZELO_INLINE inline __attribute__((always_inline))
#endif
// Forced inline in every build: the record kernels that take constant operands
// most of the time (the comparisons, sums, products, quotients and the
// normalization), which fold to a few instructions there. Out of line, a
// size-optimized build for 32-bit ARM also passes every record through memory:
// inline they make the firmware both smaller and faster.
#define ZELO_ALWAYS_INLINE inline __attribute__((always_inline))

namespace zelo::detail {

// Number of leading zero bits of x for cores without a CLZ instruction
// (ARMv6-M), where the builtin is a library call: three halvings of the
// window, each a shift and a test for zero, then the count of the last nibble
// v = 1 ... 15 read from a constant with 2 bits per entry (3, 2, 2, then 1 for
// 4 ... 7, 0 above). Always inline: shorter than the call and its register
// saves, and smaller once linked. x must not be 0.
inline __attribute__((always_inline)) constexpr unsigned clz32_soft(uint32_t x) {
    unsigned n = 28;
    if (x >> 16) { x >>= 16; n -= 16; }
    if (x >> 8) { x >>= 8; n -= 8; }
    if (x >> 4) { x >>= 4; n -= 4; }
    return n + ((0x55acu >> (x * 2u)) & 3u);
}

// Number of leading zero bits of x; x must not be 0.
inline __attribute__((always_inline)) constexpr unsigned clz32(uint32_t x) {
    if constexpr (target::has_clz) return unsigned(__builtin_clz(x));
    else return clz32_soft(x);
}

// The Thumb-1 (ARMv6-M) block of both products below, one block of 18
// instructions in five low registers, which the compiler neither spreads among
// other work nor keeps in stack slots: the halves of a and b (SHIFT: lsrs for
// unsigned upper halves, asrs for signed ones), the four 16 x 16 products, and
// the two middle ones entering shifted by 16, each with an add and an add with
// carry. a and b end as the upper and al as the lower word.
#define ZELO_THUMB1_PRODUCT(SHIFT, a, b, al)                                                  \
    do {                                                                                      \
        uint32_t bl_, t_;                                                                     \
        asm(".syntax unified\n\t"                                                              \
            "uxth %[al], %[a]\n\t" SHIFT " %[a], %[a], #16\n\t"   /* a0, a1 */                 \
            "uxth %[bl], %[b]\n\t" SHIFT " %[b], %[b], #16\n\t"   /* b0, b1 */                 \
            "movs %[t], %[a]\n\tmuls %[t], %[bl], %[t]\n\t"      /* t = a1 b0 */              \
            "muls %[a], %[b], %[a]\n\tmuls %[b], %[al], %[b]\n\t" /* a1 b1, a0 b1 */           \
            "muls %[al], %[bl], %[al]\n\t"                         /* a0 b0 */                  \
            "lsls %[bl], %[t], #16\n\t" SHIFT " %[t], %[t], #16\n\t"                           \
            "adds %[al], %[al], %[bl]\n\tadcs %[a], %[a], %[t]\n\t"                             \
            "lsls %[bl], %[b], #16\n\t" SHIFT " %[b], %[b], #16\n\t"                           \
            "adds %[al], %[al], %[bl]\n\tadcs %[a], %[a], %[b]"                                  \
            : [al] "=&l"(al), [bl] "=&l"(bl_), [t] "=&l"(t_), [a] "+l"(a), [b] "+l"(b)          \
            :                                                                                 \
            : "cc");                                                                          \
    } while (0)

// The full 64-bit product of two 32-bit words from four 16 x 16 -> 32 products,
// for cores whose only multiply keeps the low 32 bits (ARMv6-M MULS), where a
// 64-bit product would call the general 64 x 64 library multiply. Always
// inline: out of line it costs nearly as much as that call.
inline __attribute__((always_inline)) constexpr uint64_t umul32x32_64_soft(uint32_t a, uint32_t b) {
#if defined(__thumb__) && !defined(__thumb2__)
    if (!std::is_constant_evaluated()) {
        uint32_t al;
        ZELO_THUMB1_PRODUCT("lsrs", a, b, al);
        return (uint64_t(a) << 32) | al;
    }
#endif
    uint32_t a0 = a & 0xffffu, a1 = a >> 16, b0 = b & 0xffffu, b1 = b >> 16;
    uint32_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    uint32_t mid = (p00 >> 16) + (p01 & 0xffffu) + (p10 & 0xffffu);   // < 3 * 2^16
    uint32_t hi = p11 + (p01 >> 16) + (p10 >> 16) + (mid >> 16);
    uint32_t lo = (mid << 16) | (p00 & 0xffffu);
    return (uint64_t(hi) << 32) | lo;
}

// The signed product from signed upper and unsigned lower halves (a = ah 2^16
// + al): the four partial products each fit 32 bits, and the two middle ones
// enter shifted by 16.
inline __attribute__((always_inline)) constexpr uint64_t smul32x32_64_halves(int32_t a, int32_t b) {
#if defined(__thumb__) && !defined(__thumb2__)
    if (!std::is_constant_evaluated()) {
        uint32_t al;
        ZELO_THUMB1_PRODUCT("asrs", a, b, al);
        return (uint64_t(uint32_t(a)) << 32) | al;
    }
#endif
    int32_t ah = a >> 16, bh = b >> 16;
    uint32_t al = uint32_t(a) & 0xffffu, bl = uint32_t(b) & 0xffffu;
    int32_t m1 = ah * int32_t(bl), m2 = int32_t(al) * bh;
    uint64_t r = (uint64_t(uint32_t(ah * bh)) << 32) | (al * bl);
    r += (uint64_t(uint32_t(m1 >> 16)) << 32) | (uint32_t(m1) << 16);
    r += (uint64_t(uint32_t(m2 >> 16)) << 32) | (uint32_t(m2) << 16);
    return r;
}
#undef ZELO_THUMB1_PRODUCT

// Products of two 32-bit words, exact in 64 bits.
inline __attribute__((always_inline)) constexpr uint64_t umul64(uint32_t a, uint32_t b) {
    if constexpr (target::has_mul64) return uint64_t(a) * b;
    else return umul32x32_64_soft(a, b);
}
inline __attribute__((always_inline)) constexpr int64_t smul64(int32_t a, int32_t b) {
    if constexpr (target::has_mul64) return int64_t(a) * b;
    else return int64_t(smul32x32_64_halves(a, b));
}

// The low 32 bits of v >> k (toward -inf) for k < 64. Without 64-bit shifts
// by a variable count (ARMv6-M), on v's two words: there the 64-bit shift
// would be a library call.
ZELO_ALWAYS_INLINE constexpr int32_t sar64_low(int64_t v, unsigned k) {
    if constexpr (target::has_shift64) {
        return int32_t(v >> k);
    } else {
        uint32_t lo = uint32_t(uint64_t(v)), hi = uint32_t(uint64_t(v) >> 32);
        if (k >= 32u) return int32_t(hi) >> (k - 32u);
        return int32_t((lo >> k) | ((hi << 1) << (31u - k)));   // k = 0: the second term is 0
    }
}

// The record product's shifted product beside what it lost: p = ((a >> ib)
// (b >> ia)) >> (31 - s), s = ia + ib <= 31, a value in [-2^31, 2^31], as
// its low word m and whether it is +2^31 (top), the one value m does not
// tell; and loss = a b - p 2^31 exactly, what the two pre-shifts and the final
// shift cost it (|loss| <= 2^62 + 2^31). Without a 64-bit product, both
// products are four MULS each.
struct ShiftedProduct {
    int32_t m;
    bool top;
    int64_t loss;
};
ZELO_ALWAYS_INLINE constexpr ShiftedProduct mul_sar_loss(int32_t a, int32_t b, unsigned ia, unsigned ib) {
    if constexpr (!target::has_mul64) {
        // The pre-shifted factors first, then a b (the word lengths and the
        // factors are then dead), then the pre-shifted product x y = hi:lo and
        // p's low word m, shifted across the two words as in sar64_low.
        int32_t x = a >> ib, y = b >> ia;
        uint64_t ab = smul32x32_64_halves(a, b);
        uint64_t xy = smul32x32_64_halves(x, y);
        uint32_t lo = uint32_t(xy), hi = uint32_t(xy >> 32);
        unsigned s = ia + ib;
        uint32_t m = (lo >> (31u - s)) | ((hi << 1) << s);
        // p 2^31 in two words, the upper one with the sign of x y: 2^30 for +2^31
        uint32_t phi = (m >> 1) | (hi & 0x80000000u);
        return {int32_t(m), int32_t(phi) >= 0x40000000, int64_t(ab - ((uint64_t(phi) << 32) | (m << 31)))};
    }
    // q = (a >> ib) (b >> ia) 2^s = p 2^31 plus the 31 - s bits the final shift
    // drops (|q| <= 2^62): p is q >> 31, and p 2^31 is q without its low 31 bits.
    // 64-bit cores pre-shift the sign-extended factors the products take anyway.
    int64_t pre = 0;
    if constexpr (sizeof(void *) == 8)
        pre = (int64_t(a) >> ib) * (int64_t(b) >> ia);
    else
        pre = smul64(a >> ib, b >> ia);
    uint64_t q = uint64_t(pre) << (ia + ib);
    int64_t p = int64_t(q) >> 31;
    return {int32_t(p), p > 0x7fffffff, int64_t(uint64_t(smul64(a, b)) - (q & ~uint64_t(0x7fffffffu)))};
}

// v >> n for n < 32. On ARMv6-M in two words: a 64-bit shift by a variable
// count is a library call there, and a constant v folds to two word shifts.
ZELO_INLINE constexpr uint64_t shr64(uint64_t v, unsigned n) {
    if constexpr (target::has_shift64) return v >> n;
    uint32_t hi = uint32_t(v >> 32), lo = uint32_t(v);
    return (uint64_t(hi >> n) << 32) | (lo >> n) | ((hi << 1) << (31u - n));
}

// v << n for n < 32 (bits above 64 dropped). On ARMv6-M in two words, as shr64.
ZELO_INLINE constexpr uint64_t shl64(uint64_t v, unsigned n) {
    if constexpr (target::has_shift64) return v << n;
    uint32_t hi = uint32_t(v >> 32), lo = uint32_t(v);
    return (uint64_t((hi << n) | ((lo >> 1) >> (31u - n))) << 32) | (lo << n);
}

// |v| > lim for 0 < lim <= 2^62: one add and one unsigned comparison. On
// ARMv6-M a lim that is a multiple of 2^32 (all but the smallest) takes the
// upper words alone: v > lim when vh + (vl != 0) > lh, v < -lim when vh < -lh.
ZELO_ALWAYS_INLINE constexpr bool exceeds(int64_t v, uint64_t lim) {
    if constexpr (!target::has_shift64) {
        uint32_t lh = uint32_t(lim >> 32);
        if (uint32_t(lim) == 0u) {
            uint32_t vh = uint32_t(uint64_t(v) >> 32);
            return vh + lh > 2u * lh - (uint32_t(v) != 0u);
        }
    }
    return uint64_t(v) + lim > 2u * lim;
}

// Arithmetic right shift for any distance: 31 or more leaves only the sign.
// (Right shift of a negative value is arithmetic since C++20.)
ZELO_INLINE constexpr int32_t sar(int32_t v, unsigned n) { return v >> (n < 31u ? n : 31u); }

// Logical right shift for any distance: 32 or more gives 0.
ZELO_INLINE constexpr uint32_t shr(uint32_t v, unsigned n) { return n < 32u ? v >> n : 0u; }

// The low 31 - n bits set, 2^(31 - n) - 1, for any n (none from 31 on). Cores
// that speculate cap the shift with a select (n is data, which a branch would
// mispredict); the others take the cheaper branch.
// (n's own unsigned type: widening a 16-bit field first costs an instruction.)
template <class N>
ZELO_INLINE constexpr uint32_t low_mask31(N n) {
    static_assert(std::is_unsigned_v<N>);
    if constexpr (target::speculates) return 0x7fffffffu >> (n < N(31) ? n : N(31));
    else return shr(0x7fffffffu, unsigned(n));
}

// |v| as an unsigned number; exact for -2^31 as well. Written with the sign
// mask rather than a comparison, so that no compiler turns it into a branch
// on the sign (mixed-sign operands would mispredict half the time).
ZELO_INLINE constexpr uint32_t mag(int32_t v) {
#if defined(__x86_64__) || defined(__i386__)
    // -v, or v where -v is negative: a negation and a conditional move
    if (!std::is_constant_evaluated() && !__builtin_constant_p(v)) {
        uint32_t r;
        asm("mov %1, %0\n\tneg %0\n\tcmovs %1, %0" : "=&r"(r) : "r"(v) : "cc");
        return r;
    }
#endif
    uint32_t s = uint32_t(v >> 31);
    return (uint32_t(v) ^ s) - s;
}

// Two's-complement negation modulo 2^32: -(-2^31) is -2^31, without signed overflow.
ZELO_INLINE constexpr int32_t wrap_neg(int32_t v) { return int32_t(0u - uint32_t(v)); }

// v with the sign given by neg, modulo 2^32.
ZELO_INLINE constexpr int32_t apply_sign(uint32_t v, bool neg) {
    return int32_t(neg ? 0u - v : v);
}

// a where c holds, else b: for choices on data that does not predict (which
// octant, which kernel). On x86 one conditional move, never a jump (a compiler
// may turn a plain ?: into one, which such data mispredicts); elsewhere a plain
// ?:, which the compiler makes a conditional select or, on cores without a
// branch predictor to miss (Cortex-M), a short branch.
template <class T>
ZELO_INLINE constexpr T pick(bool c, T a, T b) {
    static_assert(std::is_unsigned_v<T> && sizeof(T) >= 4);
#if defined(__x86_64__) || defined(__i386__)
    if (!std::is_constant_evaluated() && !__builtin_constant_p(c) && (sizeof(T) == 4 || sizeof(void *) == 8)) {
        asm("test %1, %1\n\tcmovne %2, %0" : "+r"(b) : "r"(unsigned(c)), "r"(a) : "cc");
        return b;
    }
#endif
    return c ? a : b;
}

// min(a, b) where which one it is does not predict: on cores that speculate
// the condition marked as a coin toss, which keeps the compiler's conditional
// move where its cost model would otherwise branch (pick() costs a test more).
ZELO_ALWAYS_INLINE constexpr unsigned min_unpredictable(unsigned a, unsigned b) {
    if constexpr (target::speculates) return __builtin_expect_with_probability(a < b, 1, 0.5) ? a : b;
    else return a < b ? a : b;
}

// n / d by shift and subtract, one quotient bit per step, for a quotient known
// to fit in 32 bits (n >> 32 < d); d != 0. Needs no divide instruction at all;
// the simplest of the paths, kept as the division test's second reference.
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

// The first reciprocal of the divisor's upper half D = 2^15 + 1 ... 2^16:
// entry i is 2^31 / D rounded down for the largest D with D >> 9 = 64 + i, so
// at most 1/65 below 2^31 / D for every D of that bucket (entry 64: D = 2^16).
struct RecipSeed {
    uint16_t v[65];
    constexpr RecipSeed() : v() {
        for (uint32_t i = 0; i < 65; ++i) v[i] = uint16_t(0x80000000u / ((i + 65u) * 512u));
    }
};
inline constexpr RecipSeed kRecipSeed{};

// One 16-bit quotient digit: floor(x / d) for x = xh * 2^32 + xl < d * 2^16
// (d normalized, top bit set), with y <= 2^31 / (d1 + 1), d1 = d >> 16. The
// estimate from xh and y is never too large (every step of it rounds down a
// quantity at most x / d) and a few units short at most; the remainder, below
// 8 d and so at most 3 bits above one word, then brings it up to the exact
// digit, and is left in r. All in 32-bit words: ARMv6-M has only eight low
// registers, and 64-bit temporaries would spill.
inline __attribute__((always_inline)) constexpr uint32_t udiv_digit(uint32_t xh, uint32_t xl,
                                                                    uint32_t d, uint32_t y,
                                                                    uint32_t &r) {
    uint32_t q = (xh * y) >> 15;                                  // xh < 2^16
    uint32_t t0 = q * (d & 0xffffu), t1 = q * (d >> 16);          // q * d = t0 + t1 * 2^16
    // the carry and the borrow as the overflow of a word sum and difference,
    // which Thumb-1 compilers make an add and a subtraction with carry
    uint32_t plo = 0, rlo = 0;
    bool c = __builtin_add_overflow(t0, t1 << 16, &plo);
    uint32_t phi = (t1 >> 16) + c;
    bool b = __builtin_sub_overflow(xl, plo, &rlo);
    uint32_t rhi = xh - phi - b;
    while (rhi != 0 || rlo >= d) {
        rhi -= rlo < d ? 1u : 0u;
        rlo -= d;
        ++q;
    }
    r = rlo;
    return q;
}

#if defined(__thumb__) && !defined(__thumb2__)
// The quotient below in Thumb-1 (ARMv6-M): the same seed, Newton steps and
// digit estimates in seven low registers and ip, where the compiler's code
// keeps the reciprocal and the divisor's halves in stack slots. What differs:
// - the shift s: the divisor is most often a record's mantissa, whose top bit
//   is bit 30: one LSLS #1 puts bit 31 in C and bit 30 in N, so that s = 0 and
//   s = 1 (n << 1 as an add and an add with carry) cost a branch each, s = 2
//   one test more; smaller divisors take a binary search that shifts d as it
//   goes;
// - each digit's remainder is taken for the estimate plus 1 (at most 1 too
//   large, as the estimate is never too large): a negative remainder goes
//   straight to the step back that ends the correction loop, which otherwise
//   starts one step further on;
// - the remainder's upper word from the two halves of q * d, its lower word
//   from one more product.
// r7 is left alone: it is the frame pointer of unoptimized builds.
inline __attribute__((always_inline)) uint32_t udiv64_32_recip_thumb1(uint64_t n, uint32_t d) {
    uint32_t lo = uint32_t(n), hi = uint32_t(n >> 32);
    // the seed table less its 64 unused buckets D >> 9 < 64, as LDRH's base
    uint32_t t = uint32_t(reinterpret_cast<uintptr_t>(kRecipSeed.v)) - 128u;
    uint32_t a, b, c;
    asm(".syntax unified\n\t"
        "lsls  %[a], %[d], #1\n\t"
        "bcs   1f\n\t"                        // s = 0
        "bmi   2f\n\t"                        // s = 1
        "lsls  %[a], %[d], #2\n\t"
        "bmi   5f\n\t"                        // s = 2
        // d < 2^29: s = 3, then 16, 8, 4, 2 and 1 more where the top bits are clear
        "movs  %[a], #3\n\t"
        "lsls  %[d], %[d], #3\n\t"
        "lsrs  %[b], %[d], #16\n\t"
        "bne   3f\n\t"
        "lsls  %[d], %[d], #16\n\t"
        "adds  %[a], #16\n"
        "3:\n\t"
        "lsrs  %[b], %[d], #24\n\t"
        "bne   3f\n\t"
        "lsls  %[d], %[d], #8\n\t"
        "adds  %[a], #8\n"
        "3:\n\t"
        "lsrs  %[b], %[d], #28\n\t"
        "bne   3f\n\t"
        "lsls  %[d], %[d], #4\n\t"
        "adds  %[a], #4\n"
        "3:\n\t"
        "lsrs  %[b], %[d], #30\n\t"
        "bne   3f\n\t"
        "lsls  %[d], %[d], #2\n\t"
        "adds  %[a], #2\n"
        "3:\n\t"
        "mvns  %[b], %[d]\n\t"
        "lsrs  %[b], %[b], #31\n\t"
        "lsls  %[d], %[b]\n\t"
        "adds  %[a], %[a], %[b]\n\t"
        // (hi:lo) <<= s, s >= 3
        "movs  %[b], #32\n\t"
        "subs  %[b], %[b], %[a]\n\t"
        "movs  %[c], %[lo]\n\t"
        "lsrs  %[c], %[b]\n\t"
        "lsls  %[hi], %[a]\n\t"
        "orrs  %[hi], %[c]\n\t"
        "lsls  %[lo], %[a]\n\t"
        "b     1f\n"
        "5:\n\t"
        "movs  %[d], %[a]\n\t"
        "lsrs  %[c], %[lo], #30\n\t"
        "lsls  %[hi], %[hi], #2\n\t"
        "orrs  %[hi], %[c]\n\t"
        "lsls  %[lo], %[lo], #2\n\t"
        "b     1f\n"
        "2:\n\t"
        "movs  %[d], %[a]\n\t"
        "adds  %[lo], %[lo], %[lo]\n\t"
        "adcs  %[hi], %[hi]\n"
        "1:\n\t"
        // y = seed[dd >> 9] for dd = (d >> 16) + 1, then the C++ form's two
        // Newton steps y += y e / 2^31, e = 2^31 - dd y >= 0: from c = 2 dd,
        // -(c y) mod 2^32 = 2 e (also for e = 0), so 2 e >> 16 = e >> 15
        "lsrs  %[c], %[d], #16\n\t"
        "adds  %[c], #1\n\t"
        "lsls  %[c], %[c], #1\n\t"
        "lsrs  %[a], %[c], #10\n\t"
        "lsls  %[a], %[a], #1\n\t"
        "ldrh  %[a], [%[t], %[a]]\n\t"
        "movs  %[t], %[c]\n\t"
        "muls  %[t], %[a], %[t]\n\t"
        "negs  %[t], %[t]\n\t"
        "lsrs  %[t], %[t], #16\n\t"
        "muls  %[t], %[a], %[t]\n\t"
        "lsrs  %[t], %[t], #16\n\t"
        "adds  %[a], %[a], %[t]\n\t"
        "muls  %[c], %[a], %[c]\n\t"
        "negs  %[c], %[c]\n\t"
        "lsrs  %[c], %[c], #16\n\t"
        "muls  %[c], %[a], %[c]\n\t"
        "lsrs  %[c], %[c], #16\n\t"
        "adds  %[a], %[a], %[c]\n\t"
        "mov   ip, %[a]\n\t"
        // upper digit c of x = (b:hi) = (hi:lo) >> 16
        "lsrs  %[b], %[hi], #16\n\t"
        "lsrs  %[c], %[lo], #16\n\t"
        "lsls  %[hi], %[hi], #16\n\t"
        "orrs  %[hi], %[c]\n\t"
        "muls  %[a], %[b], %[a]\n\t"
        "lsrs  %[c], %[a], #15\n\t"
        "adds  %[c], #1\n\t"                  // the estimate plus 1
        "lsrs  %[t], %[d], #16\n\t"
        "muls  %[t], %[c], %[t]\n\t"
        "uxth  %[a], %[d]\n\t"
        "muls  %[a], %[c], %[a]\n\t"
        "lsrs  %[a], %[a], #16\n\t"
        "adds  %[t], %[t], %[a]\n\t"
        "lsrs  %[t], %[t], #16\n\t"           // upper word of q d
        "movs  %[a], %[d]\n\t"
        "muls  %[a], %[c], %[a]\n\t"
        "subs  %[hi], %[hi], %[a]\n\t"
        "sbcs  %[b], %[t]\n\t"                // (b:hi) = x - q d, from -d to 7 d
        "bmi   4f\n\t"
        "movs  %[a], #0\n"
        "3:\n\t"
        "adds  %[c], #1\n\t"
        "subs  %[hi], %[hi], %[d]\n\t"
        "sbcs  %[b], %[a]\n\t"
        "bcs   3b\n"
        "4:\n\t"
        "subs  %[c], #1\n\t"
        "adds  %[hi], %[hi], %[d]\n\t"        // the remainder, below d
        // lower digit a of x = (b:hi) = (remainder:lo & 0xffff)
        "lsrs  %[b], %[hi], #16\n\t"
        "uxth  %[lo], %[lo]\n\t"
        "lsls  %[hi], %[hi], #16\n\t"
        "orrs  %[hi], %[lo]\n\t"
        "mov   %[a], ip\n\t"
        "muls  %[a], %[b], %[a]\n\t"
        "lsrs  %[a], %[a], #15\n\t"
        "adds  %[a], #1\n\t"
        "lsrs  %[t], %[d], #16\n\t"
        "muls  %[t], %[a], %[t]\n\t"
        "uxth  %[lo], %[d]\n\t"
        "muls  %[lo], %[a], %[lo]\n\t"
        "lsrs  %[lo], %[lo], #16\n\t"
        "adds  %[t], %[t], %[lo]\n\t"
        "lsrs  %[t], %[t], #16\n\t"
        "movs  %[lo], %[d]\n\t"
        "muls  %[lo], %[a], %[lo]\n\t"
        "subs  %[hi], %[hi], %[lo]\n\t"
        "sbcs  %[b], %[t]\n\t"
        "bmi   4f\n\t"
        "movs  %[lo], #0\n"
        "3:\n\t"
        "adds  %[a], #1\n\t"
        "subs  %[hi], %[hi], %[d]\n\t"
        "sbcs  %[b], %[lo]\n\t"
        "bcs   3b\n"
        "4:\n\t"
        "subs  %[a], #1\n\t"
        "lsls  %[lo], %[c], #16\n\t"
        "orrs  %[lo], %[a]"
        : [lo] "+l"(lo), [hi] "+l"(hi), [d] "+l"(d), [t] "+l"(t), [a] "=&l"(a), [b] "=&l"(b),
          [c] "=&l"(c)
        :
        : "ip", "cc");
    return lo;
}
#endif

// n / d for a quotient known to fit in 32 bits (n >> 32 < d); d != 0, with no
// divide instruction: a long division in two 16-bit quotient digits, each
// estimated from a reciprocal of the divisor's upper half (a seed from a small
// table, refined by two Newton steps in 16 x 16 products) and made exact by its
// remainder. Every product fits in 32 bits, so none needs a library call.
// Kept out of line, like the digit division below. On Thumb-1 the same steps
// run as the assembly above; this form stays the reference, for constant
// evaluation and for builds that take Cortex-M0's choices on other machines.
__attribute__((noinline)) inline constexpr uint32_t udiv64_32_recip(uint64_t n, uint32_t d) {
#if defined(__thumb__) && !defined(__thumb2__)
    if (!std::is_constant_evaluated()) return udiv64_32_recip_thumb1(n, d);
#endif
    unsigned s = clz32(d);
    uint32_t hi = uint32_t(n >> 32), lo = uint32_t(n);
    d <<= s;                                       // n << s in two words (a variable
    hi = s == 0 ? hi : (hi << s) | (lo >> (32u - s));   // 64-bit shift is a library call
    lo <<= s;                                      // on ARMv6-M): hi < d still
    uint32_t dd = (d >> 16) + 1u;                  // 2^15 < dd <= 2^16
    uint32_t y = kRecipSeed.v[(dd >> 9) - 64u];    // y <= 2^31 / dd
    for (int i = 0; i < 2; ++i) {                  // y += y * (1 - dd y / 2^31): stays below
        uint32_t e = 0x80000000u - dd * y;
        y += (y * (e >> 15)) >> 16;
    }
    uint32_t r = 0;
    uint32_t q1 = udiv_digit(hi >> 16, (hi << 16) | (lo >> 16), d, y, r);
    uint32_t q0 = udiv_digit(r >> 16, (r << 16) | (lo & 0xffffu), d, y, r);
    return (q1 << 16) | q0;
}

// n / d for a quotient known to fit in 32 bits; d != 0.
// Without a 64-bit divide (32-bit ARM), the library's own long division keeps
// the compiler's 64-bit division helper out: cores with a 32-bit divide use it
// for two quotient digits, the others estimate the digits from a reciprocal.
ZELO_INLINE constexpr uint32_t udiv64_32(uint64_t n, uint32_t d) {
    if constexpr (!target::has_divide64) {
        if constexpr (target::has_divide) return udiv64_32_digits(n, d);
        else return udiv64_32_recip(n, d);
    }
#if defined(__x86_64__) && defined(__GNUC__)
    // The quotient fits in 32 bits, so the 64/32 divide instruction applies;
    // n / d in C++ would be the slower 128/64 one.
    if (!__builtin_is_constant_evaluated()) {
        uint32_t q, r;
        __asm__("divl %4" : "=a"(q), "=d"(r) : "a"(uint32_t(n)), "d"(uint32_t(n >> 32)), "rm"(d));
        return q;
    }
#endif
    return uint32_t(n / d);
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

// floor(sqrt(a)) with one divide. a is scaled by 4^j into n in [2^30, 2^32),
// whose root is seeded from its top 8 bits and refined by one Newton step from
// above; that lands within 2 above the root (the seed is within 257 of it, so
// the step is within 257^2 / 2^16 + 1), and two exact corrections reach it.
// The root of a is then the root of n shifted right by j, as
// floor(floor(x) / 2^j) = floor(x / 2^j).
ZELO_INLINE constexpr uint32_t isqrt32_seeded(uint32_t a) {
    if (a < 2u) return a;
    unsigned j = clz32(a) / 2u;
    uint32_t n = a << (2u * j);
    uint32_t r = isqrt_seeds.v[(n >> 24) - 64u];    // r >= floor(sqrt(n))
    r = (r + n / r) / 2u;                            // floor(sqrt(n)) <= r <= floor(sqrt(n)) + 2
    r -= uint64_t(r) * r > n;
    r -= uint64_t(r) * r > n;
    return r >> j;
}

// floor(sqrt(a)) digit by digit, one root bit per two bits of a, with shifts
// and subtractions only: for cores without a divide instruction, where each
// Newton step would be a library division. res carries the root found so
// far, aligned with bit; a is what is left of the radicand. All sixteen steps
// run, unrolled, from the top pair of bits: steps above a's leading pair
// change nothing, and cost less than finding that pair and a loop's branch.
// Kept out of line, as one copy for the square root's callers.
__attribute__((noinline)) inline constexpr uint32_t isqrt32_digits(uint32_t a) {
    uint32_t bit = uint32_t(1) << 30, res = 0;
#pragma GCC unroll 16
    for (int i = 0; i < 16; ++i) {
        uint32_t t = res + bit;
        res >>= 1;
        if (a >= t) {
            a -= t;
            res += bit;
        }
        bit >>= 2;
    }
    return res;
}

// floor(sqrt(a)); the same on every path.
ZELO_INLINE constexpr uint32_t isqrt32(uint32_t a) {
    if constexpr (target::has_divide) return isqrt32_seeded(a);
    else return isqrt32_digits(a);
}

}  // namespace zelo::detail

#endif
