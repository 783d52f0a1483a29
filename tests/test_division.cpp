// The library's own 64/32 quotient, every ARM path (bit by bit; two 16-bit
// digits from a reciprocal, without a divide instruction; two 16-bit digits on
// a 32-bit hardware divide), against the machine's 64-bit division; and the
// leading-zero count, 32 x 32 -> 64 products and integer square root of cores
// without those instructions, against the machine's. This file is compiled
// without a divide and CLZ (ZELO_TARGET_HAS_DIVIDE=0, ZELO_TARGET_HAS_CLZ=0),
// so udiv64_32 itself takes the reciprocal path here on any machine.
#include "core/primitives.h"
#include "division_edges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

static_assert(!zelo::detail::target::has_divide && !zelo::detail::target::has_divide64,
              "this test is meant to be built without a divide (ZELO_TARGET_HAS_DIVIDE=0)");

namespace {

using zelo::detail::udiv64_32;
using zelo::detail::udiv64_32_bitwise;
using zelo::detail::udiv64_32_digits;
using zelo::detail::udiv64_32_recip;

std::string hex(uint64_t n, uint32_t d) {
    char b[64];
    std::snprintf(b, sizeof b, "0x%016llx / 0x%08x", static_cast<unsigned long long>(n),
                  static_cast<unsigned>(d));
    return b;
}

// Checks every path on n / d and returns false (after one report) on a mismatch,
// so that a broken path fails with its first case instead of millions of lines.
bool check(uint64_t n, uint32_t d) {
    const uint32_t want = static_cast<uint32_t>(n / d);   // the machine's division
    const uint32_t bit = udiv64_32_bitwise(n, d);
    const uint32_t dig = udiv64_32_digits(n, d);
    const uint32_t rec = udiv64_32_recip(n, d);
    const uint32_t sel = udiv64_32(n, d);
    if (bit == want && dig == want && rec == want && sel == want) return true;
    ADD_FAILURE() << hex(n, d) << ": want 0x" << std::hex << want << ", bitwise 0x" << bit
                  << ", digits 0x" << dig << ", reciprocal 0x" << rec << ", udiv64_32 0x" << sel;
    return false;
}

// Divisor and quotient digits where the digit estimate and its correction
// behave differently: both ends of each 16-bit half and of its top bit.
constexpr uint32_t kDigits[] = {0x0000, 0x0001, 0x0002, 0x7ffe, 0x7fff,
                                0x8000, 0x8001, 0xfffe, 0xffff};

std::vector<uint32_t> edge_words() {
    std::vector<uint32_t> w;
    for (uint32_t hi : kDigits)
        for (uint32_t lo : kDigits) w.push_back((hi << 16) | lo);
    return w;
}

// Hand-derived quotients at the boundaries of the precondition n >> 32 < d, and
// divisors whose digit estimates need one or two corrections (upper, lower digit).
TEST(Division, NamedCases) {
    struct Row { const char *name; uint64_t n; uint32_t d; uint32_t want; };
    const Row rows[] = {
        {"zero dividend", 0, 7, 0},
        {"high word zero", 0xffffffffu, 0x10000u, 0xffffu},
        {"divisor one", 0xfedcba98u, 1, 0xfedcba98u},
        {"2^32 / 3", 0x100000000ull, 3, 0x55555555u},
        {"largest quotient, divisor 2", 0x1ffffffffull, 2, 0xffffffffu},
        {"largest quotient, divisor 2^16", 0xffffffff0000ull, 0x10000u, 0xffffffffu},
        {"largest quotient, divisor 2^32 - 1", 0xfffffffeffffffffull, 0xffffffffu, 0xffffffffu},
        {"2^62 / (2^31 + 1)", 0x4000000000000000ull, 0x80000001u, 0x7fffffffu},
        {"one correction, upper digit", 0x7fff800000000000ull, 0x80000001u, 0xfffefffeu},
        {"one correction in each digit", 0xc000bfffffff0000ull, 0xc000ffffu, 0xffffaaacu},
        {"two corrections, upper digit", 0x8000bffe00000000ull, 0x8000ffffu, 0xffff7fffu},
        {"two corrections in each digit", 0x8000fffeffff0000ull, 0x8000ffffu, 0xffffffffu},
    };
    for (const Row &r : rows) {
        ASSERT_LT(r.n >> 32, r.d) << r.name << ": outside the precondition";
        EXPECT_EQ(udiv64_32_bitwise(r.n, r.d), r.want) << r.name;
        EXPECT_EQ(udiv64_32_digits(r.n, r.d), r.want) << r.name;
        EXPECT_EQ(udiv64_32_recip(r.n, r.d), r.want) << r.name;
        EXPECT_EQ(udiv64_32(r.n, r.d), r.want) << r.name;
    }
}

// The reciprocal's first estimate, for every upper divisor half D the quotient
// can meet: never above 2^31 / D (the digit estimates must never be too large)
// and at least 64/65 of it (so that two Newton steps leave only a few units).
TEST(Division, ReciprocalSeedBounds) {
    using zelo::detail::kRecipSeed;
    for (uint64_t D = 0x8001; D <= 0x10000; ++D) {
        const uint64_t y = kRecipSeed.v[(D >> 9) - 64];
        ASSERT_LE(y * D, uint64_t{1} << 31) << D;
        ASSERT_GE(y * D * 65, (uint64_t{1} << 31) * 64) << D;
    }
}

// Every divisor built from edge digits, at every normalization shift, with
// every edge quotient and the remainders 0, 1, d/2 and d - 1: the estimates'
// worst cases and both sides of every quotient boundary.
TEST(Division, EdgeGridAgainstMachineDivision) {
    const std::vector<uint32_t> words = edge_words();
    std::vector<uint32_t> divisors;
    for (uint32_t w : words)
        for (unsigned s = 0; s < 32; ++s)
            if ((w >> s) != 0) divisors.push_back(w >> s);
    long count = 0;
    for (uint32_t d : divisors) {
        const uint32_t rems[] = {0, 1, d / 2, d - 1};
        for (uint32_t q : words) {
            for (uint32_t r : rems) {
                if (r >= d) continue;
                const uint64_t n = uint64_t{q} * d + r;   // < 2^32 * d: the quotient fits
                ++count;
                if (!check(n, d)) return;
            }
        }
    }
    EXPECT_GT(count, 500000);
}

// The edge operands of division_edges.h: every normalization shift with the
// dividends at the ends of the precondition.
TEST(Division, PowersOfTwoAndLargestDividends) {
    bool ok = true;
    for_each_quotient_edge([&ok](uint64_t n, uint32_t d) { ok = ok && check(n, d); });
}

// Every upper divisor digit (the one each quotient digit is estimated from, and
// every bucket of the reciprocal's first estimate),
// with low digits at both ends and the middle, quotients near digit
// boundaries, and the smallest and largest remainder.
TEST(Division, EveryUpperDivisorDigit) {
    const uint32_t quotients[] = {0xffffffffu, 0xffff0000u, 0x8000ffffu, 0x0001ffffu, 0x12345678u};
    for (uint32_t d1 = 1; d1 <= 0xffffu; ++d1) {
        for (uint32_t d0 : {0x0000u, 0x7fffu, 0xffffu}) {
            const uint32_t d = (d1 << 16) | d0;
            for (uint32_t q : quotients) {
                if (!check(uint64_t{q} * d, d)) return;
                if (!check(uint64_t{q} * d + (d - 1), d)) return;
            }
        }
    }
}

// Random operands whose bit lengths are themselves random, so that short and
// long divisors and quotients are equally likely; runs of ones and zeros
// (masks from several draws) stress the borrow in each correction step.
TEST(Division, RandomAgainstMachineDivision) {
    uint64_t state = 0x9e3779b97f4a7c15ull;
    auto next = [&state]() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int i = 0; i < 1000000; ++i) {
        uint64_t a = next(), b = next();
        uint32_t d = static_cast<uint32_t>(a);
        if (a & (uint64_t{1} << 40)) d |= static_cast<uint32_t>(b >> 32);   // runs of ones
        d >>= (a >> 32) & 31u;
        if (d == 0) d = 1;
        uint32_t q = static_cast<uint32_t>(b);
        if (b & (uint64_t{1} << 41)) q &= static_cast<uint32_t>(next());    // runs of zeros
        q >>= (b >> 58) & 31u;
        const uint64_t n = uint64_t{q} * d + static_cast<uint32_t>(next() >> 32) % d;
        if (!check(n, d)) return;
    }
}

// The leading-zero count without CLZ: every bit length, at both ends of its
// range and with a single bit below the top, then random words of random length.
TEST(Primitives, LeadingZerosAgainstMachine) {
    using zelo::detail::clz32_soft;
    for (unsigned k = 0; k < 32; ++k) {
        const uint32_t top = uint32_t{1} << k;
        for (uint32_t x : {top, top | 1u, top | (top >> 1), top | (top - 1u)})
            ASSERT_EQ(clz32_soft(x), unsigned(__builtin_clz(x))) << std::hex << x;
    }
    uint64_t state = 0x2545f4914f6cdd1dull;
    for (int i = 0; i < 1000000; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const uint32_t x = (uint32_t(state >> 32) >> ((state >> 8) & 31u)) | 1u;
        ASSERT_EQ(clz32_soft(x), unsigned(__builtin_clz(x))) << std::hex << x;
    }
}

// The products from four 16 x 16 products (unsigned halves; signed upper and
// unsigned lower halves): the extremes of both signs (where every partial sum
// carries) and random factors of random length.
TEST(Primitives, ProductsAgainstMachine) {
    using zelo::detail::smul32x32_64_halves;
    using zelo::detail::umul32x32_64_soft;
    const uint32_t edges[] = {0u, 1u, 2u, 0xffffu, 0x10000u, 0x7fffffffu, 0x80000000u,
                              0x80000001u, 0xfffeffffu, 0xffff0000u, 0xffffffffu};
    for (uint32_t a : edges) {
        for (uint32_t b : edges) {
            ASSERT_EQ(umul32x32_64_soft(a, b), uint64_t{a} * b) << std::hex << a << " " << b;
            ASSERT_EQ(int64_t(smul32x32_64_halves(int32_t(a), int32_t(b))), int64_t{int32_t(a)} * int32_t(b))
                << std::hex << a << " " << b;
        }
    }
    uint64_t state = 0x9e3779b97f4a7c15ull;
    for (int i = 0; i < 1000000; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const uint32_t a = uint32_t(state >> 32) >> (state & 31u);
        const uint32_t b = uint32_t(state) ^ uint32_t(state >> 20);
        ASSERT_EQ(umul32x32_64_soft(a, b), uint64_t{a} * b) << std::hex << a << " " << b;
        ASSERT_EQ(int64_t(smul32x32_64_halves(int32_t(a), int32_t(b))), int64_t{int32_t(a)} * int32_t(b))
            << std::hex << a << " " << b;
    }
}

// The integer square root on both paths (a seeded Newton step; digit by
// digit without), against the double square root, exact here: a 32-bit square
// root is at least 2^-33 relatively away from the next integer, far above the
// rounding of a double. Every perfect square and its lower neighbour, then
// random radicands of random length.
TEST(Primitives, SquareRootAgainstDouble) {
    using zelo::detail::isqrt32_digits;
    using zelo::detail::isqrt32_seeded;
    auto want = [](uint32_t a) { return uint32_t(std::sqrt(double(a))); };
    for (uint32_t k = 0; k <= 0xffffu; ++k) {
        for (uint32_t a : {k * k, k * k + k, k == 0 ? 0u : k * k - 1u}) {
            ASSERT_EQ(isqrt32_digits(a), want(a)) << a;
            ASSERT_EQ(isqrt32_seeded(a), want(a)) << a;
        }
    }
    for (uint32_t a : {0xfffe0001u, 0xfffe0000u, 0xffffffffu}) {
        ASSERT_EQ(isqrt32_digits(a), want(a)) << a;
        ASSERT_EQ(isqrt32_seeded(a), want(a)) << a;
    }
    uint64_t state = 0xd1b54a32d192ed03ull;
    for (int i = 0; i < 1000000; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const uint32_t a = uint32_t(state >> 32) >> ((state >> 8) & 31u);
        ASSERT_EQ(isqrt32_digits(a), want(a)) << a;
        ASSERT_EQ(isqrt32_seeded(a), want(a)) << a;
    }
}

}  // namespace
