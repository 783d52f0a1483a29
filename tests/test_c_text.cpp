// The C text functions (zelo_text.h) against the C++ text layer on seeded
// random records, and zelo_parse against exact rational arithmetic on decimal
// strings that are not doubles. ZELO_TEXT_RECORDS sets how many records the
// differential test draws (the .ci check runs 10^6).
#include "support.h"

#include <zelo_text.h>
#include <zelo_text.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zelo::number;

std::string c_format(zelo_t x, int digits, unsigned flags = 0) {
    std::vector<char> buf(ZELO_TEXT_SIZE(x.iwl, digits < 0 ? 31 : digits) + ZELO_TEXT_RECORD_MAX);
    const int n = zelo_format_flags(buf.data(), buf.size(), x, digits, flags);
    EXPECT_EQ(size_t(n), std::strlen(buf.data()));
    return buf.data();
}

std::string cpp_fixed_stream(zelo_t x, int digits) {
    std::ostringstream os;
    os << zelo::with_record << std::fixed << std::setprecision(digits) << number(x);
    return os.str();
}

struct Parsed {
    int status;
    zelo_t r;
    size_t used;
};

Parsed c_parse(const std::string &s) {
    Parsed p{0, R(0x12345678, 7, 0x40), 0};
    const char *end = nullptr;
    p.status = zelo_parse(s.c_str(), &end, &p.r);
    p.used = size_t(end - s.c_str());
    return p;
}

// Unsigned integers of any size, little-endian 32-bit limbs: just enough for
// the exact references below.
struct Big {
    std::vector<uint32_t> w;
    explicit Big(uint64_t v = 0) {
        for (; v; v >>= 32) w.push_back(uint32_t(v));
    }
    void mul(uint32_t m, uint32_t add = 0) {
        uint64_t c = add;
        for (uint32_t &x : w) {
            c += uint64_t(x) * m;
            x = uint32_t(c);
            c >>= 32;
        }
        if (c) w.push_back(uint32_t(c));
    }
    void shl(unsigned k) {
        for (; k >= 16; k -= 16) mul(1u << 16);
        if (k) mul(1u << k);
    }
    uint32_t divmod(uint32_t d) { // this /= d, returns the remainder
        uint64_t r = 0;
        for (size_t i = w.size(); i-- > 0;) {
            r = (r << 32) | w[i];
            w[i] = uint32_t(r / d);
            r %= d;
        }
        while (!w.empty() && w.back() == 0) w.pop_back();
        return uint32_t(r);
    }
    std::string decimal() const {
        Big t = *this;
        std::string s;
        do {
            const uint32_t part = t.divmod(1000000000u);
            char b[16];
            std::snprintf(b, sizeof b, t.w.empty() ? "%u" : "%09u", part);
            s.insert(0, b);
        } while (!t.w.empty());
        return s;
    }
};

int cmp(const Big &a, const Big &b) {
    size_t n = std::max(a.w.size(), b.w.size());
    for (size_t i = n; i-- > 0;) {
        uint32_t x = i < a.w.size() ? a.w[i] : 0, y = i < b.w.size() ? b.w[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

Big pow10(unsigned q) {
    Big b(1);
    for (unsigned i = 0; i < q; ++i) b.mul(10);
    return b;
}

// The record zelo_init_d gives for the exact value ±digits * 10^exp10, from its
// definition: saturation beyond 2^30, else the smallest word length i >= 1
// with |x| <= 2^(i-1) and the mantissa trunc(|x| * 2^(31 - i)).
zelo_t exact_record(bool neg, const std::string &digits, int exp10) {
    Big num(0), den(1);
    for (char c : digits) num.mul(10, uint32_t(c - '0'));
    if (exp10 >= 0) num = [&] { Big t = num; for (int k = 0; k < exp10; ++k) t.mul(10); return t; }();
    else den = pow10(unsigned(-exp10));
    auto at_most_pow2 = [&](unsigned e) { Big d = den; d.shl(e); return cmp(num, d) <= 0; }; // |x| <= 2^e
    if (!at_most_pow2(30)) return neg ? R(0x80000000u, 31, OVF) : R(0x7fffffffu, 31, OVF);
    unsigned i = 1;
    while (!at_most_pow2(i - 1)) ++i;
    Big scaled = num;
    scaled.shl(31 - i);
    uint32_t m = 0; // the largest m with m * den <= |x| * 2^(31 - i), bit by bit
    for (int b = 30; b >= 0; --b) {
        Big t = den;
        t.mul(m | (1u << b));
        if (cmp(t, scaled) <= 0) m |= 1u << b;
    }
    if (m == 0) return R(0, 1);
    return R(neg ? 0u - m : m, i);
}

zelo_t random_record(SplitMix64 &g) {
    const uint64_t u = g.next();
    uint32_t mant = uint32_t(u);
    switch ((u >> 32) & 15) { // some edges: zero, one unit, the extreme mantissas, short mantissas
    case 0: mant = 0; break;
    case 1: mant = (u >> 40) & 1 ? 1u : 0xffffffffu; break;
    case 2: mant = (u >> 40) & 1 ? 0x80000000u : 0x7fffffffu; break;
    case 3: mant >>= (u >> 44) & 31; break;
    case 4: mant &= ~0u << ((u >> 44) & 31); break;
    default: break;
    }
    const unsigned iwl = unsigned((u >> 49) & 31);
    unsigned err = 0;
    if (((u >> 54) & 3) == 0) err = unsigned(u >> 56) & 7;
    if (((u >> 54) & 15) == 1) err |= 0x10u << ((u >> 58) & 7);
    return R(mant, iwl, err);
}

long records_to_draw() {
    const char *env = std::getenv("ZELO_TEXT_RECORDS");
    return env ? std::atol(env) : 100000;
}

// Every record format of the C functions against the C++ layer: std::fixed at
// 0 ... 40 digits with the record (the stream's form), the exact string; the
// sizes the header promises; and both parsers on the exact string (a double)
// and on the fixed one (the exact reference where that is no double).
TEST(CText, AgainstCppLayer) {
    SplitMix64 g{20261221};
    const long n = records_to_draw();
    long not_double = 0, via_double_differs = 0;
    for (long k = 0; k < n; ++k) {
        const zelo_t x = random_record(g);
        const int digits = int(g.next() % 41);
        const std::string fixed = c_format(x, digits, ZELO_TEXT_RECORD);
        ASSERT_EQ(fixed, cpp_fixed_stream(x, digits)) << to_string(x) << " at " << digits;
        const std::string value = c_format(x, digits);
        ASSERT_EQ(fixed.substr(0, value.size()), value);
        ASSERT_LT(value.size(), ZELO_TEXT_SIZE(x.iwl, digits));
        const std::string exact = c_format(x, ZELO_TEXT_EXACT);
        ASSERT_EQ(exact, zelo::to_string(x));
        ASSERT_LT(exact.size(), ZELO_TEXT_EXACT_SIZE(x.iwl));
        ASSERT_LT(exact.size(), size_t(ZELO_TEXT_EXACT_MAX));
        const std::string shortest = c_format(x, ZELO_TEXT_SHORT);
        ASSERT_EQ(shortest, zelo::to_short_string(x));

        // the record form reads back to the record itself, with either value
        for (const std::string &form : {c_format(x, ZELO_TEXT_EXACT, ZELO_TEXT_RECORD),
                                        c_format(x, ZELO_TEXT_SHORT, ZELO_TEXT_RECORD)}) {
            const Parsed pr = c_parse(form + "tail");
            ASSERT_EQ(pr.r, x) << form;
            ASSERT_EQ(pr.used, form.size()) << form;
            ASSERT_EQ(pr.status, x.err & OVF ? ZELO_TEXT_OVERFLOW : ZELO_TEXT_OK);
            ASSERT_EQ(pr.r, zelo::parse(form)->record()) << form;
        }

        const Parsed pe = c_parse(exact);
        const auto ce = zelo::parse(exact);
        ASSERT_TRUE(ce.has_value());
        ASSERT_EQ(pe.used, exact.size());
        ASSERT_EQ(pe.r, ce->record()) << exact;
        ASSERT_EQ(pe.status, pe.r.err ? ZELO_TEXT_OVERFLOW : ZELO_TEXT_OK);

        // the fixed string is a double only when it has all the digits
        const Parsed pf = c_parse(value);
        ASSERT_EQ(pf.used, value.size());
        std::string d = value;
        const bool neg = d[0] == '-';
        if (neg) d.erase(0, 1);
        const size_t point = d.find('.');
        int exp10 = 0;
        if (point != std::string::npos) {
            exp10 = -int(d.size() - point - 1);
            d.erase(point, 1);
        }
        const zelo_t want = exact_record(neg, d, exp10);
        ASSERT_EQ(pf.r, want) << value;
        ASSERT_EQ(pf.status, want.err ? ZELO_TEXT_OVERFLOW : ZELO_TEXT_OK);
        const zelo_t via_double = zelo::parse(value)->record();
        if (value.size() < exact.size()) ++not_double;
        if (!(via_double == want)) ++via_double_differs;
    }
    RecordProperty("records", std::to_string(n));
    RecordProperty("rounded_strings", std::to_string(not_double));
    RecordProperty("nearest_double_differs", std::to_string(via_double_differs));
    std::printf("%ld records; %ld rounded strings, %ld of them read one unit off through the nearest double\n", n,
                not_double, via_double_differs);
}

// Random decimals of up to 40 digits with a point anywhere and an exponent:
// zelo_parse gives the exact reference every time, and the C++ layer (nearest
// double, then zelo_init_d) the same wherever it reads the same text.
TEST(CText, ParseRandomDecimals) {
    SplitMix64 g{7};
    long differs = 0;
    for (int k = 0; k < 20000; ++k) {
        const unsigned len = 1 + unsigned(g.next() % 40);
        std::string digits;
        for (unsigned j = 0; j < len; ++j) {
            const uint64_t u = g.next();
            digits += char('0' + ((u & 7) == 0 ? 9 : (u & 7) == 1 ? 0 : (u >> 8) % 10));
        }
        const bool neg = g.next() & 1;
        const unsigned point = unsigned(g.next() % (len + 1));
        const int e = int(g.next() % 41) - 25;
        std::string text = std::string(neg ? "-" : "") + digits.substr(0, point) + "." + digits.substr(point);
        if (e != 0) text += std::string("e") + std::to_string(e);
        const Parsed p = c_parse(text);
        const zelo_t want = exact_record(neg, digits, e - int(len - point));
        ASSERT_EQ(p.used, text.size()) << text;
        ASSERT_EQ(p.r, want) << text;
        ASSERT_EQ(p.status, want.err ? ZELO_TEXT_OVERFLOW : ZELO_TEXT_OK) << text;
        if (!(zelo::parse(text)->record() == want)) ++differs;
    }
    std::printf("20000 decimals: the nearest double reads %ld of them one unit off\n", differs);
}

// The grammar: what is read, the status, and the record, against the C++
// from_chars on the same text (every number here is exactly a double, or
// beyond the range).
TEST(CText, ParseGrammar) {
    const char *cases[] = {
        "", "-", ".", "-.", "+1", " 1", "e5", "5.", ".5", "-.5", "1e", "1e+", "1e-", "1E5", "1e+5x", "1.5e-3",
        "12.5.3", "0x10", "00012", "-0", "0.000", "0e99999999999999999999999", "1e99999999999999999999999",
        "1e-99999999999999999999999", "-1e-99999999999999999999999", "inf", "-Infinity", "INFINITE", "infinit",
        "nan", "-NaN", "nan(abc_1)", "nan(", "nan()", "nan(a-b)", "in", "na", "1073741824", "1073741824.0000",
        "1073741824.5", "-1073741824", "-1073741825", "1073741825", "4294967296", "2147483648", "0.5", "1",
        "2", "3", "0.25", "4.0", "4.5", "1e9", "1073741823.5", "0.0000000004656612873077392578125",
        "0.00000000046566128730773925781", "1e-10", "123456789012345678901234567890e-20",
        // the record form, taken whole only as a record prints it, with its short or exact value
        "1.5 {0x60000000, 1}", "1.5 {0x60000000, 1}x", "1.50 {0x60000000, 1}", "1.5 {0x60000000, 2}",
        "1.5 {0x60000000,1}", "1.5 {0x6000000, 1}", "1.5 {0X60000000, 1}", "1.5  {0x60000000, 1}",
        "0.75 {0x60000000, 0, UNDERFLOW|DOMAIN|0x40}", "0.75 {0x60000000, 0, DOMAIN|UNDERFLOW}",
        "0.75 {0x60000000, 0, underflow}", "0.75 {0x60000000, 0, 0x0}", "0.75 {0x60000000, 0, }",
        "2147483647 {0x7fffffff, 31, OVERFLOW}", "-2147483648 {0x80000000, 31, OVERFLOW|0xfff8}",
        "-5*2^9 {0xfffffffb, 40}", "0 {0x00000000, 40000}", "0 {0x00000000, 65536}",
        "0.1 {0x06666666, 1}", "0.0999999998137354850769042968750 {0x06666666, 1}",
        "0.09999999981373548507690429687500 {0x06666666, 1}", "-0 {0x00000000, 1}",
        "0.000000000000000000000000000000000000000000000000000000001 {0x00000000, 1}",
    };
    for (const char *s : cases) {
        SCOPED_TRACE(s);
        const std::string text = s;
        const Parsed p = c_parse(text);
        number cx;
        const auto res = zelo::from_chars(text.data(), text.data() + text.size(), cx);
        if (res.ec != std::errc{}) {
            EXPECT_EQ(p.status, ZELO_TEXT_SYNTAX);
            EXPECT_EQ(p.used, 0u);
            EXPECT_EQ(p.r, R(0x12345678, 7, 0x40)); // left alone
            continue;
        }
        EXPECT_EQ(p.used, size_t(res.ptr - text.data()));
        EXPECT_EQ(p.r, cx.record());
        EXPECT_EQ(p.status, cx.record().err & OVF ? ZELO_TEXT_OVERFLOW : ZELO_TEXT_OK);
    }
    // a null string is no number; a null end or record is allowed
    EXPECT_EQ(zelo_parse(nullptr, nullptr, nullptr), ZELO_TEXT_SYNTAX);
    EXPECT_EQ(zelo_parse("1e40", nullptr, nullptr), ZELO_TEXT_OVERFLOW);
    EXPECT_EQ(zelo_parse("0.5", nullptr, nullptr), ZELO_TEXT_OK);
}

// Digits past the first 30 after the point still count where they decide
// the word length or the range, however many zeros come first.
TEST(CText, ParseLongTails) {
    const std::string zeros(5000, '0');
    const struct { std::string text; zelo_t want; } cases[] = {
        {"4." + zeros, R(0x40000000, 3)},
        {"4." + zeros + "1", R(0x20000000, 4)},
        {"1073741824." + zeros, R(0x40000000, 31)},
        {"1073741824." + zeros + "1", R(0x7fffffff, 31, OVF)},
        {"-1073741824." + zeros + "1", R(0x80000000, 31, OVF)},
        {"0.0999999999" + std::string(3000, '9'), R(0x06666666, 1)},
        {"0." + zeros + "1e5003", R(0x32000000, 8)},
        {zeros + "3" + zeros + "e-5001", R(0x13333333, 1)},
        {"1" + zeros + "e-5000", R(0x40000000, 1)},
        {"1" + zeros + "e-5001", R(0x06666666, 1)},
    };
    for (const auto &c : cases) {
        const Parsed p = c_parse(c.text);
        EXPECT_EQ(p.r, c.want) << c.text.substr(0, 40);
        EXPECT_EQ(p.used, c.text.size());
    }
}

// snprintf's contract at every buffer size: a prefix of the text, the NUL
// always, the whole length returned.
TEST(CText, Truncation) {
    const zelo_t xs[] = {R(0x9e3779b9, 9, OVF | DOM), R(0x7fffffff, 0), R(0, 17), R(0x80000000, 31, 0x100)};
    for (const zelo_t x : xs) {
        for (int digits : {-1, 0, 3, 40}) {
            const std::string full = c_format(x, digits, ZELO_TEXT_RECORD);
            for (size_t size = 0; size <= full.size() + 1; ++size) {
                std::vector<char> buf(size + 1, '#');
                const int n = zelo_format_flags(size ? buf.data() : nullptr, size, x, digits, ZELO_TEXT_RECORD);
                ASSERT_EQ(size_t(n), full.size());
                if (size == 0) continue;
                ASSERT_EQ(std::string(buf.data()), full.substr(0, size - 1));
                ASSERT_EQ(buf[size], '#'); // nothing past the buffer
            }
        }
    }
    char b[8];
    EXPECT_EQ(zelo_error_names(b, sizeof b, OVF | UNF | DOM | 0xfff8u), 32);
    EXPECT_STREQ(b, "OVERFLO");
}

// The suffixes: the error set alone, or the record, both as the C++ layer
// names them.
TEST(CText, Suffixes) {
    const zelo_t xs[] = {R(0x40000000, 1), R(0x7fffffff, 31, OVF), R(0xc0000000, 3, UNF | DOM | 0x30),
                         R(0x80000000, 65535, 0xffff)};
    for (const zelo_t x : xs) {
        const std::string names = zelo::error_names(x.err);
        EXPECT_EQ(c_format(x, 2, ZELO_TEXT_ERRORS), c_format(x, 2) + (x.err ? " {" + names + "}" : ""));
        const std::string rec = c_format(x, 2, ZELO_TEXT_RECORD | ZELO_TEXT_ERRORS);
        EXPECT_EQ(rec, c_format(x, 2) + zelo::cxx_detail::record_part(x));
        char b[64];
        EXPECT_EQ(zelo_error_names(b, sizeof b, x.err), int(names.size()));
        EXPECT_EQ(b, names);
    }
    // the longest suffix there is
    const zelo_t longest = R(0x80000000, 65535, 0xffff);
    EXPECT_EQ(c_format(longest, 0, ZELO_TEXT_RECORD).size(), c_format(longest, 0).size() + ZELO_TEXT_RECORD_MAX);
}

// Word lengths above 31: the integer mant * 2^(iwl - 31) in full, against
// big-integer arithmetic; every digit is worked out in the caller's buffer,
// or in a small one of the header's own when the text is short.
TEST(CText, WordLengthsAbove31) {
    SplitMix64 g{31};
    std::vector<unsigned> iwls = {32, 33, 62, 63, 64, 95, 96, 200, 222, 223, 1000, 65535};
    for (int k = 0; k < 60; ++k) iwls.push_back(32 + unsigned(g.next() % 600));
    for (const unsigned iwl : iwls) {
        const zelo_t x = random_record(g);
        const zelo_t r = R(uint32_t(x.mant), iwl, x.err);
        Big b(r.mant < 0 ? 0u - uint32_t(r.mant) : uint32_t(r.mant));
        b.shl(iwl - 31);
        const std::string digits = std::string(r.mant < 0 ? "-" : "") + b.decimal();
        SCOPED_TRACE(iwl);
        EXPECT_EQ(c_format(r, -1), digits);
        EXPECT_EQ(c_format(r, 3, ZELO_TEXT_RECORD),
                  digits + ".000" + zelo::cxx_detail::record_part(r));
        EXPECT_LT(digits.size(), ZELO_TEXT_EXACT_SIZE(iwl));
        // a buffer too small to work in: "" and an upper bound, which then suffices
        char small[4] = "###";
        const int bound = zelo_format_flags(small, sizeof small, r, 3, ZELO_TEXT_RECORD);
        const std::string full = c_format(r, 3, ZELO_TEXT_RECORD);
        const uint32_t mag = r.mant < 0 ? 0u - uint32_t(r.mant) : uint32_t(r.mant);
        if (mag == 0 || zelo_txt_digit_bound(mag, iwl - 31) <= 64) {
            EXPECT_EQ(size_t(bound), full.size());
            EXPECT_EQ(std::string(small), full.substr(0, 3));
        } else {
            EXPECT_GE(size_t(bound), full.size());
            EXPECT_STREQ(small, "");
        }
        std::vector<char> buf(size_t(bound) + 1);
        EXPECT_EQ(size_t(zelo_format_flags(buf.data(), buf.size(), r, 3, ZELO_TEXT_RECORD)), full.size());
        EXPECT_EQ(std::string(buf.data()), full);
    }
    // the longest text: -2^65535
    EXPECT_EQ(c_format(R(0x80000000, 65535), -1).size(), 19730u);
    EXPECT_GE(ZELO_TEXT_EXACT_SIZE(65535), 19731u);
    // zero at any word length is "0"
    EXPECT_EQ(c_format(R(0, 40000), -1), "0");
    EXPECT_EQ(c_format(R(0, 40000), 2), "0.00");
}

// frac_digits beyond what a record has pads zeros, up to ZELO_TEXT_FRAC_MAX.
TEST(CText, ManyDigits) {
    const zelo_t x = R(0xc0000001, 0);
    const std::string exact = c_format(x, -1);
    EXPECT_EQ(c_format(x, 31), exact);
    EXPECT_EQ(c_format(x, 40), exact + std::string(9, '0'));
    EXPECT_EQ(zelo_format(nullptr, 0, x, 1 << 30), 3 + ZELO_TEXT_FRAC_MAX);
}

} // namespace
