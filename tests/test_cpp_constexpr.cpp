// Compile-time conversion from a double: the constexpr record equals
// zelo_init_d's, on a table and on a sweep of bit patterns. Built as C++17 and
// C++20 (g++ and clang have the builtins the C++17 build needs).
#include "support.h"

#include <zelo.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

using zelo::number;
using namespace zelo::literals;

static_assert(ZELO_CONSTEXPR_DOUBLE == 1, "g++ 12 and clang 14 read a double's bits at compile time");

// Coefficients in read-only data: the compiler computes the records.
constexpr number k_half(0.5);
constexpr number k_tenth = 0.1_zelo;
constexpr number k_neg = -1.5_zelo;
constexpr number k_float(0.25f);
constexpr number k_big = 1e10_zelo;
constexpr number k_tiny(1e-12);
static_assert(k_half.mant() == 0x20000000 && k_half.iwl() == 1 && k_half.err() == 0);
static_assert(k_tenth.mant() == 0x06666666 && k_tenth.iwl() == 1);
static_assert(k_neg.mant() == -0x30000000 && k_neg.iwl() == 2);
static_assert(k_float.mant() == 0x10000000 && k_float.iwl() == 1);
static_assert(k_big.mant() == 0x7fffffff && k_big.iwl() == 31 && k_big.err() == ZELO_ERR_OVERFLOW);
static_assert(k_tiny.mant() == 0 && k_tiny.iwl() == 1);
static_assert(number(std::numeric_limits<double>::quiet_NaN()).mant() == INT32_MIN);

double from_bits(uint64_t b) {
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
}

void expect_init_d(double d) {
    zelo_t want;
    zelo_init_d(&want, d);
    const zelo_t got = zelo::cxx_detail::from_double(d);
    uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    ASSERT_EQ(got, want) << std::hexfloat << d << " (bits 0x" << std::hex << b << ")";
}

// Each table entry is compared three ways: the constant the compiler made, the
// constexpr function called at run time, and zelo_init_d.
TEST(CppConstexpr, TableAgreesWithInitD) {
    struct Row { number constant; double d; };
    static constexpr Row rows[] = {
        {number(0.0), 0.0},
        {number(-0.0), -0.0},
        {number(1.0), 1.0},
        {number(-1.0), -1.0},
        {number(0.5), 0.5},
        {number(0.75), 0.75},
        {number(3.141592653589793), 3.141592653589793},
        {number(-2.718281828459045), -2.718281828459045},
        {number(0x1p30), 0x1p30},
        {number(0x1.0000000000001p30), 0x1.0000000000001p30},
        {number(-0x1p30), -0x1p30},
        {number(0x1.fffffffffffffp29), 0x1.fffffffffffffp29},
        {number(0x1p-31), 0x1p-31},
        {number(0x1.fffffffffffffp-32), 0x1.fffffffffffffp-32},
        {number(-0x1p-31), -0x1p-31},
        {number(0x1p-30 * 3), 0x1p-30 * 3},
        {number(4.9406564584124654e-324), 4.9406564584124654e-324},
        {number(-2.2250738585072014e-308), -2.2250738585072014e-308},
        {number(1.7976931348623157e308), 1.7976931348623157e308},
        {number(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity()},
        {number(-std::numeric_limits<double>::infinity()), -std::numeric_limits<double>::infinity()},
        {number(0.1), 0.1},
        {number(1e-9), 1e-9},
        {number(123456.789), 123456.789},
        {number(-1073741823.75), -1073741823.75},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.d);
        zelo_t want;
        zelo_init_d(&want, row.d);
        EXPECT_EQ(row.constant.record(), want);
        EXPECT_EQ(zelo::cxx_detail::from_double(row.d), want);
        EXPECT_EQ(number(row.d).record(), want); // the run-time constructor
    }
}

// Literals give the record of the double the literal rounds to, at compile time.
TEST(CppConstexpr, LiteralsAreConstants) {
    constexpr number a = 1.5_zelo, b = 0.3_zelo, c = 1073741823.5_zelo;
    EXPECT_EQ(a.record(), number(1.5).record());
    EXPECT_EQ(b.record(), number(0.3).record());
    EXPECT_EQ(c.record(), number(1073741823.5).record());
}

// 10^6 bit patterns: uniform ones (mostly far out of range), doubles with
// exponents across the whole range of records and just beyond it, the
// neighbours of every power of two the conversion decides at, subnormals,
// NaNs with payloads, signed zeros and infinities.
TEST(CppConstexpr, SweepAgreesWithInitD) {
    SplitMix64 rng{20260201};
    for (int i = 0; i < 250000; ++i) expect_init_d(from_bits(rng.next()));
    for (int i = 0; i < 500000; ++i) {
        const uint64_t r = rng.next();
        const uint64_t e = 1023 - 40 + (r >> 58) % 76; // 2^-40 ... 2^35
        expect_init_d(from_bits((r & 0x800fffffffffffffull) | (e << 52)));
    }
    for (int k = -1074; k <= 1023; ++k) {
        const double p = std::ldexp(1.0, k);
        for (double d : {p, std::nextafter(p, 0.0), std::nextafter(p, 4 * p), -p, -std::nextafter(p, 0.0)})
            expect_init_d(d);
    }
    for (int i = 0; i < 100000; ++i) {
        const uint64_t r = rng.next();
        expect_init_d(from_bits(r & 0x800fffffffffffffull));           // subnormals and zeros
        expect_init_d(from_bits((r | 0x7ff0000000000000ull) | (r >> 63))); // NaNs, never infinity
    }
    for (uint64_t b : {0x0ull, 0x8000000000000000ull, 0x7ff0000000000000ull, 0xfff0000000000000ull,
                       0x7ff8000000000000ull, 0xfff8000000000000ull, 0x7ff0000000000001ull})
        expect_init_d(from_bits(b));
}

} // namespace
