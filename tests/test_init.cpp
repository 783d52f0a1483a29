// Construction, conversion and normalization.
#include "support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>

namespace {

// A record's value is mant * 2^(iwl - 31), so {0x30000000, 3} is 805306368 / 2^28 = 3.
struct IntCase { long long x; zelo_t want; };

// The word length expected is the smallest from 1 up with |x| <= 2^(iwl - 1): 4 takes 3, 5 takes
// 4, 100 takes 8. Beyond 2^30 in magnitude the record saturates by sign with error bit 1, even
// though 2^30 + 1 would still fit a 31-bit magnitude.
const IntCase kIntCases[] = {
    {0, R(0, 1)},
    {1, R(0x40000000, 1)},
    {-1, R(0xc0000000, 1)},
    {2, R(0x40000000, 2)},
    {3, R(0x30000000, 3)},
    {-3, R(0xd0000000, 3)},
    {4, R(0x40000000, 3)},
    {5, R(0x28000000, 4)},
    {100, R(0x32000000, 8)},
    {12345, R(0x30390000, 15)},
    {1 << 30, R(0x40000000, 31)},
    {-(1 << 30), R(0xc0000000, 31)},
    {(1 << 30) + 1, R(0x7fffffff, 31, 1)},
    {INT_MAX, R(0x7fffffff, 31, 1)},
    {INT_MIN, R(0x80000000, 31, 1)},
    {-(1 << 30) - 1, R(0x80000000, 31, 1)},
};

TEST(Init, FromInt) {
    for (const auto &c : kIntCases) {
        zelo_t z{};
        ASSERT_EQ(zelo_init_i(&z, int(c.x)), 0);
        EXPECT_EQ(z, c.want) << "init_i(" << c.x << ")";
        zelo_t l{};
        ASSERT_EQ(zelo_init_l(&l, long(c.x)), 0);
        EXPECT_EQ(l, c.want) << "init_l(" << c.x << ")";
    }
}

TEST(Init, FromLongBeyondInt) {
    // LONG_MAX and LONG_MIN lie beyond +-2^30 whether long has 32 or 64 bits.
    zelo_t z{};
    zelo_init_l(&z, LONG_MAX);
    EXPECT_EQ(z, R(0x7fffffff, 31, 1));
    zelo_init_l(&z, LONG_MIN);
    EXPECT_EQ(z, R(0x80000000, 31, 1));
    // GTEST_SKIP returns from the test body, so the LONG_MAX and LONG_MIN checks must stay above
    // it to run on both sizes of long.
    if (sizeof(long) <= 4) GTEST_SKIP() << "long has 32 bits here: no value beyond 2^32";
    // written through int64_t so that the line also compiles where long has 32 bits
    zelo_init_l(&z, static_cast<long>(int64_t{1} << 40));
    // The low 32 bits of 2^40 are zero: a constructor that narrowed to int first would give 0 here
    // instead of saturating.
    EXPECT_EQ(z, R(0x7fffffff, 31, 1));
}

TEST(Init, RawAndZero) {
    zelo_t z{};
    EXPECT_EQ(zelo_init(&z), 0);
    // A plain init gives zero at word length 17, whereas converting the integer 0 gives word
    // length 1.
    EXPECT_EQ(z, R(0, 17));
    EXPECT_EQ(zelo_init_mask(&z, 0x12345678, 5), 0);
    EXPECT_EQ(z, R(0x12345678, 5));
    // The fields are stored as given, with no normalizing or range check: -5 keeps its two's
    // complement bits and the word length fills its 16-bit field.
    EXPECT_EQ(zelo_init_mask(&z, -5, 0xffff), 0);
    EXPECT_EQ(z, R(0xfffffffb, 0xffff));
}

TEST(Init, NullPointers) {
    EXPECT_EQ(zelo_init(nullptr), 1);
    EXPECT_EQ(zelo_init_i(nullptr, 3), 1);
    EXPECT_EQ(zelo_init_l(nullptr, 3), 1);
    EXPECT_EQ(zelo_init_mask(nullptr, 3, 4), 1);
    EXPECT_EQ(zelo_init_d(nullptr, 3.0), 1);
    // This function returns its argument rather than a status, so null comes back as null.
    EXPECT_EQ(zelo_min_iwl(nullptr), nullptr);
}

// The C layout of the record on every ABI, whatever its alignment: on m68k
// int32_t, and so zelo_t, is aligned to 2 bytes only.
static_assert(sizeof(zelo_t) == 8 && offsetof(zelo_t, mant) == 0 && offsetof(zelo_t, iwl) == 4 &&
              offsetof(zelo_t, err) == 6);
static_assert(alignof(zelo_t) == alignof(int32_t));

// The pointer-taking functions at every address the ABI allows for a record.
TEST(Init, RecordsAtEveryAlignedAddress) {
    // Two adjacent records start at off, and the largest off is 8, so they end at byte 24 at most.
    // The alignment of 8 makes offsets such as 4 real addresses that are not multiples of 8.
    alignas(8) unsigned char buf[24];
    for (size_t off = 0; off + sizeof(zelo_t) <= 16; off += alignof(zelo_t)) {
        // The fill must precede the placement news; the loop at the end of the pass recognizes
        // untouched bytes by this pattern.
        std::memset(buf, 0xa5, sizeof buf);
        zelo_t *z = new (buf + off) zelo_t{};
        zelo_t *ip = new (buf + off + 8) zelo_t{};   // the next record of an array
        EXPECT_EQ(zelo_init_d(z, 2.75), 0);
        EXPECT_EQ(*z, R(0x2c000000, 3)) << "offset " << off;
        EXPECT_EQ(zelo_min_iwl(z), z);
        // Dropping the headroom bit doubles the mantissa and takes one off the word length; the
        // value stays 2.75.
        EXPECT_EQ(*z, R(0x58000000, 2)) << "offset " << off;
        EXPECT_EQ(zelo_erraddset(z, ZELO_ERR_DOMAIN), 0);
        // 2.75 splits into 0.75 = 0x18000000 / 2^29 and 2 = 0x40000000 / 2^29. Both parts keep
        // word length 2, without normalizing, and both carry the error bit.
        EXPECT_EQ(zelo_modf(*z, ip), R(0x18000000, 2, ZELO_ERR_DOMAIN)) << "offset " << off;
        EXPECT_EQ(*ip, R(0x40000000, 2, ZELO_ERR_DOMAIN)) << "offset " << off;
        unsigned char bytes[sizeof(zelo_t)];   // the bytes written are the record's, in place
        std::memcpy(bytes, buf + off, sizeof bytes);
        zelo_t copy;
        std::memcpy(&copy, bytes, sizeof copy);
        EXPECT_EQ(copy, R(0x58000000, 2, ZELO_ERR_DOMAIN)) << "offset " << off;
        for (size_t k = 0; k < sizeof buf; ++k)   // nothing written outside the two records
            EXPECT_TRUE(buf[k] == 0xa5 || (k >= off && k < off + 16)) << "byte " << k << ", offset " << off;
    }
}

struct DoubleCase { double x; zelo_t want; };

// Excess bits are cut toward zero: -0.1 * 2^30 = -107374182.4 becomes -107374182, which is
// 0xf999999a. Magnitudes under 2^-30 therefore give zero, with no error bit.
const DoubleCase kDoubleCases[] = {
    {1.5, R(0x30000000, 2)},
    {-1.5, R(0xd0000000, 2)},
    {0.1, R(0x06666666, 1)},
    {-0.1, R(0xf999999a, 1)},
    {1.0, R(0x40000000, 1)},
    {3.0, R(0x30000000, 3)},
    {0.0, R(0, 1)},
    {-0.0, R(0, 1)},
    {1e-10, R(0, 1)},
    {-1e-300, R(0, 1)},
    {std::numeric_limits<double>::denorm_min(), R(0, 1)},
    {0x1p-30, R(1, 1)},
    {0x1p30, R(0x40000000, 31)},
    {0x1p30 + 0.5, R(0x7fffffff, 31, 1)},
    {-0x1p30, R(0xc0000000, 31)},
    {-1e10, R(0x80000000, 31, 1)},
    {HUGE_VAL, R(0x7fffffff, 31, 1)},
    {-HUGE_VAL, R(0x80000000, 31, 1)},
    {std::numeric_limits<double>::quiet_NaN(), R(0x80000000, 31, 1)},
    {3.1415926534682512, R(0x3243f6a8, 3)},   // one bit of headroom
};

TEST(Init, FromDouble) {
    for (const auto &c : kDoubleCases) {
        zelo_t z{};
        ASSERT_EQ(zelo_init_d(&z, c.x), 0);
        EXPECT_EQ(z, c.want) << "init_d(" << c.x << ")";
    }
    // A NaN gives the negative saturation whatever its sign bit.
    zelo_t n{};
    zelo_init_d(&n, -std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(n, R(0x80000000, 31, 1));
}

// The double constructor matches the doubling loop of its definition on many values.
TEST(Init, FromDoubleMatchesDefinition) {
    Rng rng(7);
    for (int i = 0; i < 20000; ++i) {
        uint64_t r = rng.next();
        // The shift leaves a signed 53-bit integer, which a double holds exactly. The scale comes
        // from low bits that the shift discards, and |x| reaches 2^31, so saturation is covered
        // too.
        double x = std::ldexp(double(int64_t(r) >> 11), int(r % 64) - 84);
        double ax = std::fabs(x);
        int w = 1;
        double c = 1;
        // Finds the smallest w with |x| <= 2^(w - 1). The strict comparison keeps 1.0 at w = 1,
        // while 1.5 goes to 2; w = 32 means |x| > 2^30.
        while (w <= 31 && ax > c) { c *= 2; ++w; }
        zelo_t z{};
        zelo_init_d(&z, x);
        if (w == 32) {
            EXPECT_EQ(z, R(x > 0 ? 0x7fffffffu : 0x80000000u, 31, 1)) << x;
        } else {
            // Here |m| <= 2^30, so it fits int32_t. The cast goes through int32_t because
            // converting a negative double straight to unsigned is undefined.
            double m = std::trunc(std::ldexp(x, 31 - w));
            EXPECT_EQ(z, R(uint32_t(int32_t(m)), unsigned(w))) << x;
        }
    }
}

TEST(Convert, ToIntegerIsFloor) {
    // -1.5 tells floor from truncation, which would give -1.
    EXPECT_EQ(zelo_toi(R(0xa0000000, 1)), -2);
    EXPECT_EQ(zelo_toi(R(0x58000000, 2)), 2);          // 2.75
    EXPECT_EQ(zelo_toi(zelo_max), INT_MAX);
    EXPECT_EQ(zelo_toi(zelo_min), INT_MIN);
    EXPECT_EQ(zelo_tol(zelo_min), -2147483648L);
    EXPECT_EQ(zelo_toi(R(0x40000000, 0)), 0);
    EXPECT_EQ(zelo_toi(R(0xc0000000, 0)), -1);
    EXPECT_EQ(zelo_toi(R(0xa0000000, 1, 7)), -2);      // error set not read
}

// A 32-bit mantissa fits a double's 53-bit significand, so exact equality is the right check.
TEST(Convert, ToDoubleIsExact) {
    EXPECT_EQ(zelo_tod(R(0x40000000, 0)), 0.5);
    EXPECT_EQ(zelo_tod(R(0xc0000000, 0)), -0.5);
    EXPECT_EQ(zelo_tod(zelo_min), -2147483648.0);
    EXPECT_EQ(zelo_tod(zelo_max), 2147483647.0);
    EXPECT_EQ(zelo_tod(R(1, 0)), 0x1p-31);
    // The expected number is the record's own value, which departs from pi in the tenth decimal.
    EXPECT_EQ(zelo_tod(zelo_pi), 3.1415926534682512);
    EXPECT_EQ(zelo_tod(R(0x30000000, 3)), 3.0);
}

TEST(Normalize, Examples) {
    // The mantissa shifts left while no significant bit is lost and the word length stays at least
    // 1: {3, 5} moves 4 places to {0x30, 1}. Zero goes straight to word length 1, and a record
    // already at 0 is left there.
    struct { zelo_t in, want; } cases[] = {
        {R(0, 17, 3), R(0, 1, 3)},
        {R(3, 5), R(0x30, 1)},
        {R(1, 31), R(0x40000000, 1)},
        {R(0xc0000001, 3), R(0x80000002, 2)},
        {R(0x7fffffff, 31), R(0x7fffffff, 31)},
        {R(0x80000000, 31), R(0x80000000, 31)},
        {R(0x00000001, 1), R(0x00000001, 1)},
        {R(0x00000001, 0), R(0x00000001, 0)},
        {R(0x20000000, 2, 4), R(0x40000000, 1, 4)},
        {R(0xffffffff, 31), R(0xc0000000, 1)},
        {R(1, 0xffff), R(0x40000000, 0xffff - 30)},
    };
    for (auto c : cases) {
        zelo_t z = c.in;
        EXPECT_EQ(zelo_min_iwl(&z), &z);
        EXPECT_EQ(z, c.want) << "normalizing " << to_string(c.in);
    }
}

// Normalization is idempotent, keeps the value, and leaves bit 30 of the
// magnitude set unless the word length reached 1.
TEST(Normalize, Properties) {
    Rng rng(11);
    for (int i = 0; i < 100000; ++i) {
        zelo_t a = rng.record();
        zelo_t n = a;
        zelo_min_iwl(&n);
        zelo_t n2 = n;
        zelo_min_iwl(&n2);
        ASSERT_EQ(n, n2);
        ASSERT_EQ(zelo_tod(n), zelo_tod(a)) << to_string(a);
        ASSERT_EQ(n.err, a.err);
        // The mantissa -2^31 is excluded because its magnitude, 0x80000000, has bit 30 clear
        // although it is fully normalized. Records that start or end at word length 1 or less may
        // keep leading zeros.
        if (a.iwl > 1 && n.mant != int32_t(0x80000000u) && n.iwl > 1) {
            // The negation is done in unsigned arithmetic, which cannot overflow.
            uint32_t m = n.mant < 0 ? 0u - uint32_t(n.mant) : uint32_t(n.mant);
            ASSERT_TRUE(m & 0x40000000u) << to_string(a);
        }
    }
}

}  // namespace
