// Record kernels: normalization, saturation, alignment, the sum, difference,
// product, quotient and comparison of two records, the fractional part, and the
// construction from an integer. The exported core functions and every
// elementary function are compositions of these inline kernels.
#ifndef ZELO_CORE_KERNELS_H
#define ZELO_CORE_KERNELS_H

#include "core/config.h"
#include "core/constants.h"
#include "core/primitives.h"
#include "core/steps.h"

#include <bit>
#include <cstddef>
#include <type_traits>

// The fields sit at offsets 0, 4 and 6 without padding on every ABI. The
// record's alignment is the ABI's for int32_t (2 bytes on m68k); nothing in
// the library depends on it.
static_assert(sizeof(zelo_t) == 8 && offsetof(zelo_t, iwl) == 4 && offsetof(zelo_t, err) == 6,
              "record layout");
static_assert(std::is_trivially_copyable_v<zelo_t> && std::is_standard_layout_v<zelo_t>);

namespace zelo::detail {

// x read field by field from its 8-byte image, the one register it arrives
// in. The same record; given to the fast path while x itself goes to the slow
// one, it keeps the compiler from splitting x into fields and building the
// image again for that call. Where moving the image is a library call, the
// fields themselves.
ZELO_INLINE constexpr zelo_t fields(zelo_t x) {
    if constexpr (!target::has_move64) return x;
    uint64_t u = std::bit_cast<uint64_t>(x);
    if constexpr (std::endian::native == std::endian::little)
        return rec_u(uint32_t(u), uint16_t(u >> 32), uint16_t(u >> 48));
    else
        return rec_u(uint32_t(u >> 32), uint16_t(u >> 16), uint16_t(u));
}

// x with its mantissa replaced, on the 8-byte image: the word length and the
// error set stay where they are instead of being unpacked and packed again.
// Where moving the image is a library call, field by field.
ZELO_INLINE constexpr zelo_t with_mant(zelo_t x, uint32_t mant) {
    if constexpr (!target::has_move64) return rec_u(mant, x.iwl, x.err);
    uint64_t u = std::bit_cast<uint64_t>(x);
    if constexpr (std::endian::native == std::endian::little)
        u = (u & 0xffffffff00000000u) | mant;
    else
        u = (u & 0xffffffffu) | (uint64_t(mant) << 32);
    return std::bit_cast<zelo_t>(u);
}

// r with the bits of err added to its error set (a constant answer that
// carries its operands' bits).
ZELO_INLINE constexpr zelo_t with_bits(zelo_t r, unsigned err) { return rec(r.mant, r.iwl, r.err | err); }

// The saturation record: zelo_min's fields when neg, zelo_max's otherwise.
ZELO_INLINE constexpr zelo_t saturate(bool neg, unsigned err) {
    return rec(neg ? kMantMin : kMantMax, 31, err);
}

// The normalization of every kernel: the magnitude shifted left until bit 30
// is set or the word length is 1, by max(min(lz, iwl), 1) - 1 for lz leading
// zeros. Word lengths 0 and 1 and the mantissa -2^31 (lz = 0) stay; zero goes
// to word length 1 (and stays at 0). Any word length up to 65535 takes one
// step: beyond 31 only zero would shift further than 31 bits, and it takes the
// one branch, which folds away where the word length is known to be at most
// 31 (every kernel result). kNonNegative: mant >= 0, its own magnitude.
template <bool kNonNegative = false>
ZELO_ALWAYS_INLINE constexpr unsigned norm_shift(int32_t mant, unsigned iwl) {
    unsigned lz = clz32((kNonNegative ? uint32_t(mant) : mag(mant)) | 1u);
    unsigned t = min_unpredictable(lz, iwl);
    return t + unsigned(t == 0u) - 1u;
}
template <bool kNonNegative = false>
ZELO_ALWAYS_INLINE constexpr zelo_t normalize(int32_t mant, unsigned iwl, unsigned err) {
    if (iwl > 31u && mant == 0) [[unlikely]] return rec(0, 1, err);
    unsigned sh = norm_shift<kNonNegative>(mant, iwl);
    return rec_u(uint32_t(mant) << sh, iwl - sh, err);
}
ZELO_ALWAYS_INLINE constexpr zelo_t normalize(zelo_t r) { return normalize(r.mant, r.iwl, r.err); }

// a + b (sub = false) or a - b (sub = true): word length max + 1, both operands
// shifted right to it (truncating toward -inf), then normalized. The shifted
// operands lie within +-2^30, so the 32-bit sum cannot overflow.
ZELO_ALWAYS_INLINE constexpr zelo_t addsub(zelo_t a, zelo_t b, bool sub) {
    unsigned err = a.err | b.err;
    unsigned r = (a.iwl > b.iwl ? a.iwl : b.iwl) + 1u;
    if (r > 31u) return saturate(false, err | kOverflow);   // decided on word lengths only
    int32_t x = a.mant >> (r - a.iwl);
    int32_t y = b.mant >> (r - b.iwl);
    return normalize(sub ? x - y : x + y, r, err);
}
ZELO_INLINE constexpr zelo_t add(zelo_t a, zelo_t b) {
    zelo_t r = addsub(a, b, false);
    ZELO_STEP2("add", a, b, r);
    return r;
}
ZELO_INLINE constexpr zelo_t sub(zelo_t a, zelo_t b) {
    zelo_t r = addsub(a, b, true);
    ZELO_STEP2("sub", a, b, r);
    return r;
}

// Negation of the mantissa modulo 2^32 (-2^31 is its own negation), without
// a branch.
ZELO_INLINE constexpr zelo_t neg(zelo_t a) {
    zelo_t r = rec(wrap_neg(a.mant), a.iwl, a.err);
    ZELO_STEP1("neg", a, r);
    return r;
}

// The magnitude of a as a non-negative record of the same value where one
// exists: the mantissa -2^31 becomes {2^30, iwl + 1} below word length 31 and
// the largest mantissa at its own word length from 31 on (one step short).
// (zelo_abs is the mantissa's magnitude modulo 2^32 instead.)
ZELO_INLINE constexpr zelo_t abs(zelo_t a) {
    zelo_t r = a.mant != kMantMin ? rec_u(mag(a.mant), a.iwl, a.err)
               : a.iwl < 31   ? rec(0x40000000, a.iwl + 1u, a.err)
                              : rec(kMantMax, a.iwl, a.err);
    ZELO_STEP1("abs", a, r);
    return r;
}

// A product with what the pre-shifts and the final shift cost it: loss is
// a b - r exactly, in units of 2^(s - 62) (s = a.iwl + b.iwl), and lim is 2^22
// units of r's last place in those units. max(1, |r|) is 2^30 to 2^31 units of
// r's last place (r is normalized), so |loss| > lim says r is off by more than
// 0.2 % to 0.4 % of max(1, |a b|).
struct ProductLoss {
    zelo_t r;
    int64_t loss;
    uint64_t lim;
};

// UNDERFLOW when |loss| > lim (lim > 0), else 0.
ZELO_ALWAYS_INLINE constexpr unsigned lost_bits(int64_t loss, uint64_t lim) {
    return (0u - unsigned(exceeds(loss, lim))) & kUnderflow;
}

// a * b: word length s = a.iwl + b.iwl; each mantissa pre-shifted right by the
// other's word length, the exact 64-bit product shifted right by 31 - s.
// A shifted product of exactly +2^31 (both factors near -2^31) is returned as
// the exact value 2^s, or saturated when s = 31. Beside it, the exact product
// of the mantissas gives the loss; callers that do not look at it pay nothing.
ZELO_ALWAYS_INLINE constexpr ProductLoss product_loss(zelo_t a, zelo_t b) {
    unsigned err = a.err | b.err;
    unsigned s = unsigned(a.iwl) + b.iwl;
    if (s > 31u) return {saturate((a.mant ^ b.mant) < 0, err | kOverflow), 0, 1};
    // The shifted product lies in [-2^31, 2^31]: its low word m, and top for
    // +2^31, whose low word is that of -2^31.
    ShiftedProduct p = mul_sar_loss(a.mant, b.mant, a.iwl, b.iwl);
    int32_t m = p.m;
    // r's last place is then 2^(31 - sh) loss units
    unsigned sh = norm_shift(m, s);
    if (p.top) [[unlikely]] {
        // +2^31: 2^30 at word length s + 1, whose last place is 2^32 loss units
        if (s == 31u) return {saturate(false, err | kOverflow), 0, 1};
        return {rec(0x40000000, s + 1u, err), p.loss, uint64_t(1) << 54};
    }
    return {rec_u(uint32_t(m) << sh, s - sh, err), p.loss, shr64(uint64_t(1) << 53, sh)};
}
ZELO_ALWAYS_INLINE constexpr zelo_t product(zelo_t a, zelo_t b) { return product_loss(a, b).r; }

// a / b. Magnitudes are taken as unsigned numbers (so -2^31 is exact), aligned
// to the larger word length, and the quotient's word length follows the rule:
// w when the divisor's integer part is non-zero, else w + clz + a.iwl.
// Beside it, whether the alignment, the word length and the truncation moved
// it by more than 0.4 % of max(1, |a / b|) (or a dividend that vanished in
// alignment while |a / b| is above 2^-8): the exact remainder of the
// unaligned magnitudes tells. Callers that do not look at it pay nothing.
struct QuotientLoss {
    zelo_t r;
    bool lost;
};
ZELO_ALWAYS_INLINE constexpr QuotientLoss quotient_loss(zelo_t a, zelo_t b) {
    unsigned err = a.err | b.err;
    bool neg_q = (a.mant ^ b.mant) < 0;
    uint32_t A0 = mag(a.mant), B0 = mag(b.mant);
    uint32_t A = A0, B = B0;
    unsigned ia = a.iwl, ib = b.iwl;
    if (B == 0) return {saturate(a.mant < 0, err | kDomain), false};   // x / 0
    unsigned w = ia;
    if (ib < ia) {
        B = shr(B, ia - ib);
        if (B == 0) return {saturate(neg_q, err | kDomain), false};    // divisor vanished
    } else if (ia < ib) {
        A = shr(A, ib - ia);
        if (A == 0) [[unlikely]] {
            // zero, both sets; |a / b| = A0 2^(ia - ib) / B0 > 2^-8 is lost (A0 < 2^(ib - ia))
            unsigned d = ib - ia < 40u ? ib - ia : 40u;
            bool lost = (uint64_t(A0) << 8) > (uint64_t(B0) << d);
            return {rec(0, 0, err), lost};
        }
        w = ib;
    }
    if (w > 31u) return {saturate(neg_q, err | kOverflow), false};     // word lengths outside the model
    unsigned r = w;
    if ((B >> (31u - ib)) == 0) {
        // ib <= 30 here, and B < 2^(31 - ib): clz(B << ib) = clz(B) - ib.
        r = w + clz32(B) - ib + ia;
        if (r > 31u) return {saturate(neg_q, err | kOverflow), false};
    }
    uint64_t q = udiv64_32(shl64(A, 31u - r), B);
    if (q >> 31) [[unlikely]] {
        // Only reachable with a -2^31 mantissa. A quotient of -2^31 is exact as it
        // stands; otherwise keep the true quotient one bit coarser.
        if (neg_q && q == 0x80000000u) return {rec(kMantMin, r, err), false};
        q >>= 1;
        if (++r > 31u) return {saturate(neg_q, err | kOverflow), false};
    }
    // The loss, in units of q B0 2^-K: with c = ia - ib + 31 - r, the true
    // quotient is A0 2^c / B0 units of the result; both sides are scaled by
    // 2^K, K = max(0, -c), so that no shift is negative. c < 0 only when the
    // dividend was aligned (truncated down), so q B0 2^K <= A0 < 2^32; every
    // term stays below 2^63. (Word shifts and products on ARMv6-M, where the
    // 64-bit ones are library calls.)
    int c = int(ia) - int(ib) + 31 - int(r);
    unsigned up = c > 0 ? unsigned(c) : 0u, K = c < 0 ? unsigned(-c) : 0u;
    uint64_t qb = shl64(umul64(uint32_t(q), B0), K);
    int64_t loss = int64_t(shl64(A0, up) - qb);
    // max(q, 2^(31 - r)) B0 2^K, and a loss above 2^-8 of it
    uint64_t one = shl64(B0, 31u - r + K);
    uint64_t lim = (qb > one ? qb : one) >> 8;
    zelo_t res = normalize<true>(int32_t(q), r, err);
    if (neg_q) res.mant = wrap_neg(res.mant);
    return {res, uint64_t(loss) + lim > 2u * lim};
}
ZELO_ALWAYS_INLINE constexpr zelo_t quotient(zelo_t a, zelo_t b) { return quotient_loss(a, b).r; }

ZELO_INLINE constexpr zelo_t mul(zelo_t a, zelo_t b) {
    zelo_t r = product(a, b);
    ZELO_STEP2("mul", a, b, r);
    return r;
}
ZELO_INLINE constexpr zelo_t div(zelo_t a, zelo_t b) {
    zelo_t r = quotient(a, b);
    ZELO_STEP2("div", a, b, r);
    return r;
}

// The product and the quotient with UNDERFLOW where they lost more than 0.4 %
// of max(1, |result|) to the format's resolution: the exported operations and
// the steps whose loss reaches a function's result.
ZELO_INLINE constexpr zelo_t mul_checked(zelo_t a, zelo_t b) {
    ProductLoss p = product_loss(a, b);
    zelo_t r = with_bits(p.r, lost_bits(p.loss, p.lim));
    ZELO_STEP2("mul", a, b, r);
    return r;
}
ZELO_INLINE constexpr zelo_t div_checked(zelo_t a, zelo_t b) {
    QuotientLoss q = quotient_loss(a, b);
    zelo_t r = with_bits(q.r, q.lost ? kUnderflow : 0u);
    ZELO_STEP2("div", a, b, r);
    return r;
}

// Two mantissas at the coarser operand's resolution: the finer one is shifted
// right (toward -inf), the other by 0. Comparing them compares the values.
// Both shift counts are selects, not a branch on which operand is finer (that
// is data).
struct Aligned {
    int32_t x, y;
};
ZELO_ALWAYS_INLINE constexpr Aligned align_pair(zelo_t a, zelo_t b) {
    int d = int(a.iwl) - int(b.iwl);
    int32_t x = a.mant, y = b.mant;
    if (unsigned(d + 31) <= 62u) [[likely]] {      // |d| <= 31: every pair of valid word lengths
        unsigned sx = d < 0 ? unsigned(-d) : 0u;
        unsigned sy = d > 0 ? unsigned(d) : 0u;
        return {x >> sx, y >> sy};
    }
    return {d < 0 ? sar(x, 31) : x, d < 0 ? y : sar(y, 31)};   // raw records far apart
}

// The comparisons of values at the coarser resolution.
ZELO_ALWAYS_INLINE constexpr bool eq(zelo_t a, zelo_t b) { Aligned p = align_pair(a, b); return p.x == p.y; }
ZELO_ALWAYS_INLINE constexpr bool lss(zelo_t a, zelo_t b) { Aligned p = align_pair(a, b); return p.x < p.y; }
ZELO_ALWAYS_INLINE constexpr bool gtr(zelo_t a, zelo_t b) { Aligned p = align_pair(a, b); return p.x > p.y; }
ZELO_ALWAYS_INLINE constexpr bool leq(zelo_t a, zelo_t b) { Aligned p = align_pair(a, b); return p.x <= p.y; }
ZELO_ALWAYS_INLINE constexpr bool geq(zelo_t a, zelo_t b) { Aligned p = align_pair(a, b); return p.x >= p.y; }

// The fraction bits of a mantissa at word length iwl (anything up to 65535):
// 2^(31 - iwl) - 1, none from word length 31 on.
template <class W>
ZELO_INLINE constexpr uint32_t frac_mask(W iwl) { return low_mask31(iwl); }

// Signed fractional mantissa: the low 31 - iwl bits of |mant| with the sign of
// mant (truncation toward zero). The mantissa -2^31 has no low bits set: 0.
ZELO_INLINE constexpr int32_t frac_mant(zelo_t a) {
    return apply_sign(mag(a.mant) & frac_mask(a.iwl), a.mant < 0);
}
ZELO_INLINE constexpr zelo_t frac(zelo_t a) {
    zelo_t r = rec(frac_mant(a), a.iwl, a.err);
    ZELO_STEP1("frac", a, r);
    return r;
}

// The record of an integer x: the smallest word length n >= 1 with
// |x| <= 2^(n-1) and the mantissa x << (31 - n); |x| > 2^30 saturates.
ZELO_INLINE constexpr zelo_t from_int(int64_t x) {
    uint64_t m = x < 0 ? 0u - uint64_t(x) : uint64_t(x);
    if (m > (uint64_t(1) << 30)) return saturate(x < 0, kOverflow);
    if (m <= 1u) return rec_u(uint32_t(x) << 30, 1);   // 0, 1, -1
    // smallest n with m <= 2^(n-1): n - 1 = bit length of (m - 1)
    unsigned n = 1u + (32u - clz32(uint32_t(m - 1u)));
    return rec_u(uint32_t(x) << (31u - n), n);
}

}  // namespace zelo::detail

#endif
