// The C++ layer: every operator and function returns exactly the record of the
// C function it names, on a table of records; construction and access.
// Built twice, as C++17 and as C++20.
#include "support.h"

#include <zelo_functions.h>
#include <zelo_text.hpp>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <cstdint>
#include <sstream>
#include <type_traits>
#include <vector>

namespace {

using zelo::number;

// Records chosen to reach every branch the operators map onto: zeros of several
// word lengths, the constants, the mantissa -2^31, word lengths 0, 1, 30 and 31,
// tiny and unnormalized mantissas, and error sets (named and unnamed bits).
const zelo_t kRecords[] = {
    R(0, 0),          R(0, 1),           R(0, 17),          R(0x40000000, 1),  R(0xc0000000, 1),
    R(0x6487ed51, 2), R(0x80000000, 31), R(0x7fffffff, 31), R(0x30000000, 2),  R(0xd0000000, 2),
    R(0x06666666, 1), R(0xf999999a, 1),  R(1, 0),           R(0xffffffff, 0),  R(0x7fffffff, 0),
    R(0x80000000, 0), R(0x80000000, 1),  R(0x40000000, 11), R(0x10000000, 1),  R(0x64000000, 7),
    R(0x70000000, 3), R(0x90000000, 3),  R(0x40000000, 30), R(0xc0000001, 30), R(3, 5),
    R(0x12345678, 5, UNF), R(0xa0000000, 1, DOM | OVF),
    R(0x40000000, 4, 0x10), R(0x55555555, 20, OVF | UNF | DOM), R(0x80000001, 5),
};

// Compares the stored fields one by one, so a result with the right value but another word length
// or error set fails. The value comparison would be too weak here: zelo_eq calls 1 at word length
// 1 and 1 at word length 2 equal, but they are different records.
bool same(number a, zelo_t b) { return a.mant() == b.mant && a.iwl() == b.iwl && a.err() == b.err; }

std::string case_name(zelo_t a, zelo_t b) { return "a = " + to_string(a) + ", b = " + to_string(b); }

// Crosses the table with itself, so each pair is tried in both orders and each record also meets
// itself. That matters for subtraction, division and pow, where swapping the operands changes the
// result. Divisors include zeros and the mantissa -2^31, and for those the C function's own answer
// is the expected one.
TEST(Cpp, BinaryOperatorsAreTheCFunctions) {
    for (zelo_t a : kRecords) {
        for (zelo_t b : kRecords) {
            SCOPED_TRACE(case_name(a, b));
            number x = a, y = b;
            EXPECT_TRUE(same(x + y, zelo_add(a, b)));
            EXPECT_TRUE(same(x - y, zelo_sub(a, b)));
            EXPECT_TRUE(same(x * y, zelo_mul(a, b)));
            EXPECT_TRUE(same(x / y, zelo_div(a, b)));
            EXPECT_TRUE(same(pow(x, y), zelo_pow(a, b)));
            // A compound assignment overwrites its left operand, so c is set back to x before each
            // of the following checks. Without that, each check would start from the result of the
            // one before.
            number c = x;
            EXPECT_TRUE(same(c += y, zelo_add(a, b)));
            c = x;
            EXPECT_TRUE(same(c -= y, zelo_sub(a, b)));
            c = x;
            EXPECT_TRUE(same(c *= y, zelo_mul(a, b)));
            c = x;
            EXPECT_TRUE(same(c /= y, zelo_div(a, b)));
            // The check above looks at the value the expression c /= y returns; this one looks at
            // what was stored in c.
            EXPECT_TRUE(same(c, zelo_div(a, b)));
            c = x;
            // Only the error set changes: mantissa and word length stay those of a, and the errors
            // of b are OR-ed in. For example, UNF merged with DOM | OVF leaves all three bits set.
            EXPECT_TRUE(same(c.merge_errors(y), R(uint32_t(a.mant), a.iwl, unsigned(a.err | b.err))));
        }
    }
}

// The C predicates return an int, 1 for true, so each is compared with 1 to give the bool that the
// C++ operator returns.
TEST(Cpp, ComparisonsAreTheCPredicates) {
    for (zelo_t a : kRecords) {
        for (zelo_t b : kRecords) {
            SCOPED_TRACE(case_name(a, b));
            number x = a, y = b;
            EXPECT_EQ(x == y, zelo_eq(a, b) == 1);
            EXPECT_EQ(x != y, zelo_neq(a, b) == 1);
            EXPECT_EQ(x < y, zelo_lss(a, b) == 1);
            EXPECT_EQ(x <= y, zelo_leq(a, b) == 1);
            EXPECT_EQ(x > y, zelo_gtr(a, b) == 1);
            EXPECT_EQ(x >= y, zelo_geq(a, b) == 1);
            // Here the expected answer is the == of the two zelo_t records, not zelo_eq as in the
            // lines above.
            EXPECT_EQ(zelo::same_record(x, y), a == b);
#if defined(__cpp_lib_three_way_comparison) && __cpp_lib_three_way_comparison >= 201907L
            // Built only where the standard library has three-way comparison. One ordering value
            // must answer all six relations just as the separate predicates do.
            auto o = x <=> y;
            EXPECT_EQ(o < 0, zelo_lss(a, b) == 1);
            EXPECT_EQ(o == 0, zelo_eq(a, b) == 1);
            EXPECT_EQ(o > 0, zelo_gtr(a, b) == 1);
            EXPECT_EQ(o <= 0, zelo_leq(a, b) == 1);
            EXPECT_EQ(o >= 0, zelo_geq(a, b) == 1);
            EXPECT_EQ(o != 0, zelo_neq(a, b) == 1);
            // The ordering type also allows "unordered", for which <, == and > are all false. The
            // table holds records with the domain bit set, and even those must compare as less,
            // equal or greater.
            EXPECT_NE(o, std::partial_ordering::unordered);
#endif
        }
    }
}

// Collects rows that pair a C++ function with its C counterpart, then runs each row over the whole
// record table. Most candidates come from the macro list ZELO_FUNCTIONS; operators and functions
// that need an extra argument or a pointer are added by hand as small lambdas.
TEST(Cpp, UnaryFunctionsAreTheCFunctions) {
    using F = zelo_t (*)(zelo_t);
    using G = number (*)(number);
    // Both members are plain function pointers, so a lambda used in a row must not capture
    // anything.
    struct Row { const char *name; G cpp; F c; };
    // Every one-record function of the interface list under its own name
    // (zelo.hpp leaves out the ones it spells as operators), then the rest.
    std::vector<Row> rows;
    // A row for the function n(x) if the C++ layer has one (argument-dependent lookup).
    auto named = [&rows](const char *name, F c, auto cpp) {
        // The lambda passed as cpp names n(x) in its return type. If no such function accepts a
        // number, the lambda is simply not invocable and no row is added, instead of the build
        // failing. This works because named is itself generic: the branch not taken is never
        // instantiated, so the conversion to G is not attempted either.
        if constexpr (std::is_invocable_v<decltype(cpp), number>) rows.push_back({name, G(cpp), c});
    };
// For the name sin this becomes named("sin", zelo_sin, ...) with a lambda that calls sin(x). The
// parameter has to be auto: lookup of n then waits until x is known to be a number and finds the
// function in namespace zelo.
#define NAMED_R_R(n) named(#n, zelo_##n, [](auto x) -> decltype(n(x)) { return n(x); });
// Expands to nothing. The shapes below are defined as this name, so their entries in the list
// leave no code behind.
#define NAMED_OTHER(n)
#define NAMED_R_RR NAMED_OTHER
#define NAMED_R_RI NAMED_OTHER
#define NAMED_R_RP NAMED_OTHER
#define NAMED_I_R NAMED_OTHER
#define NAMED_I_RR NAMED_OTHER
#define NAMED_I_RE NAMED_OTHER
#define NAMED_L_R NAMED_OTHER
#define NAMED_D_R NAMED_OTHER
#define NAMED_P_P NAMED_OTHER
#define NAMED_S_P NAMED_OTHER
#define NAMED_S_PI NAMED_OTHER
#define NAMED_S_PL NAMED_OTHER
#define NAMED_S_PD NAMED_OTHER
#define NAMED_S_PM NAMED_OTHER
#define NAMED_S_PE NAMED_OTHER
#define NAMED_S_PR NAMED_OTHER
// Pastes the shape onto NAMED_ to select one of the macros above. A shape that is new to the list
// needs its own NAMED_ line here and a matching #undef below; otherwise its entries stay
// unexpanded and do not compile.
#define VISIT(shape, n) NAMED_##shape(n)
    ZELO_FUNCTIONS(VISIT)
#undef VISIT
#undef NAMED_S_PR
#undef NAMED_S_PE
#undef NAMED_S_PM
#undef NAMED_S_PD
#undef NAMED_S_PL
#undef NAMED_S_PI
#undef NAMED_S_P
#undef NAMED_P_P
#undef NAMED_D_R
#undef NAMED_L_R
#undef NAMED_I_RE
#undef NAMED_I_RR
#undef NAMED_I_R
#undef NAMED_R_RP
#undef NAMED_R_RI
#undef NAMED_R_RR
#undef NAMED_OTHER
#undef NAMED_R_R
    rows.insert(rows.end(), {
        {"neg", [](number x) { return -x; }, zelo_neg},
        {"unary +", [](number x) { return +x; }, [](zelo_t a) { return a; }},
        {"shl 3", [](number x) { return shl(x, 3); }, [](zelo_t a) { return zelo_shl(a, 3); }},
        {"shr 33", [](number x) { return shr(x, 33); }, [](zelo_t a) { return zelo_shr(a, 33); }},
        {"normalized", [](number x) { return x.normalized(); }, [](zelo_t a) { zelo_min_iwl(&a); return a; }},
        {"clear_errors", [](number x) { return x.clear_errors(); }, [](zelo_t a) { zelo_erremptyset(&a); return a; }},
    });
    for (const Row &row : rows) {
        for (zelo_t a : kRecords) {
            SCOPED_TRACE(std::string(row.name) + " of " + to_string(a));
            EXPECT_TRUE(same(row.cpp(number(a)), row.c(a)));
        }
    }
}

TEST(Cpp, AccessAndPredicates) {
    for (zelo_t a : kRecords) {
        SCOPED_TRACE(to_string(a));
        number x = a;
        EXPECT_TRUE(x.record() == a);
        EXPECT_EQ(x.mant(), a.mant);
        EXPECT_EQ(x.iwl(), a.iwl);
        EXPECT_EQ(x.err(), a.err);
        EXPECT_EQ(x.to_double(), zelo_tod(a));
        EXPECT_EQ(static_cast<double>(x), zelo_tod(a));
        EXPECT_EQ(x.to_int(), zelo_toi(a));
        EXPECT_EQ(x.to_long(), zelo_tol(a));
        EXPECT_EQ(signbit(x), zelo_sign(a) == 1);
        EXPECT_EQ(x.any_error(), zelo_errtstset(a) == 1);
        EXPECT_EQ(x.overflow(), zelo_errisset(a, OVF) == 1);
        EXPECT_EQ(x.underflow(), zelo_errisset(a, UNF) == 1);
        EXPECT_EQ(x.domain(), zelo_errisset(a, DOM) == 1);
        // The two targets start with different mantissas, word lengths and error bits. If modf
        // left any old field in place, or merged the old error set into the new one, the
        // comparison of ip with ip_c could show it.
        zelo_t ip_c = R(0xdeadbeef, 9, OVF | 0x8);
        number ip = R(0x12345, 3, OVF);
        EXPECT_TRUE(same(modf(x, &ip), zelo_modf(a, &ip_c)));
        EXPECT_TRUE(same(ip, ip_c));
        // The integral part is optional: with a null pointer the fractional part is still
        // returned.
        EXPECT_TRUE(same(modf(x, nullptr), zelo_modf(a, nullptr)));
    }
}

// A record's value is mant * 2^(iwl - 31), and integers take the smallest word length that keeps
// the mantissa's magnitude within 2^30. So 100 is 0x32000000 at word length 8: 838860800 / 2^23 =
// 100. At word length 31 this ends at 2^30, and 2^30 + 1 already saturates with the overflow bit.
// INT_MIN gets that bit too, although the mantissa -2^31 at word length 31 holds its value
// exactly.
TEST(Cpp, Construction) {
    struct Row { const char *name; number got; zelo_t want; };
    // Expected records: the constructors' documented results.
    const Row rows[] = {
        {"default", number(), R(0, 0)},
        {"default, braces", number{}, R(0, 0)},
        {"int 3", number(3), R(0x30000000, 3)},
        {"int -3", number(-3), R(0xd0000000, 3)},
        {"int 100", number(100), R(0x32000000, 8)},
        {"int 2^30", number(1 << 30), R(0x40000000, 31)},
        {"int 2^30 + 1", number((1 << 30) + 1), R(0x7fffffff, 31, OVF)},
        {"int INT_MIN", number(INT_MIN), R(0x80000000, 31, OVF)},
        {"short -1", number(short(-1)), R(0xc0000000, 1)},
        {"unsigned char 5", number(static_cast<unsigned char>(5)), R(0x28000000, 4)},
        {"long 12345", number(12345L), R(0x30390000, 15)},
        {"long LONG_MIN", number(LONG_MIN), R(0x80000000, 31, OVF)},
        {"long long -2^40", number(-(1LL << 40)), R(0x80000000, 31, OVF)},
        {"long long -3", number(-3LL), R(0xd0000000, 3)},
        {"unsigned 2^31", number(0x80000000u), R(0x7fffffff, 31, OVF)},
        {"unsigned long long max", number(~0ull), R(0x7fffffff, 31, OVF)},
        {"double 1.5", number(1.5), R(0x30000000, 2)},
        {"double -0.1", number(-0.1), R(0xf999999a, 1)},
        {"float 0.5", number(0.5f), R(0x20000000, 1)},
        {"raw record", number(R(0x12345678, 40, OVF | 0x8000)), R(0x12345678, 40, OVF | 0x8000)},
        {"from_mask", number::from_mask(0x12345678, 5), R(0x12345678, 5)},
        {"zero", number::zero(), R(0, 0)},
        {"one", number::one(), R(0x40000000, 1)},
        {"pi", number::pi(), R(0x6487ed51, 2)},
        {"min", number::min(), R(0x80000000, 31)},
        {"max", number::max(), R(0x7fffffff, 31)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(same(row.got, row.want)) << to_string(row.got.record());
    }
    // Integers convert implicitly (exact, or saturated with the overflow bit);
    // doubles only explicitly, since truncation drops bits without a trace.
    static_assert(std::is_convertible_v<int, number>);
    static_assert(std::is_convertible_v<unsigned long, number>);
    static_assert(std::is_convertible_v<zelo_t, number>);
    // A double converts only explicitly: the implicit conversion is declared so
    // that every use of it stops with a message naming zelo::number(x)
    // (compile_fail_* tests), never compiled silently.
    static_assert(std::is_constructible_v<number, double>);
    // The language turns a bool into an int without being asked, so the result of a comparison
    // could otherwise become the number 0 or 1 unnoticed.
    static_assert(!std::is_constructible_v<number, bool>);
    static_assert(!std::is_constructible_v<number, const char *>);
    // Reading a double needs to_double() or a static_cast. An implicit conversion would let a
    // number slip into double arithmetic.
    static_assert(!std::is_convertible_v<number, double>);
    // The class adds no storage to the C record and can be copied byte by byte like it.
    static_assert(std::is_trivially_copyable_v<number> && sizeof(number) == sizeof(zelo_t));
}

// A default number is zelo_0, which stays zero without an error bit in a
// product or quotient with records of every word length up to 31; the zero of
// zelo_init, {0, 17}, overflows in a product with 100000 (word length 18) and
// in a quotient by pi or 0.001.
TEST(Cpp, DefaultIsZeroInProducts) {
    // No record here is zero, because each one also serves as a divisor below.
    const zelo_t others[] = {R(0x30d40000, 18) /* 100000 */, R(0x40000000, 31), R(0xc0000000, 31), R(0x7fffffff, 31),
                             R(0x80000000, 31), R(0x6487ed51, 2), R(0x0010624d, 1) /* 0.001 */, R(1, 0),
                             R(0x12345678, 31)};
    for (zelo_t b : others) {
        SCOPED_TRACE(to_string(b));
        for (number r : {number{} * b, b * number(), number{} / b}) {
            // Testing r == 0 alone would not be enough, since comparison can call a tiny mantissa
            // equal to zero: zelo_eq of {1, 0} and {0, 1} is 1. The mantissa is therefore checked
            // as well.
            EXPECT_TRUE(r == 0 && r.mant() == 0 && !r.any_error()) << to_string(r.record());
        }
    }
    EXPECT_TRUE(number{} * 100000 == 0 && !(number{} * 100000).any_error());
    zelo_t init;
    zelo_init(&init);
    EXPECT_TRUE(same(number(init) * 100000, R(0x7fffffff, 31, OVF)));
}

// The integer constructors are constexpr and build what zelo_init_i and
// zelo_init_l build, on the edges of every word length and of every type.
TEST(Cpp, IntegersAreInitIAndInitL) {
    std::vector<long long> values = {0, 1, -1, 2, -2, 3, -3, 5, 100, 12345, INT_MAX, INT_MIN, LLONG_MAX, LLONG_MIN};
    // The word length changes just past a power of two, so each ±2^k is tried with both
    // neighbours. For example, 4 is 0x40000000 at word length 3, while 5 needs word length 4 and
    // becomes 0x28000000. The last rounds pass 2^30, where saturation begins, and the range of a
    // 32-bit int.
    for (int k = 0; k <= 32; ++k) {
        for (long long d = -1; d <= 1; ++d) {
            values.push_back((1LL << k) + d);
            values.push_back(-(1LL << k) + d);
        }
    }
    for (long long v : values) {
        SCOPED_TRACE(v);
        zelo_t l;
        // zelo_init_l takes a long, which may be narrower than long long. Clamping first keeps the
        // cast from changing the value, and the expected record stays right because whatever gets
        // clamped lies far beyond 2^30 and saturates either way.
        zelo_init_l(&l, v < LONG_MIN ? LONG_MIN : v > LONG_MAX ? LONG_MAX : long(v));
        EXPECT_TRUE(same(number(v), l));
        // Each narrower type is tried only with values it can hold, since the cast would otherwise
        // build a different integer. The unsigned case below leaves out negative values for the
        // same reason: they would wrap to huge ones.
        if (v >= LONG_MIN && v <= LONG_MAX) {
            EXPECT_TRUE(same(number(long(v)), l));
        }
        if (v >= INT_MIN && v <= INT_MAX) {
            zelo_t i;
            zelo_init_i(&i, int(v));
            EXPECT_TRUE(same(number(int(v)), i));
        }
        if (v >= 0) {
            EXPECT_TRUE(same(number(static_cast<unsigned long long>(v)), l));
        }
    }
    zelo_t u;
    zelo_init_l(&u, LONG_MAX);
    EXPECT_TRUE(same(number(~0ull), u));
    EXPECT_TRUE(same(number(static_cast<unsigned char>(200)), number(200).record()));
    EXPECT_TRUE(same(number(short(-32768)), number(-32768).record()));
    // usable in constant expressions
    constexpr number c = -(1 << 30), d = 3, z{}, raw = zelo_t{5, 40, 3};
    static_assert(c.mant() == -0x40000000 && c.iwl() == 31 && c.err() == 0);
    static_assert(d.mant() == 0x30000000 && d.iwl() == 3);
    // Shift binds tighter than |, so the first argument is 2^30 + 1, the smallest positive integer
    // that overflows.
    static_assert(number(1 << 30 | 1).err() == ZELO_ERR_OVERFLOW && number(INT_MIN).mant() == INT_MIN);
    static_assert(z.mant() == 0 && z.iwl() == 0 && z.err() == 0 && raw.iwl() == 40 && raw.err() == 3);
    // from_mask stores its arguments as given: it neither normalizes the mantissa nor limits the
    // word length to 31.
    static_assert(number::from_mask(7, 300).mant() == 7 && number::from_mask(7, 300).iwl() == 300);
    EXPECT_TRUE(same(z, zelo_0));
    zelo_t mask;
    zelo_init_mask(&mask, -12345, 65535);
    EXPECT_TRUE(same(number::from_mask(-12345, 65535), mask));
    // the constexpr constants are the exported ones
    EXPECT_TRUE(same(number::zero(), zelo_0));
    EXPECT_TRUE(same(number::one(), zelo_1));
    EXPECT_TRUE(same(number::pi(), zelo_pi));
    EXPECT_TRUE(same(number::min(), zelo_min));
    EXPECT_TRUE(same(number::max(), zelo_max));
}

TEST(Cpp, Literals) {
    using namespace zelo::literals;
    EXPECT_TRUE(same(1.5_zelo, R(0x30000000, 2)));
    EXPECT_TRUE(same(0.1_zelo, R(0x06666666, 1)));
    // A literal has no sign, so this negates 0.1_zelo. It matches number(-0.1) because conversion
    // truncates toward zero: 0.1 * 2^30 = 107374182.4 gives 0x06666666, and its negative is
    // 0xf999999a.
    EXPECT_TRUE(same(-0.1_zelo, R(0xf999999a, 1)));
    EXPECT_TRUE(same(1e10_zelo, R(0x7fffffff, 31, ZELO_ERR_OVERFLOW)));
    EXPECT_TRUE(same(3_zelo, R(0x30000000, 3)));
    EXPECT_TRUE(same(1073741825_zelo, R(0x7fffffff, 31, ZELO_ERR_OVERFLOW)));
    constexpr number twelve = 12_zelo;
    static_assert(twelve.iwl() == 5);
    for (const char *text : {"0.30000000000000004", "2.718281828459045", "1073741823.5", "1e-9"}) {
        zelo_t want;
        // The expected record goes through the nearest double, so parse has to drop the same bits
        // as a conversion from double does.
        zelo_init_d(&want, std::strtod(text, nullptr));
        number got = zelo::parse(text).value();
        EXPECT_TRUE(same(got, want)) << text;
    }
    EXPECT_TRUE(same(2.718281828459045_zelo, zelo::parse("2.718281828459045").value().record()));
    EXPECT_TRUE(same(1073741823.5_zelo, zelo::parse("1073741823.5").value().record()));
}

TEST(Cpp, NumericLimits) {
    using L = std::numeric_limits<number>;
    static_assert(L::is_specialized && L::is_signed && !L::is_integer && L::is_exact && L::is_bounded);
    static_assert(!L::has_infinity && !L::has_quiet_NaN && !L::is_iec559 && !L::is_modulo);
    static_assert(L::digits == 31 && L::radix == 2 && L::digits10 == 9);
    // The range is not symmetric: lowest() is -2^31, while max() is 2^31 - 1.
    static_assert(L::max().mant() == 0x7fffffff && L::lowest().mant() == INT_MIN);
    EXPECT_TRUE(same(L::max(), zelo_max));
    EXPECT_TRUE(same(L::lowest(), zelo_min));
    // The smallest positive value is mantissa 1 at word length 0, which is 2^-31. There is no
    // separate subnormal range, so denorm_min() is the same.
    EXPECT_EQ(L::min().to_double(), std::ldexp(1.0, -31));
    EXPECT_EQ(L::denorm_min().to_double(), std::ldexp(1.0, -31));
    // epsilon: the step of 1 as the library holds it
    EXPECT_EQ(zelo_tod(R(0x40000001, 1)) - 1.0, L::epsilon().to_double());
    // digits10 decimal digits survive a round trip, max_digits10 tell records apart
    EXPECT_EQ(L::digits10, int(std::floor(L::digits * std::log10(2.0))));
    // 31 * log10(2) is about 9.33, which gives 9 for digits10 and, from 10.33 rounded up, 11 here.
    EXPECT_EQ(L::max_digits10, int(std::ceil(1 + L::digits * std::log10(2.0))));
    // Both has_ flags are false, so these functions have no special value to return and give the
    // zero record.
    EXPECT_TRUE(same(L::infinity(), zelo_0) && same(L::quiet_NaN(), zelo_0));
}

// The expression of the usual formula reads as in the C it stands for.
TEST(Cpp, MixedExpressions) {
    zelo_t a, z, two;
    zelo_init_d(&a, 0.5);
    zelo_init_i(&z, 9);
    zelo_init_i(&two, 2);
    number x = a, zz = z;
    // The int 2 becomes the record that zelo_init_i builds, so the mixed expression matches the C
    // calls field by field.
    EXPECT_TRUE(same(sin(x) * 2 + sqrt(zz), zelo_add(zelo_mul(zelo_sin(a), two), zelo_sqrt(z))));
    EXPECT_TRUE(same(2 * x - 1, zelo_sub(zelo_mul(two, a), zelo_1)));
    EXPECT_TRUE(same(1 / x, zelo_div(zelo_1, a)));
    EXPECT_TRUE(x < 1 && 1 > x && x != 1 && x == number(0.5) && 0 <= x);
    // The qualified name is needed: an int argument does not lead lookup into namespace zelo.
    EXPECT_TRUE(same(zelo::sqrt(4), zelo_sqrt(R(0x40000000, 3))));
}

TEST(Cpp, StreamOutput) {
    struct Row { zelo_t a; const char *want; };
    // The value is printed in short form: 0x06666666 at word length 1 lies slightly below 0.1 and
    // still prints as 0.1. Error bits without a name are gathered into one hexadecimal number
    // after the names.
    const Row rows[] = {
        {R(0x30000000, 2), "1.5 {0x30000000, 2}"},
        {R(0xd0000000, 3), "-3 {0xd0000000, 3}"},
        {R(0x7fffffff, 31, OVF), "2147483647 {0x7fffffff, 31, OVERFLOW}"},
        {R(0, 1, UNF | DOM), "0 {0x00000000, 1, UNDERFLOW|DOMAIN}"},
        {R(0x06666666, 1, 0x8010), "0.1 {0x06666666, 1, 0x8010}"},
        {R(0x40000000, 0, OVF | UNF | DOM | 0x18), "0.5 {0x40000000, 0, OVERFLOW|UNDERFLOW|DOMAIN|0x18}"},
    };
    for (const Row &row : rows) {
        std::ostringstream os, value;
        os << zelo::with_record << number(row.a);
        EXPECT_EQ(os.str(), row.want);
        // by default, and after zelo::value_only, the value alone
        value << number(row.a) << ' ' << zelo::with_record << zelo::value_only << number(row.a);
        // The value alone is the part of the expected text before the brace, so the table does not
        // need a second column.
        const std::string v = std::string(row.want).substr(0, std::string(row.want).find(" {"));
        EXPECT_EQ(value.str(), v + ' ' + v);
    }
    // the flag belongs to its stream
    std::ostringstream a, b;
    a << zelo::with_record;
    b << number(3);
    EXPECT_EQ(b.str(), "3");
}

TEST(Cpp, ErrorNames) {
    EXPECT_EQ(zelo::error_names(0), "none");
    EXPECT_EQ(zelo::error_names(DOM), "DOMAIN");
    EXPECT_EQ(zelo::error_names(7), "OVERFLOW|UNDERFLOW|DOMAIN");
    // 0x8005 is 1 + 4 + 0x8000: the two named bits come first, in rising order, and the rest
    // follows in hexadecimal.
    EXPECT_EQ(zelo::error_names(0x8005), "OVERFLOW|DOMAIN|0x8000");
    EXPECT_EQ(zelo::error_names(0x10), "0x10");
}

} // namespace
