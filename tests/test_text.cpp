// Text of the C++ layer: exact and short decimal strings pinned against a table
// computed from exact rationals (text_cases.py), and parsing through the
// nearest double and zelo_init_d; the record form read back; the format
// format fields both formatters share; stream output.
#define HEX_PREFIX ""
#define HEX_PREFIX_UPPER ""
#include "format_cases.h"
#include "support.h"

#include <zelo_text.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iomanip>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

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

// Records beyond word length 31 (only zelo_init_mask makes them) are the
// integers mant * 2^(iwl - 31), written in that form by both strings; the
// form is printed only: from_chars reads the mantissa and stops at the '*'.
TEST(Text, BeyondTheModelAsMantissaTimesPowerOfTwo) {
    struct Row { zelo_t r; const char *text; std::size_t read; };
    const Row rows[] = {
        {R(1, 65535), "1*2^65504", 1},
        {R(0x7fffffff, 65535), "2147483647*2^65504", 10},
        {R(0x80000000, 65535), "-2147483648*2^65504", 11},
        {R(0x40000000, 65535), "1073741824*2^65504", 10},
        {R(0xffffffff, 33), "-1*2^2", 2},
        {R(3, 32, OVF), "3*2^1", 1},
        {R(0x12345677, 40000), "305419895*2^39969", 9},
        {R(0, 32), "0", 1},
        {R(0, 65535, DOM), "0", 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(to_string(row.r));
        EXPECT_EQ(zelo::to_string(row.r), row.text);
        EXPECT_EQ(zelo::to_short_string(row.r), row.text);
        std::ostringstream fixed;
        fixed << std::fixed << std::setprecision(3) << number(row.r);
        EXPECT_EQ(fixed.str().substr(0, fixed.str().find(' ')), row.text);
        number x;
        auto res = zelo::from_chars(row.text, row.text + std::strlen(row.text), x);
        EXPECT_EQ(res.ec, std::errc{});
        EXPECT_EQ(std::size_t(res.ptr - row.text), row.read);
        EXPECT_EQ(zelo::parse(row.text).has_value(), row.r.mant == 0);
    }
    // The form read back by hand gives the record's mantissa and word length.
    Rng rng(2026);
    for (int i = 0; i < 1000; ++i) {
        const zelo_t r = R(static_cast<std::uint32_t>(rng.next()), 32u + static_cast<unsigned>(rng.next() % 65504u));
        if (r.mant == 0) continue;
        const std::string s = zelo::to_string(r);
        const std::size_t star = s.find("*2^");
        ASSERT_NE(star, std::string::npos) << s;
        EXPECT_EQ(std::stoll(s.substr(0, star)), r.mant) << s;
        EXPECT_EQ(std::stoul(s.substr(star + 3)), r.iwl - 31u) << s;
    }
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

// Beyond the double range, the digits before the point, the zeros after it and
// the exponent decide together between overflow and zero, however long each
// run is: a run of zeros longer than the exponent's own digits can count, an
// exponent beyond 64 bits (it saturates, and still outweighs the digits).
TEST(Text, LongDigitRunsAndHugeExponents) {
    const std::string zeros(100001, '0'), more(200000, '0'), nines(30, '9');
    struct Row { std::string text; zelo_t want; };
    const Row rows[] = {
        {"0." + zeros + "1e1000000", R(0x7fffffff, 31, OVF)},   // 10^899998
        {"-0." + zeros + "1e1000000", R(0x80000000, 31, OVF)},
        {"1" + zeros + "e-1000000", R(0, 1)},                   // 10^-899999
        {"-1" + zeros + "e-1000000", R(0, 1)},
        {"1" + more + "e-200000", R(0x40000000, 1)},            // 1 exactly
        {"0." + more + "15e200001", R(0x30000000, 2)},          // 1.5 exactly
        {"1e" + nines, R(0x7fffffff, 31, OVF)},
        {"-1e-" + nines, R(0, 1)},
        {"0." + zeros + "1e" + nines, R(0x7fffffff, 31, OVF)},
        {"1" + zeros + "e-" + nines, R(0, 1)},
        {"0e" + nines, R(0, 1)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text.size() < 40 ? row.text : row.text.substr(0, 12) + "... (" + std::to_string(row.text.size()) + " characters)");
        number x = R(0x12345678, 9, OVF | 0x8);
        auto res = zelo::from_chars(row.text.data(), row.text.data() + row.text.size(), x);
        EXPECT_EQ(res.ec, std::errc{});
        EXPECT_EQ(res.ptr, row.text.data() + row.text.size());
        EXPECT_TRUE(x.record() == row.want) << to_string(x.record());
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

// The stream flags that choose the value's form; the values are worked by
// hand from the records.
TEST(Text, StreamFlags) {
    struct Row { zelo_t r; int prec; const char *fixed, *hex; };
    const Row rows[] = {
        {R(0x30000000, 2), 2, "1.50", "0x1.8"},
        {R(0xa8000000, 2), 1, "-2.8", "-0x2.c"},                   // -2.75: the half goes away from zero
        {R(0x50000000, 2), 0, "3", "0x2.8"},                       // 2.5
        {R(0x06666666, 1), 3, "0.100", "0x0.19999998"},            // 0.09999999962747...
        {R(0x3fffffff, 1), 6, "1.000000", "0x0.fffffffc"},         // 1 - 2^-30
        {R(0x7fffffff, 31), 2, "2147483647.00", "0x7fffffff"},
        {R(0x80000000, 31), 0, "-2147483648", "-0x80000000"},
        {R(0xffdf3b64, 1), 2, "-0.00", "-0x0.0083127"},            // -0.00199999986216
        {R(1, 0), 10, "0.0000000005", "0x0.00000002"},             // 2^-31
        {R(1, 35), 1, "1*2^4", "0x10"},                           // 16, beyond word length 31
        {R(0, 17), 2, "0.00", "0x0"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(to_string(row.r));
        std::ostringstream f, h, fr, hr;
        f << std::fixed << std::setprecision(row.prec) << number(row.r);
        h << std::hex << number(row.r);
        fr << zelo::with_record << std::fixed << std::setprecision(row.prec) << number(row.r);
        hr << std::hex << zelo::with_record << number(row.r);
        const std::string tail = zelo::cxx_detail::record_part(row.r);
        EXPECT_EQ(f.str(), row.fixed);
        EXPECT_EQ(h.str(), row.hex);
        EXPECT_EQ(fr.str(), row.fixed + tail);
        EXPECT_EQ(hr.str(), row.hex + tail);
    }
    std::ostringstream u, w, v;
    u << std::hex << std::uppercase << zelo::with_record << number(R(0x7ab00000, 3));
    EXPECT_EQ(u.str(), "0X7.AB {0x7ab00000, 3}");
    w << std::setw(24) << std::left << std::setfill('.') << zelo::with_record << number(R(0x30000000, 2)) << "|";
    EXPECT_EQ(w.str(), "1.5 {0x30000000, 2}.....|");
    v << std::setw(6) << number(R(0x30000000, 2)) << "|";
    EXPECT_EQ(v.str(), "   1.5|");
    // fixed rounding agrees with printf's correctly rounded digits away from ties
    Rng rng(99);
    for (int i = 0; i < 20000; ++i) {
        zelo_t r = rng.record();
        int prec = int(rng.next() % 12);
        char b[80];
        std::snprintf(b, sizeof b, "%.*f", prec, zelo_tod(r));
        std::ostringstream o;
        o << std::fixed << std::setprecision(prec) << number(r);
        std::string exact = zelo::to_string(r);
        std::size_t point = exact.find('.');
        bool tie = point != std::string::npos && exact.size() == point + 2 + std::size_t(prec) &&
                   exact.back() == '5';
        if (!tie) {
            ASSERT_EQ(o.str().substr(0, o.str().find(' ')), b) << to_string(r) << " precision " << prec;
        }
    }
}

TEST(Text, StreamInput) {
    struct Row { const char *text; bool ok; zelo_t want; const char *rest; };
    const Row rows[] = {
        {"1.5", true, R(0x30000000, 2), ""},
        {"  -0.1 rest", true, R(0xf999999a, 1), " rest"},
        {"+3", true, R(0x30000000, 3), ""},
        {"1e2x", true, R(0x32000000, 8), "x"},
        {"1.5,2", true, R(0x30000000, 2), ",2"},
        {"-Infinity", true, R(0x80000000, 31, ZELO_ERR_OVERFLOW), ""},
        {"1e400 ", true, R(0x7fffffff, 31, ZELO_ERR_OVERFLOW), " "},
        {"abc", false, R(0x12345678, 9, 9), ""},
        {"", false, R(0x12345678, 9, 9), ""},
        {"-", false, R(0x12345678, 9, 9), ""},
        {"1e", false, R(0x12345678, 9, 9), ""},
        {"1.5abc", true, R(0x30000000, 2), "abc"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string("'") + row.text + "'");
        std::istringstream in(row.text);
        number x = R(0x12345678, 9, 9);
        in >> x;
        EXPECT_EQ(!in.fail(), row.ok);
        EXPECT_TRUE(x.record() == row.want) << to_string(x.record());
        if (row.ok) {
            in.clear();
            std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(rest, row.rest);
        }
    }
    std::istringstream two("0.25 -7");
    number a, b;
    two >> a >> b;
    EXPECT_TRUE(a.record() == R(0x10000000, 1) && b.record() == R(0xc8000000, 4));
    EXPECT_TRUE(two.eof() && !two.fail());
    // what operator<< writes with std::fixed reads back through operator>>;
    // with the record, operator>> reads the value and leaves the record
    std::stringstream round;
    round << std::fixed << std::setprecision(3) << number(R(0x30000000, 2));
    number c;
    round >> c;
    EXPECT_TRUE(c.record() == R(0x30000000, 2));
}

// The format field parser and the field it asks for, as both formatters
// run them, through a small driver of replacement fields (every build; the
// strtod build takes printf's path for the double types).
std::string format_with(const char *fs, number x) {
    std::string out;
    const char *const end = fs + std::strlen(fs);
    for (const char *p = fs; p != end;) {
        if (*p != '{') {
            out += *p++;
            continue;
        }
        ++p;
        if (p != end && *p == ':') ++p;
        zelo::cxx_detail::field_format field;
        if (const char *bad = zelo::cxx_detail::parse_field_format(p, end, field)) throw std::runtime_error(bad);
        if (p == end || *p != '}') throw std::runtime_error("unterminated field");
        ++p;
        out += zelo::cxx_detail::formatted(x, field);
    }
    return out;
}

TEST(Text, FormatSpecifications) {
    for (const FormatCase &c : kFormatCases) EXPECT_EQ(format_with(c.field, c.r), c.want) << c.field << " " << to_string(c.r);
    for (const char *fs : kBadFormats) EXPECT_THROW((void)format_with(fs, number(1)), std::runtime_error) << fs;
    // the double types are printf's conversions of the exact double (std::format has no "0x")
    const char *fields[] = {"e", ".3e", "f", ".10f", ".0f", "g", ".15g", "a", ".4a", "E", "G", "A"};
    Rng rng(6502);
    for (int i = 0; i < 5000; ++i) {
        const zelo_t r = rng.record();
        for (const char *sp : fields) {
            const std::string conv = std::string("%") + sp, field = std::string("{:") + sp + "}";
            char b[128];
            std::snprintf(b, sizeof b, conv.c_str(), zelo_tod(r));
            std::string want = b;
            if (sp[std::strlen(sp) - 1] == 'a' || sp[std::strlen(sp) - 1] == 'A') want.erase(want[0] == '-' ? 1 : 0, 2);
            ASSERT_EQ(format_with(field.c_str(), r), want) << field << " " << to_string(r);
        }
    }
}

// The record form reads back to the identical record; a value that is not the
// record's is not taken with it, and from_chars then reads the value alone.
TEST(Text, RecordFormReadsBack) {
    Rng rng(1966);
    for (int i = 0; i < 100000; ++i) {
        zelo_t r = rng.record();
        r.err = static_cast<uint16_t>(rng.next() % 8 == 0 ? rng.next() : r.err);
        if (i % 16 == 0) r.iwl = static_cast<uint16_t>(32 + rng.next() % 65504);
        std::ostringstream os;
        os << zelo::with_record << number(r);
        const auto back = zelo::parse(os.str());
        ASSERT_TRUE(back.has_value()) << os.str();
        ASSERT_TRUE(back->record() == r) << os.str() << " -> " << to_string(back->record());
        // the exact value in front of the record is taken too
        const auto exact = zelo::parse(zelo::to_string(r) + zelo::cxx_detail::record_part(r));
        ASSERT_TRUE(exact.has_value() && exact->record() == r) << zelo::to_string(r);
    }
    struct Row { const char *text; bool whole; zelo_t want; };
    const Row rows[] = {
        {"1.5 {0x30000000, 2}", true, R(0x30000000, 2)},
        {"1.5 {0x30000000, 2, OVERFLOW|DOMAIN|0x10}", true, R(0x30000000, 2, OVF | DOM | 0x10)},
        {"1.5 {0x30000000, 2, overflow}", false, R(0x30000000, 2)}, // only the text a record prints
        {"1.5 {0x3000000, 2}", false, R(0x30000000, 2)},
        {"1.5 {0x30000000, 02}", false, R(0x30000000, 2)},
        {"1.5 {0x30000000, 2, DOMAIN|OVERFLOW}", false, R(0x30000000, 2)},
        {"-1 {0xffffffff, 31}", true, R(0xffffffff, 31)},
        {"1.5 {0x18000000, 1}", false, R(0x30000000, 2)},  // 0.75: the value disagrees, 1.5 alone is read
        {"1.5 {0x30000000, 3}", false, R(0x30000000, 2)},
        {"1.5 {0x30000000, 2", false, R(0x30000000, 2)},   // unterminated
        {"1.5 {0x30000000, 2, }", false, R(0x30000000, 2)},
        {"1.5 {0x30000000, 2, 0x0}", false, R(0x30000000, 2)},
        {"1.5 {0x130000000, 2}", false, R(0x30000000, 2)}, // nine digits
        {"1.5 {0x30000000, 65536}", false, R(0x30000000, 2)},
        {"1.50 {0x30000000, 2}", false, R(0x30000000, 2)},  // neither the short nor the exact text
        {"-3*2^9 {0xfffffffd, 40}", true, R(0xfffffffd, 40)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(zelo::parse(row.text).has_value(), row.whole);
        number x;
        const char *last = row.text + std::strlen(row.text);
        const auto res = zelo::from_chars(row.text, last, x);
        EXPECT_EQ(res.ec, std::errc{});
        EXPECT_TRUE(x.record() == row.want) << to_string(x.record());
        EXPECT_EQ(res.ptr == last, row.whole);
    }
}

// Damaged record forms (bytes changed, cut short) are read as far as they go:
// never past the end, and a whole read only of a consistent record form.
TEST(Text, DamagedRecordFormsAreReadSafely) {
    Rng rng(404);
    const char alphabet[] = "0123456789abcdefxX ,{}|-.*^OVERFLOWUNDERFLOWDOMAIN";
    for (int i = 0; i < 50000; ++i) {
        zelo_t r = rng.record();
        if (i % 8 == 0) r.iwl = static_cast<uint16_t>(rng.next());
        std::ostringstream os;
        os << zelo::with_record << number(r);
        std::string t = os.str();
        for (int k = int(rng.next() % 4); k >= 0; --k) {
            const std::size_t at = rng.next() % t.size();
            switch (rng.next() % 3) {
            case 0: t[at] = alphabet[rng.next() % (sizeof alphabet - 1)]; break;
            case 1: t.erase(at, 1 + rng.next() % 3); break;
            default: t.resize(at + 1); break;
            }
            if (t.empty()) t = "{";
        }
        number x;
        const auto res = zelo::from_chars(t.data(), t.data() + t.size(), x);
        ASSERT_TRUE(res.ptr >= t.data() && res.ptr <= t.data() + t.size()) << t;
        if (const auto back = zelo::parse(t)) {
            if (t.find('{') != std::string::npos) {
                // taken whole: the text is exactly what the record prints, or the value before it
                std::ostringstream again;
                again << zelo::with_record << *back;
                const std::string exact = zelo::to_string(*back) + zelo::cxx_detail::record_part(*back);
                ASSERT_TRUE(again.str() == t || exact == t) << t;
            }
        }
    }
}

// Through the double, the exact text comes back as the same record only where
// zelo_init_d picks the record's word length; the record form always does.
TEST(Text, ExactTextThroughTheDoubleLosesTheWordLength) {
    Rng rng(77);
    int same_through_double = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        const zelo_t r = rng.normalized();
        zelo_t clean = r;
        clean.err = 0;
        same_through_double += zelo::parse(zelo::to_string(clean))->record() == clean;
    }
    EXPECT_LT(same_through_double, n / 2);
}

#if defined(__cpp_lib_format) && __cpp_lib_format >= 201907L
TEST(Text, StdFormat) {
    for (const FormatCase &c : kFormatCases) {
        const number x = c.r;
        EXPECT_EQ(std::vformat(c.field, std::make_format_args(x, x)), c.want) << c.field;
    }
    for (const char *fs : kBadFormats) {
        const number x = 1;
        EXPECT_THROW((void)std::vformat(fs, std::make_format_args(x)), std::format_error) << fs;
    }
    const char *fields[] = {"{:e}", "{:.3f}", "{:g}", "{:a}", "{:+12.4f}", "{:*<14.2e}", "{:015.7g}"};
    Rng rng(4004);
    for (int i = 0; i < 5000; ++i) {
        const number x = rng.record();
        const double d = x.to_double();
        for (const char *s : fields)
            ASSERT_EQ(std::vformat(s, std::make_format_args(x)), std::vformat(s, std::make_format_args(d))) << s;
    }
}
#endif

} // namespace
