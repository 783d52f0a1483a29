// Text of the C++ layer: exact and short decimal strings pinned against a table
// computed from exact rationals (text_cases.py), and parsing through the
// nearest double and zelo_init_d.
#include "support.h"

#include <zelo.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using zelo::number;

struct TextRow { zelo_t r; const char *exact; const char *shortest; };

const TextRow kText[] = {
#include "text_cases.inc"
};

TEST(Text, ExactAndShortStrings) {
    for (const TextRow &row : kText) {
        SCOPED_TRACE(to_string(row.r));
        EXPECT_EQ(zelo::to_string(row.r), row.exact);
        EXPECT_EQ(zelo::to_short_string(row.r), row.shortest);
    }
}

// Word length 65535: 2^65504 as an exact integer (figures from Python's integers).
TEST(Text, LargestWordLength) {
    std::string s = zelo::to_string(number::from_mask(1, 65535));
    EXPECT_EQ(s.size(), 19719u);
    EXPECT_EQ(s.substr(0, 10), "4664831632");
    EXPECT_EQ(s.substr(s.size() - 4), "0016");
    EXPECT_EQ(zelo::to_short_string(number::from_mask(1, 65535)), s);
}

// The defining properties on many records: the exact string reads back as the
// exact value (every record fits in a double), and the short string read
// through the nearest double and truncated at the record's own word length
// gives the record's mantissa.
TEST(Text, PropertiesOnRandomRecords) {
    Rng rng(77);
    for (int i = 0; i < 100000; ++i) {
        zelo_t r = rng.record();
        std::string e = zelo::to_string(r), s = zelo::to_short_string(r);
        ASSERT_EQ(std::strtod(e.c_str(), nullptr), zelo_tod(r)) << to_string(r) << " " << e;
        double back = std::trunc(std::ldexp(std::strtod(s.c_str(), nullptr), 31 - int(r.iwl)));
        ASSERT_EQ(back, double(r.mant)) << to_string(r) << " " << s;
        ASSERT_LE(s.size(), e.size()) << to_string(r);
    }
}

struct ParseRow { const char *text; std::size_t used; zelo_t want; };

// Expected records: the documented results of zelo_init_d for these values.
const ParseRow kParse[] = {
    {"1.5", 3, R(0x30000000, 2)},
    {"-1.5", 4, R(0xd0000000, 2)},
    {"0.1", 3, R(0x06666666, 1)},
    {"-0.1", 4, R(0xf999999a, 1)},
    {".5", 2, R(0x20000000, 1)},
    {"5.", 2, R(0x28000000, 4)},
    {"3", 1, R(0x30000000, 3)},
    {"1e2", 3, R(0x32000000, 8)},
    {"12345E0", 7, R(0x30390000, 15)},
    {"1073741824", 10, R(0x40000000, 31)},
    {"1073741824.5", 12, R(0x7fffffff, 31, OVF)},
    {"-1e10", 5, R(0x80000000, 31, OVF)},
    {"inf", 3, R(0x7fffffff, 31, OVF)},
    {"-Infinity", 9, R(0x80000000, 31, OVF)},
    {"nan", 3, R(0x80000000, 31, OVF)},
    {"-0", 2, R(0, 1)},
    {"0e999999999", 11, R(0, 1)},
    {"1e-10", 5, R(0, 1)},
    // beyond the range of double: as the infinity or zero it rounds to
    {"1e400", 5, R(0x7fffffff, 31, OVF)},
    {"-1e400", 6, R(0x80000000, 31, OVF)},
    {"1e-400", 6, R(0, 1)},
    {"-0.0001e-99999", 14, R(0, 1)},
    // a prefix is read; the rest is left to the caller
    {"1.5x", 3, R(0x30000000, 2)},
    {"1e", 1, R(0x40000000, 1)},
    {"2e+", 1, R(0x40000000, 2)},
    {"0x10", 1, R(0, 1)},
    {"infinit", 3, R(0x7fffffff, 31, OVF)},
    {"1,5", 1, R(0x40000000, 1)},
};

TEST(Text, FromChars) {
    for (const ParseRow &row : kParse) {
        SCOPED_TRACE(row.text);
        number x = R(0x12345678, 9, OVF | 0x8);
        auto res = zelo::from_chars(row.text, row.text + std::strlen(row.text), x);
        EXPECT_EQ(res.ec, std::errc{});
        EXPECT_EQ(std::size_t(res.ptr - row.text), row.used);
        EXPECT_TRUE(x.record() == row.want) << to_string(x.record());
        auto whole = zelo::parse(row.text);
        EXPECT_EQ(whole.has_value(), row.used == std::strlen(row.text));
        if (whole) {
            EXPECT_TRUE(whole->record() == row.want);
        }
    }
}

TEST(Text, MalformedTextIsRefused) {
    const char *bad[] = {"", "-", ".", "-.", "e5", ".e5", "+1", " 1", "abc", "in", "-n", "--1", "\t0"};
    for (const char *text : bad) {
        SCOPED_TRACE(std::string("'") + text + "'");
        number x = R(0x12345678, 9, OVF | 0x8);
        auto res = zelo::from_chars(text, text + std::strlen(text), x);
        EXPECT_EQ(res.ec, std::errc::invalid_argument);
        EXPECT_EQ(res.ptr, text);
        EXPECT_TRUE(x.record() == R(0x12345678, 9, OVF | 0x8));
        EXPECT_FALSE(zelo::parse(text).has_value());
    }
}

// Parsing agrees with the library's own conversion of the nearest double
// (strtod in the C locale is correctly rounded).
TEST(Text, AgreesWithInitD) {
    const char *texts[] = {
        "0.30000000000000004", "3.14159265358979323846264338327950288", "-2.718281828459045",
        "1.9999999990686774253845214843749999", "1.99999999906867742538452148437500001",
        "0.00000000093132257461547851562", "1073741823.99999999", "-1073741824.0000001",
        "123456.789e-3", "9007199254740993", "4.9e-324", "1.7976931348623157e308",
        "0.1000000000931322574615478515625", "-149130.80859375",
    };
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        zelo_t want;
        zelo_init_d(&want, std::strtod(text, nullptr));
        auto got = zelo::parse(text);
        ASSERT_TRUE(got.has_value());
        EXPECT_TRUE(got->record() == want) << to_string(got->record()) << " vs " << to_string(want);
    }
    // Every short string reads back at its word length through the same path.
    for (const TextRow &row : kText) {
        if (row.r.iwl > 31) continue;
        SCOPED_TRACE(row.shortest);
        auto got = zelo::parse(row.shortest);
        ASSERT_TRUE(got.has_value());
        zelo_t want;
        zelo_init_d(&want, std::strtod(row.shortest, nullptr));
        EXPECT_TRUE(got->record() == want);
    }
}

} // namespace
