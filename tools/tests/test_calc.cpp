// zelo-calc's parser, evaluator and printer: expressions against exact records,
// malformed input against its message and column, exact decimal text.
#include "calc.h"
#include "decimal.h"
#include "report.h"
#include "support.h"

#include <zelo_functions.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

using zelo_calc::Kind;

// One string carries the record and the names of its error bits. Later tests compare these strings
// instead of raw structs, so a mismatch prints both sides in readable form.
std::string show(zelo_t z) { return zelo_calc::record_text(z) + " " + zelo_calc::err_names(z.err); }

// Pairs an expression with the record it must give. A record's value is mant * 2^(iwl - 31): for
// "3" the mantissa 0x30000000 is 3 * 2^28 and the word length is 3, so the value is 3 * 2^28 *
// 2^-28 = 3.
struct RecordCase {
    const char *expr;
    // Compared field by field, so the word length chosen by the library and the error set are part
    // of the expectation, not just the number the record stands for.
    zelo_t want;
};

// Expected records are the library's documented examples; where an example
// names a record that a literal would not build, the record is written raw.
const RecordCase kRecordCases[] = {
    // Integer literals through zelo_init_i (zelo_init_l beyond int).
    {"0", R(0, 1)},
    {"1", R(0x40000000, 1)},
    {"3", R(0x30000000, 3)},
    {"5", R(0x28000000, 4)},
    {"100", R(0x32000000, 8)},
    {"12345", R(0x30390000, 15)},
    {"0x10", R(0x40000000, 5)},
    {"1073741824", R(0x40000000, 31)},
    {"1073741825", R(0x7fffffff, 31, 1)},
    {"2147483647", R(0x7fffffff, 31, 1)},
    {"3000000000", R(0x7fffffff, 31, 1)},
    // Floating-point literals through zelo_init_d; unary minus is zelo_neg.
    {"1.5", R(0x30000000, 2)},
    {"-1.5", R(0xd0000000, 2)},
    {"0.1", R(0x06666666, 1)},
    {"-0.1", R(0xf999999a, 1)},
    {".25", R(0x10000000, 1)},
    {"0x1.8p0", R(0x30000000, 2)},
    {"1073741824.0", R(0x40000000, 31)},
    {"1e10", R(0x7fffffff, 31, 1)},
    {"-1e10", R(0x80000001, 31, 1)},
    {"1e-10", R(0, 1)},
    // Raw records and constants.
    {"{0x12345678, 5}", R(0x12345678, 5)},
    {"{0x40000000, 1, 2}", R(0x40000000, 1, 2)},
    {"{-0x40000000, 2, 3}", R(0xc0000000, 2, 3)},
    {"{ -1073741824 , 2 }", R(0xc0000000, 2)},
    {"{0x80000000, 31}", R(0x80000000, 31)},
    {"pi", R(0x6487ed51, 2)},
    {"min", R(0x80000000, 31)},
    {"max", R(0x7fffffff, 31)},
    // Sums and differences.
    {"1 + 1", R(0x40000000, 2)},
    {"{0x60000000, 1} + {0xf0000000, 1}", R(0x50000000, 1)},
    {"{1, 1} + {1, 1}", R(0, 1)},
    {"{0x60000000, 2} + 0.001", R(0x60083126, 2)},
    {"1 + max", R(0x7fffffff, 31, 1)},
    {"min + min", R(0x7fffffff, 31, 1)},
    {"{0x40000000, 1, 2} + {0x7fffffff, 31, 4}", R(0x7fffffff, 31, 7)},
    {"min - {0, 0}", R(0x7fffffff, 31, 1)},
    {"{0x80000001, 5} + {0x80000001, 5}", R(0x80000000, 6)},
    // Precedence and grouping (hand-derived: 1 + 2 is 3, 2 * 2 is 4, (2 - 1) - 1 is 0).
    {"1 + 1 * 2", R(0x60000000, 2)},
    {"(1 + 1) * 2", R(0x40000000, 3)},
    {"2 - 1 - 1", R(0, 1)},
    // Products and quotients.
    {"1.5 * 1.5", R(0x48000000, 2)},
    {"{0x60000000, 2} * -2", R(0xa0000000, 3)},
    {"pi * 2", R(0x6487ed50, 3)},
    {"pi * pi", R(0x4ef4f325, 4)},
    {"{0x40000000, 0} * {0x40000000, 0}", R(0x20000000, 0)},
    {"{0, 17} * {0xfffffffb, 20}", R(0x80000000, 31, 1)},
    {"1 / 1", R(0x40000000, 1)},
    {"{0x70000000, 3} / 2", R(0x70000000, 2)},
    {"{0x90000000, 3} / 2", R(0x90000000, 2)},
    {"1 / {0x60000000, 2}", R(0x15555554, 1)},
    {"1 / {0x10000000, 1}", R(0x40000000, 3)},
    {"{0x40000000, 10} / {0x10000000, 1}", R(0x40000000, 12)},
    {"1024 / 1", R(0x7fffffff, 31, 1)},
    {"{0x64000000, 7} / {0x70000000, 3}", R(0x72492000, 4)},
    {"{0x40000000, 11, 2} / {0, 5, 1}", R(0x7fffffff, 31, 7)},
    {"{1, 0, 3} / {0x40000000, 31}", R(0, 0, 3)},
    {"{0, 17} / 0.001", R(0x7fffffff, 31, 1)},
    {"0 / 0.001", R(0, 1)},
    {"1 / {0x40000000, 31}", R(0, 1)},
    // Single-operand operations and normalization.
    {"neg(min)", R(0x80000000, 31)},
    {"abs(min)", R(0x80000000, 31)},
    {"abs(-1.5)", R(0x30000000, 2)},
    {"shl({0x40000000, 1}, 1)", R(0x80000000, 1)},
    {"shl(1, 33)", R(0x80000000, 1)},
    {"shl(1, -1)", R(0, 1)},
    {"shr({0xffffffff, 5}, 4)", R(0xffffffff, 5)},
    {"norm({0, 17, 3})", R(0, 1, 3)},
    {"norm({3, 5})", R(0x30, 1)},
    {"norm({0xc0000001, 3})", R(0x80000002, 2)},
    // Integer and fractional parts.
    {"frac({0xa0000000, 1, 3})", R(0xe0000000, 1, 3)},
    {"frac({0xa8000000, 2})", R(0xe8000000, 2)},
    {"floor({0xa0000000, 1})", R(0x80000000, 1)},
    {"floor({0xe0000000, 0})", R(0x80000000, 0)},
    {"ceil({0xe0000000, 1})", R(0, 1)},
    {"ceil({0x58000000, 2})", R(0x60000000, 2)},
    {"round({0xe0000000, 1})", R(0xc0000000, 1)},
    {"round({0xb0000000, 2})", R(0xa0000000, 2)},
    {"round(0.5)", R(0x40000000, 1)},
    {"trunc({0x58000000, 2})", R(0x40000000, 2)},
    {"trunc({0xa8000000, 2})", R(0xc0000000, 2)},
    // Square root.
    {"sqrt(1)", R(0x40000000, 1)},
    {"sqrt(2)", R(0x5a820000, 1)},
    {"sqrt(4)", R(0x40000000, 2)},
    {"sqrt({0xc0000000, 3, 1})", R(0x40000000, 2, 5)},
    {"sqrt(pi)", R(0x716f0000, 1)},
    {"sqrt(max)", R(0x5a820000, 16)},
    {"sqrt({0x3fffffff, 1})", R(0x3fff8000, 1)},
    {"sqrt({0, 17, 5})", R(0, 0, 7)},
    {"sqrt({1, 0, 3})", R(0, 1, 3)},
    {"sqrt({3, 0})", R(0x00008000, 1)},
    // Circular functions.
    {"sin(1.0)", R(0x35daa900, 1)},
    {"sin({0x40000000, 1, 2})", R(0x35daa900, 1, 2)},
    {"sin(-1.0)", R(0xca255700, 1)},
    {"sin({0x6487ed51, 0})", R(0x2d413cbe, 1)},
    {"sin({0x6487ed51, 1})", R(0x40000000, 1)},
    {"sin(pi)", R(0x0000000c, 1)},
    {"sin({0x50000000, 4})", R(0xdd2ec308, 1)},
    {"sin({0x6487ed51, 12})", R(0, 31, 1)},
    {"cos(1.0)", R(0x22945016, 1)},
    {"cos(-1.0)", R(0x22945016, 1)},
    {"cos(0)", R(0x40000000, 1)},
    {"cos(pi)", R(0xc0000000, 1)},
    {"cos({0x6487ed51, 1})", R(0x00000002, 1)},
    {"cos({0x50000000, 3})", R(0x12278548, 1)},
    {"tan(1.0)", R(0x63ac9154, 1)},
    {"tan(-1.0)", R(0x9c536eac, 1)},
    {"tan(pi)", R(0xfffffff4, 1)},
    {"tan({0x3243f6ac, 2})", R(0x7fffffff, 31, 4)},
    // Inverse circular functions.
    {"atan(1)", R(0x6487ed51, 0)},
    {"atan({0x40000000, 1, 6})", R(0x6487ed51, 0, 6)},
    {"atan(-1)", R(0x9b7812af, 0)},
    {"atan(0.5)", R(0x1dac66fc, 1)},
    {"atan({0x60000000, 2})", R(0x4ff05da8, 1)},
    {"atan({0x60000000, 3})", R(0x59f62188, 1)},
    {"atan({0x40000000, 16})", R(0x64876d50, 1)},
    {"asin(1)", R(0x6487ed51, 1)},
    {"asin(-1)", R(0x9b7812af, 1)},
    {"asin(2)", R(0x7fffffff, 31, 4)},
    {"asin(-0.5)", R(0xde7d20ac, 1)},
    {"asin(0.8)", R(0x3b591ffe, 1)},
    {"acos(1)", R(0, 0)},
    {"acos(-1)", R(0x6487ed51, 2)},
    {"acos(0)", R(0x6487ed51, 1)},
    {"acos(-0.5)", R(0x43056654, 2)},
    {"acos(0.8)", R(0x292ecd4e, 1)},
    // Exponential, logarithms, power.
    {"exp(0)", R(0x40000000, 1)},
    {"exp(1)", R(0x2b7e1516, 3)},
    {"exp(-1)", R(0x178b5636, 1)},
    {"exp({0x40000000, 0, 4})", R(0x6984a6a0, 1, 4)},
    {"exp({1, 0})", R(0x3fffff28, 1)},
    {"exp({0x54000000, 4})", R(0x46ed509a, 16)},
    {"exp(20)", R(0x39d61116, 30)},
    {"exp(21)", R(0x7fffffff, 31, 1)},
    {"exp(-20)", R(0x00000002, 1)},
    {"exp(-21)", R(0, 0, 2)},
    {"log2(0)", R(0x80000000, 31, 4)},
    {"log2(1)", R(0, 0)},
    {"log2(-1)", R(0, 0, 4)},
    {"log2(2)", R(0x40000018, 1)},
    {"log2({0x40000000, 0})", R(0xc0000018, 1)},
    {"log2({0x20000000, 0})", R(0xbffffff0, 2)},
    {"log2(pi)", R(0x69b21ce8, 1)},
    {"log2({0xc0000000, 2, 3})", R(0x40000018, 1, 7)},
    {"log2(max)", R(0x45e44536, 6, 1)},
    {"log2({8, 0})", R(0x8e000000, 5, 2)},
    {"log(0)", R(0, 1, 4)},
    {"log10(0)", R(0, 1, 4)},
    {"log(1)", R(0, 0)},
    {"log(2)", R(0x2c5c860e, 1)},
    {"log10(2)", R(0x13441357, 1)},
    {"log({0x40000000, 0})", R(0xd3a37a12, 1)},
    {"log({0x50000000, 4})", R(0x49aec6ed, 2)},
    {"log10({0x50000000, 4})", R(0x3ffffffc, 1)},
    {"log(max)", R(0x60e3f3d6, 5, 1)},
    {"log10(max)", R(0x5428706c, 4, 1)},
    {"pow(2, {0x60000000, 2})", R(0x7ffffef4, 3)},
    {"pow(4, {0x40000000, 0})", R(0x7fffff24, 1)},
    {"pow(2, 1)", R(0x7fffff30, 1)},
    {"pow(pi, 1)", R(0x6487ece0, 2)},
    {"pow(-2, {0x60000000, 2})", R(0x7ffffef4, 3, 4)},
    {"pow(-1, {0x60000000, 2})", R(0x40000000, 1, 4)},
    {"pow(0, {0x60000000, 2})", R(0x40000000, 1, 4)},
    {"pow(2, {0, 31})", R(0x7fffffff, 31, 1)},
    {"pow(10, 10)", R(0x7fffffff, 31, 1)},
    // Hyperbolic functions.
    {"sinh(0)", R(0, 1)},
    {"cosh(0)", R(0x40000000, 1)},
    {"sinh({0x40000000, 0})", R(0x2159a033, 1)},
    {"cosh({0x40000000, 0})", R(0x482b066c, 1)},
    {"sinh(1)", R(0x4b367f14, 1)},
    {"cosh(1)", R(0x62c1d544, 1)},
    {"sinh(-1)", R(0xb4c980ec, 1)},
    {"sinh({0x50000000, 3})", R(0x4a34059c, 7)},
    {"cosh({0x50000000, 4})", R(0x560a773c, 14)},
    {"sinh(21)", R(0, 1, 3)},
    {"tanh(0)", R(0, 0)},
    {"tanh(1)", R(0x30bdf56c, 1)},
    {"tanh(-1)", R(0xcf420a94, 1)},
    {"tanh({0x20000000, 0})", R(0x0facbf48, 1)},
    {"tanh(2)", R(0x3db2a0bc, 1)},
    {"tanh({0x52000000, 4})", R(0x3fffc000, 1)},
    {"tanh(21)", R(0x40000000, 1, 3)},
    {"tanh(-21)", R(0x40000000, 1, 3)},
    // Composed functions: DOMAIN for atan2(0, 0), OVERFLOW where the result
    // does not fit, the arguments' bits carried; exact results where they exist.
    {"atan2(0, 0)", R(0, 1, 4)},
    {"atan2({0, 5, 2}, {0, 0, 1})", R(0, 0, 7)},
    {"atan2(0, 1)", R(0, 1)},
    {"atan2(0, -1)", R(0x6487ed50, 2)},      // 0 + zelo_pi
    {"atan2(1, 0)", R(0x6487ed50, 1)},       // pi/2 at word length 1, minus 0
    {"atan2(-1, 0)", R(0x9b7812ae, 1)},
    {"atan2(1, {0x40000000, 1, 4})", R(0x6487ed51, 0, 4)},
    {"hypot(3, 4)", R(0x50000000, 3)},
    {"hypot(0, 0)", R(0, 1)},
    {"hypot(-5, 0)", R(0x50000000, 3)},
    {"hypot(min, 0)", R(0x7ffffffe, 31, 1)},  // 2^31 does not fit
    {"hypot(max, max)", R(0x7fffffff, 31, 1)},
    {"hypot(1000000000, 1000000000)", R(0x544b2fb8, 31)},
    {"hypot({0x40000000, 1, 2}, 0)", R(0x40000000, 1, 2)},
    {"exp2(10)", R(0x40000000, 11)},
    {"exp2(-3)", R(0x10000000, 0)},
    {"exp2(31)", R(0x7fffffff, 31, 1)},
    {"exp2(-40)", R(0, 0)},
    {"exp2({0x40000000, 1, 4})", R(0x40000000, 2, 4)},
    {"cbrt(-8)", R(0xc0000000, 2)},
    {"cbrt(0)", R(0, 1)},
    {"cbrt(1000000000)", R(0x7d000000, 10)},
    {"cbrt({0x80000000, 3})", R(0xc0000000, 2)},   // -8 with mantissa -2^31
    {"cbrt({0xc0000000, 4, 1})", R(0xc0000000, 2, 1)},
    {"min(1, {0x40000000, 2, 4})", R(0x40000000, 1, 4)},
    {"max(1, {0x40000000, 2, 4})", R(0x40000000, 2, 4)},
    {"min(2, 2.0)", R(0x40000000, 2)},
    {"min(min, max)", R(0x80000000, 31)},
    {"1 + max(1, 2)", R(0x60000000, 2)},
};

// Runs each table row through parse and then evaluate. A row that fails to parse or gives an int
// ends the test there, while a wrong record is reported and the loop goes on to the next row.
TEST(Calc, ExpressionsGiveTheDocumentedRecords) {
    for (const auto &c : kRecordCases) {
        zelo_calc::Parsed p = zelo_calc::parse(c.expr);
        // Has to be a fatal check: a failed parse leaves root empty, and the next statement
        // dereferences it.
        ASSERT_TRUE(p.root) << c.expr << ": " << p.error.message;
        zelo_calc::Value v = zelo_calc::evaluate(*p.root);
        // The kind says which member of the value holds the answer. Reading rec from a
        // comparison's result would check a member that does not carry it.
        ASSERT_EQ(v.kind, Kind::Record) << c.expr;
        // Stricter than the language's own ==. The number 1 is both {0x40000000, 1} and
        // {0x20000000, 2}, which kIntCases expects to compare equal, yet here the second would
        // fail as the wrong word length.
        EXPECT_TRUE(v.rec.mant == c.want.mant && v.rec.iwl == c.want.iwl && v.rec.err == c.want.err)
            << c.expr << ": got " << show(v.rec) << ", want " << show(c.want);
    }
}

// For expressions whose result is a plain int: comparisons, which yield 0 or 1, and the functions
// sign and toi.
struct IntCase {
    const char *expr;
    int want;
};

// Several rows sit where operands of different word length meet. {1, 0} is 2^-31 but counts as
// equal to {0, 1}: at word length 1 its mantissa shifts right to 0. The mantissa 0xffffffff is -1
// and stays -1 when shifted, so that record is unequal to zero and less than it. sign gives 1 for
// a negative record, and toi rounds downward: {0xa0000000, 1} is -1.5 and becomes -2.
const IntCase kIntCases[] = {
    {"max > min", 1},
    {"min < max", 1},
    {"{1, 0} == {0, 1}", 1},
    {"{0xffffffff, 0} == {0, 1}", 0},
    {"{0xffffffff, 0} < {0, 1}", 1},
    {"1 == {0x20000000, 2}", 1},
    {"1 >= {0x7fffffff, 0}", 1},
    {"1 > {0x7fffffff, 0}", 1},
    {"{0, 0} != {0, 17}", 0},
    {"1 <= 0.5", 0},
    {"(pi == pi)", 1},
    {"sign(0)", 0},
    {"sign({0x80000000, 0})", 1},
    {"toi({0xa0000000, 1})", -2},
    {"toi(max)", 2147483647},
};

// Same path as the record test, but the answer is read from ival after the kind has been confirmed
// as Int.
TEST(Calc, ComparisonsAndIntFunctions) {
    for (const auto &c : kIntCases) {
        zelo_calc::Parsed p = zelo_calc::parse(c.expr);
        ASSERT_TRUE(p.root) << c.expr << ": " << p.error.message;
        zelo_calc::Value v = zelo_calc::evaluate(*p.root);
        ASSERT_EQ(v.kind, Kind::Int) << c.expr;
        EXPECT_EQ(v.ival, c.want) << c.expr;
    }
}

// Every operator is one library call; the trace lists them in evaluation order.
TEST(Calc, TraceHasOneCallPerOperator) {
    // Operands come before the operator that uses them, so the list also pins down grouping:
    // "1/3*3" divides before the last literal is even built. Names need not match the spelling in
    // the expression: trunc runs zelo_modf, and a raw record with error set 5 takes one
    // zelo_init_mask and two zelo_erraddset calls, one for each bit of 4 + 1.
    struct {
        const char *expr;
        std::vector<std::string> calls;
    } cases[] = {
        {"sin(1.0)", {"zelo_init_d", "zelo_sin"}},
        {"1/3*3", {"zelo_init_i", "zelo_init_i", "zelo_div", "zelo_init_i", "zelo_mul"}},
        {"-pi", {"zelo_pi", "zelo_neg"}},
        {"{0x40000000, 1, 5} < 3000000000", {"zelo_init_mask", "zelo_erraddset", "zelo_erraddset", "zelo_init_l", "zelo_lss"}},
        {"pow(2, 0.5) - trunc(max)", {"zelo_init_i", "zelo_init_d", "zelo_pow", "zelo_max", "zelo_modf", "zelo_sub"}},
        // ^ is zelo_pow: over unary minus on its left, grouped from the right.
        {"-2^2", {"zelo_init_i", "zelo_init_i", "zelo_pow", "zelo_neg"}},
        {"2^-1", {"zelo_init_i", "zelo_init_i", "zelo_neg", "zelo_pow"}},
        {"(-2)^2", {"zelo_init_i", "zelo_neg", "zelo_init_i", "zelo_pow"}},
        {"2^3^2", {"zelo_init_i", "zelo_init_i", "zelo_init_i", "zelo_pow", "zelo_pow"}},
        {"2*3^2", {"zelo_init_i", "zelo_init_i", "zelo_init_i", "zelo_pow", "zelo_mul"}},
        // A composition's every call, here min's comparison and error merge.
        {"min(1, 2)", {"zelo_init_i", "zelo_init_i", "zelo_lss", "zelo_errmergeset"}},
    };
    for (const auto &c : cases) {
        zelo_calc::Parsed p = zelo_calc::parse(c.expr);
        ASSERT_TRUE(p.root) << c.expr;
        // A new vector for each case keeps the calls of one expression from running into the list
        // of the next.
        std::vector<zelo_calc::TraceCall> trace;
        zelo_calc::evaluate(*p.root, &trace);
        std::vector<std::string> got;
        // Keeps the function names and drops arguments and results, which are checked separately
        // on "1/3" below.
        for (const auto &t : trace) got.push_back(t.function);
        EXPECT_EQ(got, c.calls) << c.expr;
    }
    // Operands and results as records: the division's operands are the two literals.
    zelo_calc::Parsed p = zelo_calc::parse("1/3");
    std::vector<zelo_calc::TraceCall> trace;
    zelo_calc::evaluate(*p.root, &trace);
    // Fatal because the lines below index up to element 2. The three calls are the literal 1, the
    // literal 3 and the division.
    ASSERT_EQ(trace.size(), 3u);
    // Arguments are stored as text with the error set written out even when it is 0, and in
    // operand order, so a swapped division would show here.
    EXPECT_EQ(trace[2].args, (std::vector<std::string>{"{0x40000000, 1, 0}", "{0x30000000, 3, 0}"}));
    EXPECT_EQ(show(trace[0].result), show(R(0x40000000, 1)));
    EXPECT_EQ(show(trace[1].result), show(R(0x30000000, 3)));
}

// The long double side is computed from the values of the records the inputs became.
TEST(Calc, LongDoubleFromTheInputRecords) {
    // The reference value follows the same expression in long double arithmetic. For "0.1" it
    // starts from 0x06666666 * 2^-30, about 0.0999999996, not from the decimal 0.1. In the last
    // row the record result stays at -2^31, because the negated mantissa does not fit, while the
    // reference is +2147483648.
    struct {
        const char *expr;
        long double want;
    } cases[] = {
        {"1 / {0x60000000, 2}", 1.0L / 3.0L},
        {"0.1", std::ldexp((long double)0x06666666, -30)},
        {"sin(1.0)", std::sin(1.0L)},
        {"pow(2, 0.5) * 2", std::sqrt(2.0L) * 2},
        {"-{0x80000000, 31}", 2147483648.0L},
    };
    for (const auto &c : cases) {
        zelo_calc::Parsed p = zelo_calc::parse(c.expr);
        ASSERT_TRUE(p.root) << c.expr;
        // Exact equality works because the expected side performs the same long double operations
        // on the same starting values; a tolerance would hide a reference taken from the typed
        // decimals.
        EXPECT_EQ(zelo_calc::evaluate(*p.root).ref, c.want) << c.expr;
    }
    zelo_calc::Parsed p = zelo_calc::parse("sqrt(-4)");
    // NaN compares unequal to itself, so this case cannot be a row in the table above.
    EXPECT_TRUE(std::isnan(zelo_calc::evaluate(*p.root).ref));
}

// The library's functions by name, from the interface list rather than from
// the calculator's own table.
struct LibraryFunction {
    // Full name including the zelo_ prefix, which is the form the calculator's function table uses
    // in its calls member.
    std::string name;
    // One of these seven pointers is set per entry, and which one is set tells the wiring test how
    // to call the function. In the member names the letters before the underscore give the result
    // and those after it the arguments: r a record, i an int, p a pointer to a record. The macros
    // below fill the members by position, so their order must not change without changing the
    // macros.
    zelo_t (*r_r)(zelo_t) = nullptr;
    zelo_t (*r_rr)(zelo_t, zelo_t) = nullptr;
    zelo_t (*r_ri)(zelo_t, int) = nullptr;
    // The pointer is an output: the function returns one record and writes a second through it.
    zelo_t (*r_rp)(zelo_t, zelo_t *) = nullptr;
    int (*i_r)(zelo_t) = nullptr;
    int (*i_rr)(zelo_t, zelo_t) = nullptr;
    // Works on the record in place and returns a pointer to a record, so a caller that wants to
    // keep the original passes a copy.
    zelo_t *(*p_p)(zelo_t *) = nullptr;
};

// Expands the library's own function list into one table entry per function of a callable shape.
// ZELO_FUNCTIONS applies VISIT to each pair of shape and name, VISIT pastes the shape onto LIB_,
// and the chosen macro appends an entry.
std::vector<LibraryFunction> library_functions() {
    std::vector<LibraryFunction> v;
// For n = sin this appends {"zelo_sin", zelo_sin}: #n makes the text and ## makes the identifier,
// so name and pointer cannot drift apart. The members after the given one keep their null
// defaults.
#define LIB_R_R(n) v.push_back(LibraryFunction{"zelo_" #n, zelo_##n});
// Each nullptr skips one pointer member. The count of them places the function in the member with
// the matching signature, here the second.
#define LIB_R_RR(n) v.push_back(LibraryFunction{"zelo_" #n, nullptr, zelo_##n});
#define LIB_R_RI(n) v.push_back(LibraryFunction{"zelo_" #n, nullptr, nullptr, zelo_##n});
#define LIB_R_RP(n) v.push_back(LibraryFunction{"zelo_" #n, nullptr, nullptr, nullptr, zelo_##n});
#define LIB_I_R(n) v.push_back(LibraryFunction{"zelo_" #n, nullptr, nullptr, nullptr, nullptr, zelo_##n});
#define LIB_I_RR(n) v.push_back(LibraryFunction{"zelo_" #n, nullptr, nullptr, nullptr, nullptr, nullptr, zelo_##n});
#define LIB_P_P(n) v.push_back(LibraryFunction{"zelo_" #n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, zelo_##n});
// Expands to nothing, which leaves functions of the shapes aliased to it out of the table.
#define LIB_OTHER(n)
// These shapes are not compared, but they still need a definition. A shape in the list without a
// LIB_ macro would remain as a call to an undeclared name and stop the build.
#define LIB_I_RE LIB_OTHER
#define LIB_L_R LIB_OTHER
#define LIB_D_R LIB_OTHER
#define LIB_S_P LIB_OTHER
#define LIB_S_PI LIB_OTHER
#define LIB_S_PL LIB_OTHER
#define LIB_S_PD LIB_OTHER
#define LIB_S_PM LIB_OTHER
#define LIB_S_PE LIB_OTHER
#define LIB_S_PR LIB_OTHER
// The extra level is needed because the list passes the shape as a bare word: VISIT(R_RI, shl)
// becomes LIB_R_RI(shl), which is then expanded in turn.
#define VISIT(shape, n) LIB_##shape(n)
    ZELO_FUNCTIONS(VISIT)
#undef VISIT
    return v;
}

// Wiring: every function and operator of the language calls the library
// function it names, with its operands in order, on records of every kind.
TEST(Calc, EveryNameCallsItsLibraryFunction) {
    // Stays alive and unchanged for the whole test, because find returns pointers into it.
    const std::vector<LibraryFunction> lib = library_functions();
    auto find = [&](const std::string &name) -> const LibraryFunction * {
        for (const auto &f : lib)
            if (f.name == name) return &f;
        // Null means the calculator's table names a function that the library list does not have
        // in a comparable shape; callers turn that into a fatal failure before using the pointer.
        return nullptr;
    };
    // Chosen to reach the corners of the format: the most negative mantissa, a negative mantissa
    // with two error bits, a saturated value, zero at a word length other than 1, and the largest
    // word length the parser accepts.
    const zelo_t records[] = {R(0x35daa900, 1), R(0x80000000, 31), R(0xc0000001, 0, 5), R(0x7fffffff, 31, 1),
                              R(0x12345678, 7, 2), R(0, 17), R(0x40000000, 65535)};
    // Writes the record as a literal the parser reads back field for field. The mantissa is
    // printed as a signed decimal, so 0x80000000 becomes -2147483648.
    auto raw = [](zelo_t z) {
        return "{" + std::to_string(z.mant) + ", " + std::to_string(z.iwl) + ", " + std::to_string(z.err) + "}";
    };
    // Uses a non-fatal check because gtest's fatal ones return without a value, which a lambda
    // returning a Value cannot do. On a failed parse it hands back an empty Value, so the
    // comparison after it still has something to read.
    auto eval = [](const std::string &expr) {
        zelo_calc::Parsed p = zelo_calc::parse(expr);
        EXPECT_TRUE(p.root) << expr << ": " << p.error.message;
        return p.root ? zelo_calc::evaluate(*p.root) : zelo_calc::Value{};
    };
    // Counts comparisons, so that the last check of the test can prove the loop reached each
    // function with each record.
    size_t checked = 0;
    for (const auto &f : zelo_calc::function_table()) {
        // A composed function runs several library calls, so there is no single function to
        // compare it with.
        if (f.composed) continue; // Calc.ComposedFunctions
        const LibraryFunction *g = find(f.calls);
        ASSERT_NE(g, nullptr) << f.name << " names " << f.calls;
        for (const zelo_t &a : records) {
            // Picks the record three places further on, wrapping around: index 0 pairs with 3 and
            // index 5 with 1. With seven records the partner is never the record itself, so
            // swapped operands can show up.
            const zelo_t b = records[(&a - records + 3) % std::size(records)];
            // The closing parenthesis is left off here, since the branches below may append a
            // second argument; it is added when the text is evaluated.
            std::string expr = std::string(f.name) + "(" + raw(a);
            zelo_t want{};
            int iwant = 0;
            // One of the pointers is set, so one of these branches supplies the expected result.
            // Each that takes a second operand adds the same operand to the expression text.
            if (g->r_r) want = g->r_r(a);
            // The comma operator keeps both actions under the one condition; a semicolon in its
            // place would append b to the text for functions of other shapes too.
            if (g->r_rr) want = g->r_rr(a, b), expr += ", " + raw(b);
            // A negative count larger than the 32 bits of a mantissa: it shows that the calculator
            // passes the count through with its sign and leaves the treatment of large shifts to
            // the library.
            if (g->r_ri) want = g->r_ri(a, -37), expr += ", -37";
            // The returned record is ignored here; what the calculator must show is the one
            // written through the pointer.
            if (g->r_rp) g->r_rp(a, &want); // trunc: the integer part
            if (g->p_p) { // norm: a normalized copy
                // Copied first because the function changes its argument, and a refers to a const
                // element of the shared records.
                want = a;
                g->p_p(&want);
            }
            if (g->i_r) iwant = g->i_r(a);
            zelo_calc::Value v = eval(expr + ")");
            if (g->i_r)
                EXPECT_EQ(v.ival, iwant) << expr;
            else
                EXPECT_EQ(show(v.rec), show(want)) << expr;
            ++checked;
        }
    }
    const struct {
        // The spelling in the expression and the library function that has to answer for it.
        const char *op, *calls;
    } operators[] = {{"+", "zelo_add"}, {"-", "zelo_sub"}, {"*", "zelo_mul"}, {"/", "zelo_div"},
                     {"==", "zelo_eq"}, {"!=", "zelo_neq"}, {"<", "zelo_lss"},  {"<=", "zelo_leq"},
                     {">", "zelo_gtr"}, {">=", "zelo_geq"}};
    for (const auto &o : operators) {
        const LibraryFunction *g = find(o.calls);
        ASSERT_NE(g, nullptr) << o.calls;
        // Runs over every ordered pair, including a record with itself, so that operators for
        // which order matters are tried both ways round.
        for (const zelo_t &a : records)
            for (const zelo_t &b : records) {
                std::string expr = raw(a) + " " + o.op + " " + raw(b);
                zelo_calc::Value v = eval(expr);
                // The six comparisons fill i_rr and the four arithmetic operators r_rr, so the
                // pointer that is set also decides which member of the value to read.
                if (g->i_rr)
                    EXPECT_EQ(v.ival, g->i_rr(a, b)) << expr;
                else
                    EXPECT_EQ(show(v.rec), show(g->r_rr(a, b))) << expr;
            }
    }
    // The minus stands before the brace, so it negates the finished record. A minus inside the
    // braces would belong to the mantissa and would not reach zelo_neg.
    for (const zelo_t &a : records) EXPECT_EQ(show(eval("-" + raw(a)).rec), show(zelo_neg(a)));
    size_t single = 0;
    // Adds 1 for each entry that the first loop did not skip. If that loop were to end early or
    // miss an entry, the count below would differ.
    for (const auto &f : zelo_calc::function_table()) single += !f.composed;
    EXPECT_EQ(checked, single * std::size(records));
}

// Expected diagnosis of an expression that must not parse. The position is as much a part of the
// expectation as the text.
struct BadCase {
    const char *expr;
    size_t column; // 1-based, where the caret points
    const char *message; // a part of the message
};

// The column depends on the kind of problem. Input that ends too soon points one past the last
// character, so "1 +" gives 4. An unclosed parenthesis points back at the opening one, but a wrong
// token before the closing one points at that token. A result of the wrong type points at the
// start of the operand that yields it, which is column 2 in "(1 < 2) + 1".
const BadCase kBadCases[] = {
    {"", 1, "empty expression"},
    {"   ", 1, "empty expression"},
    {"1 +", 4, "expected a number, a name, '(' or '{', found the end of the expression"},
    {"(1 + 2", 1, "this '(' is never closed"},
    {"(1 + 2 3", 8, "expected ')', found '3'"},
    {"1 + 2)", 6, "unmatched ')'"},
    {"sin 1", 5, "expected '(' after the function name 'sin'"},
    {"foo(1)", 1, "unknown name 'foo'"},
    {"pi(1)", 1, "'pi' is a constant, not a function"},
    {"min(1)", 6, "expected ',' between the two arguments of min"},
    {"cbrt(1, 2)", 7, "cbrt() takes one argument"},
    {"atan2(1, 2, 3)", 11, "atan2() takes two arguments"},
    {"2^", 3, "expected a number, a name, '(' or '{', found the end of the expression"},
    {"(1 < 2)^2", 2, "a comparison yields 0 or 1, not a value"},
    {"2^toi(1)", 3, "toi() yields an int, not a value"},
    {"1 < 2 < 3", 7, "comparisons do not chain"},
    {"(1 < 2) + 1", 2, "a comparison yields 0 or 1"},
    {"sign(1) + 1", 1, "sign() yields an int"},
    {"sin(1 == 1)", 5, "a comparison yields 0 or 1"},
    {"1 = 2", 3, "'=' is not an operator; write '=='"},
    {"+1", 1, "unary '+' is not an operator"},
    {"1 $ 2", 3, "expected an operator or the end of the expression, found '$'"},
    {"1.2.3", 4, "unexpected '.' in a number"},
    {"2x", 2, "unexpected 'x' in a number"},
    {"1e", 3, "expected the digits of an exponent after 'e'"},
    {"0x", 1, "a hexadecimal number needs digits after 0x"},
    {"0x1p", 5, "expected the digits of a binary exponent"},
    {"99999999999999999999", 1, "integer literal too large"},
    {"{0x40000000}", 12, "expected ',' after the mantissa, found '}'"},
    {"{0x40000000, 1", 15, "expected '}' to close the record"},
    {"{0x40000000, 1, 8}", 17, "the error set must lie in 0 ... 7"},
    {"{0x100000000, 1}", 2, "the mantissa must fit in 32 bits"},
    {"{1.5, 1}", 2, "the mantissa must be an integer"},
    {"{1, -1}", 5, "the word length must lie in 0 ... 65535"},
    {"{x, 1}", 2, "expected an integer for the mantissa, found 'x'"},
    {"pow(2)", 6, "expected ',' between the two arguments of pow"},
    {"sin(1, 2)", 6, "sin() takes one argument"},
    {"shl(1, 1.5)", 8, "the shift count must be an integer"},
    {"shl(1)", 6, "expected ',' before the shift count of shl"},
    {"sin(1", 6, "expected ')' to close the arguments of sin"},
    // Literals at a word length.
    {"1.5@", 5, "expected a word length after '@'"},
    {"1.5@32", 5, "the word length after '@' must be an integer from 0 to 31"},
    {"1.5@1.5", 5, "the word length after '@' must be an integer"},
    {"1.5@0x8", 5, "the word length after '@' must be an integer"},
    {"256@8", 1, "256 does not fit at word length 8: the largest value there is 255.99999988079071044921875"},
    {"1e400@31", 1, "does not fit at word length 31"},
    {"pi@8", 3, "expected an operator or the end of the expression, found '@'"},
    // Assignments and names.
    {"pi = 3", 1, "'pi' is a constant; it cannot be assigned"},
    {"sin = 3", 1, "'sin' is a function; it cannot be assigned"},
    {"ans = 3", 1, "'ans' is the last result; it cannot be assigned"},
    {"x =", 4, "expected an expression after 'x ='"},
    {"x = 1 < 2", 5, "a comparison yields 0 or 1, not a value; it cannot be assigned"},
    {"x = toi(1)", 5, "toi() yields an int, not a value; it cannot be assigned"},
    {"x", 1, "unknown name 'x'"},
    {"2 * ans", 5, "unknown name 'ans'"},
    // Input that nests too deep, and other characters.
    {"1 +\x01 2", 4, "a character that is not part of the language"},
    {"0x1.8e1p", 9, "expected the digits of a binary exponent after 'p'"},
};

TEST(Calc, MalformedInputNamesColumnAndProblem) {
    for (const auto &c : kBadCases) {
        zelo_calc::Parsed p = zelo_calc::parse(c.expr);
        // Fatal, because the error fields checked next describe a failure and say nothing about an
        // expression that parsed.
        ASSERT_FALSE(p.root) << '"' << c.expr << "\" parsed";
        // The parser counts from 0 and the table from 1. The rows are plain ASCII, so byte offset
        // and column differ by exactly that one.
        EXPECT_EQ(p.error.pos + 1, c.column) << '"' << c.expr << "\": " << p.error.message;
        // Looks for the expected words anywhere in the message, so text around them may change
        // without touching the table.
        EXPECT_NE(p.error.message.find(c.message), std::string::npos)
            << '"' << c.expr << "\": got \"" << p.error.message << "\"";
    }
}

// Nesting deeper than the limit is an error at the first level too many; a
// flat chain has no limit and keeps its left-to-right order.
TEST(Calc, NestingLimitAndLongChains) {
    const int n = zelo_calc::kMaxNesting;
    // Four ways to nest: a parenthesis, a prefix operator, a function call and the right-grouping
    // power. The second and fourth have nothing to close, so their nesting grows just by repeating
    // the opening text.
    struct {
        std::string open, close;
    } kinds[] = {{"(", ")"}, {"-", ""}, {"abs(", ")"}, {"2^", ""}};
    for (const auto &k : kinds) {
        std::string deep, inner = "1";
        // Wraps from the inside out; two rounds with "abs(" give "abs(abs(1))".
        for (int i = 0; i < n; ++i) inner = k.open + inner + k.close;
        EXPECT_TRUE(zelo_calc::parse(inner).root) << k.open << " x " << n;
        // One level more than the string that has just been accepted, which places the limit
        // exactly at n.
        deep = k.open + inner + k.close;
        zelo_calc::Parsed p = zelo_calc::parse(deep);
        ASSERT_FALSE(p.root) << k.open << " x " << n + 1;
        EXPECT_NE(p.error.message.find("nested deeper than " + std::to_string(n)), std::string::npos) << p.error.message;
        // The opening texts stand side by side at the start of the string, so n of them fill n *
        // size bytes and the one that is too many begins right there. For "abs(" that is offset 4
        // * n.
        EXPECT_EQ(p.error.pos, n * k.open.size()) << k.open;
    }
    // 1 - 1 + 1 - 1 ... with 20001 terms is 1 when grouped from the left.
    std::string chain = "1";
    // Each round adds two terms, which with the first 1 makes 20001. Grouped from the left, the
    // running value only moves between 1 and 0.
    for (int i = 0; i < 10000; ++i) chain += " - 1 + 1";
    zelo_calc::Parsed p = zelo_calc::parse(chain);
    ASSERT_TRUE(p.root);
    std::vector<zelo_calc::TraceCall> trace;
    zelo_calc::Value v = zelo_calc::evaluate(*p.root, &trace);
    EXPECT_EQ(show(v.rec), show(R(0x40000000, 1)));
    // 20001 literals plus 20000 operators. The order is literal, literal, operator, and then one
    // literal and one operator at a time, which puts the first subtraction at index 2 and the
    // first addition at index 4.
    ASSERT_EQ(trace.size(), 40001u);
    EXPECT_EQ(trace[2].function, "zelo_sub");
    EXPECT_EQ(trace[4].function, "zelo_add");
    // * and / bind tighter inside a chain of + and -: 2 + 3 * 4 / 2 - 1 is 7.
    p = zelo_calc::parse("2 + 3 * 4 / 2 - 1");
    ASSERT_TRUE(p.root);
    // 3 * 4 is 12, divided by 2 is 6, and 2 + 6 - 1 is 7. Dividing or adding in another order
    // would give a different reference value.
    EXPECT_EQ(zelo_calc::evaluate(*p.root).ref, 7.0L);
}

// Ctrl-C at a terminal sets the flag; the evaluation in progress stops.
TEST(Calc, EvaluationStopsWhenInterrupted) {
    zelo_calc::Parsed p = zelo_calc::parse("1 + 2 * 3");
    ASSERT_TRUE(p.root);
    // Set before evaluation begins, in place of a real signal, so the outcome does not depend on
    // timing.
    zelo_calc::evaluation_interrupted = 1;
    std::vector<zelo_calc::TraceCall> trace;
    EXPECT_THROW(zelo_calc::evaluate(*p.root, &trace), zelo_calc::Interrupted);
    // The flag is looked at before the first library call, so not even the literal 1 has been
    // built.
    EXPECT_TRUE(trace.empty());
    // The flag outlives the evaluation it stopped. Left at 1, it would also interrupt the
    // evaluation below and those of later tests in the same process.
    zelo_calc::evaluation_interrupted = 0;
    // The tree that was interrupted gives its full result on a second run, so an interrupt does
    // not use up or damage the parse.
    EXPECT_EQ(zelo_calc::evaluate(*p.root).ref, 7.0L);
}

// Variables and ans come from the session; an assignment stores its result.
TEST(Calc, VariablesAndAns) {
    // One session is shared by all steps of this test, and each step builds on the names and the
    // last result left by the ones before it.
    zelo_calc::Session s;
    // Does what one entered line needs, in the order it needs it: parse with the session so that
    // names resolve, evaluate with the same session so that they have values, then remember to
    // store the outcome.
    auto run = [&](const char *line) {
        zelo_calc::Parsed p = zelo_calc::parse(line, &s);
        EXPECT_TRUE(p.root) << line << ": " << p.error.message;
        if (!p.root) return zelo_calc::Value{};
        zelo_calc::Value v = zelo_calc::evaluate(*p.root, nullptr, &s);
        // Takes the parse as well as the value, and afterwards the session holds the assigned
        // variable or the new ans.
        zelo_calc::remember(s, p, v);
        return v;
    };
    run("x = {0x12345678, 5}");
    EXPECT_EQ(show(s.vars.at("x")), show(R(0x12345678, 5)));
    EXPECT_EQ(show(run("x").rec), show(R(0x12345678, 5)));
    // The trace of an expression with a variable holds the calls on its record.
    zelo_calc::Parsed p = zelo_calc::parse("-x", &s);
    std::vector<zelo_calc::TraceCall> trace;
    zelo_calc::evaluate(*p.root, &trace, &s);
    // Reading a variable adds no call of its own; the negation is the single entry, and its
    // argument is the stored record with its word length of 5 intact.
    ASSERT_EQ(trace.size(), 1u);
    EXPECT_EQ(trace[0].function, "zelo_neg");
    EXPECT_EQ(trace[0].args, std::vector<std::string>{"{0x12345678, 5, 0}"});
    run("{0x40000000, 7}");
    // Evaluating ans gives the record of the line before and, being an ordinary result, leaves the
    // same record behind as the new ans.
    EXPECT_EQ(show(run("ans").rec), show(R(0x40000000, 7)));
    // A comparison leaves ans as it was; reassignment replaces the record.
    run("x < 1");
    // x < 1 yields an int, and ans holds records, so the one from two lines earlier must still be
    // there.
    EXPECT_EQ(show(*s.ans), show(R(0x40000000, 7)));
    run("x = ans");
    EXPECT_EQ(show(s.vars.at("x")), show(R(0x40000000, 7)));
    // With the session passed in, x is a known name, so the message says what x is; without a
    // session the same letter is reported as an unknown name.
    zelo_calc::Parsed bad = zelo_calc::parse("x(1)", &s);
    ASSERT_FALSE(bad.root);
    EXPECT_NE(bad.error.message.find("'x' is a variable, not a function"), std::string::npos);
}

// literal@n is zelo_init_mask of the literal scaled to word length n,
// truncated toward zero (values derived by hand: 1.5 * 2^23 = 0xc00000).
TEST(Calc, LiteralAtWordLength) {
    // The mantissa is the literal times 2^(31 - n), cut to an integer. For 0.1@4 that is 0.1 *
    // 2^27 = 13421772.8, which is kept as 13421772 or 0x00cccccc. The last row scales to far less
    // than 1 and gives a plain zero with no error bit.
    const RecordCase cases[] = {
        {"1.5@8", R(0x00c00000, 8)},
        {"1.5@1", R(0x60000000, 1)},
        {"0.5@0", R(0x40000000, 0)},
        {"3@31", R(3, 31)},
        {"0x10@5", R(0x40000000, 5)},
        {"0.1@4", R(0x00cccccc, 4)},
        {"255.99999988079071044921875@8", R(0x7fffffff, 8)},
        {"1e-20@0", R(0, 0)},
    };
    for (const auto &c : cases) {
        zelo_calc::Parsed p = zelo_calc::parse(c.expr);
        ASSERT_TRUE(p.root) << c.expr << ": " << p.error.message;
        std::vector<zelo_calc::TraceCall> trace;
        zelo_calc::Value v = zelo_calc::evaluate(*p.root, &trace);
        EXPECT_EQ(show(v.rec), show(c.want)) << c.expr;
        // The suffix belongs to the literal: there is one call, not a conversion followed by a
        // change of word length.
        ASSERT_EQ(trace.size(), 1u);
        EXPECT_EQ(trace[0].function, "zelo_init_mask") << c.expr;
    }
}

// Which literals the report names as not held exactly: saturated, truncated,
// or flushed to zero; exact ones are not named, however they are written.
TEST(Calc, InputConversionStated) {
    struct {
        const char *expr;
        // The literals as they were typed, including an @ suffix, in order of first appearance and
        // once each. That is why 0.1 + 0.1 * 0.2 - 0.1 lists 0.1 and then 0.2.
        std::vector<std::string> named;
    } cases[] = {
        {"1.5 + 0.25 + 0x1.8p1 + 1e2 + 0.5e1 + 000.50 + 0x.8 + 12e-1@8", {"12e-1@8"}},
        {"3 + 1073741824 + 1073741824.0 + 0x40000000", {}},
        {"0.1", {"0.1"}},
        {"1e400", {"1e400"}},
        {"1073741825", {"1073741825"}},
        {"3000000000", {"3000000000"}},
        {"1e-400", {"1e-400"}},
        {"0x1.000000001p0", {"0x1.000000001p0"}},
        {"0.1 + 0.1 * 0.2 - 0.1", {"0.1", "0.2"}},
        {"0.1 < 0.3", {"0.1", "0.3"}},
        {"0.1@8", {"0.1@8"}},
        {"0e999 + 0x0p-99999 + 0.0", {}},
    };
    for (const auto &c : cases) {
        zelo_calc::Parsed p = zelo_calc::parse(c.expr);
        ASSERT_TRUE(p.root) << c.expr << ": " << p.error.message;
        zelo_calc::Value v = zelo_calc::evaluate(*p.root);
        std::vector<std::string> got;
        // Compares just the text of each conversion; how the report words one of them is checked
        // further down.
        for (const auto &k : v.conversions) got.push_back(k.text);
        EXPECT_EQ(got, c.named) << c.expr;
    }
    // The report says what was typed and what is held.
    zelo_calc::Parsed p = zelo_calc::parse("1e400");
    // The typed text is passed separately because the evaluated value alone does not give the
    // heading; a null trace leaves the calls out.
    std::string t = zelo_calc::format_text("1e400", zelo_calc::evaluate(*p.root), nullptr);
    EXPECT_NE(t.find("  input        1e400 is held as 2147483647 {0x7fffffff, 31, 1} (saturated, OVERFLOW)\n"),
              std::string::npos) << t;
    EXPECT_NE(t.find("(from the inputs as held)"), std::string::npos) << t;
    // Beyond the first few, the rest are counted.
    std::string many;
    // Builds 0.11 + 0.21 up to 0.91 and then 0.101 up to 0.201. The twenty texts all differ, and
    // none is exact in binary, because a decimal fraction ending in 1 keeps a factor of 5 in its
    // denominator.
    for (int i = 1; i <= 20; ++i) many += (i > 1 ? " + 0." : "0.") + std::to_string(i) + "1";
    p = zelo_calc::parse(many);
    zelo_calc::Value v = zelo_calc::evaluate(*p.root);
    EXPECT_EQ(v.conversions.size(), zelo_calc::kMaxConversionsShown);
    // Written in terms of the limit, but the text check below spells out 12, which is 20 less a
    // limit of 8. Changing the limit means changing that string as well.
    EXPECT_EQ(v.conversions_left_out, 20 - zelo_calc::kMaxConversionsShown);
    t = zelo_calc::format_text(many, v, nullptr);
    EXPECT_NE(t.find("and 12 more literals not held exactly"), std::string::npos) << t;
    // Each text counts once, however often and wherever it recurs.
    p = zelo_calc::parse(many + " - (" + many + ") * 0.31 / 0.7");
    v = zelo_calc::evaluate(*p.root);
    EXPECT_EQ(v.conversions.size(), zelo_calc::kMaxConversionsShown);
    // Of the added literals, 0.31 already occurs in the sum as its third term and the second copy
    // of the sum brings nothing new, so 0.7 alone raises the count from 20 to 21.
    EXPECT_EQ(v.conversions_left_out, 20 - zelo_calc::kMaxConversionsShown + 1);
}

// The bit view: iwl + 1 bits (sign and integer bits) before the point.
TEST(Calc, BitsWithTheBinaryPoint) {
    // At word length 31 all 32 bits lie before the point, which therefore ends the string. Beyond
    // that the point falls outside the mantissa, so the bits are shown as an integer with a factor
    // 2^(iwl - 31): 65535 - 31 is 65504.
    const struct {
        zelo_t rec;
        const char *bits;
    } cases[] = {
        {R(0x40000000, 1), "01.000000000000000000000000000000"},
        {R(0x60000000, 2), "011.00000000000000000000000000000"},
        {R(0x80000000, 0), "1.0000000000000000000000000000000"},
        {R(0x00000001, 30), "0000000000000000000000000000000.1"},
        {R(0xffffffff, 31), "11111111111111111111111111111111."},
        {R(0x40000000, 65535), "01000000000000000000000000000000 * 2^65504"},
    };
    for (const auto &c : cases) EXPECT_EQ(zelo_calc::record_bits(c.rec), c.bits) << show(c.rec);
}

// Checks the whole printed error, heading included. In the first case the unexpected parenthesis
// is at offset 9, so it is column 10, and the caret stands after four spaces of indent and nine
// more.
TEST(Calc, ErrorLineWithCaret) {
    zelo_calc::Parsed p = zelo_calc::parse("sin(1.0 +)");
    ASSERT_FALSE(p.root);
    EXPECT_EQ(zelo_calc::format_error("line 3", "sin(1.0 +)", p.error),
              "zelo-calc: line 3, column 10: error: expected a number, a name, '(' or '{', found ')'\n"
              "    sin(1.0 +)\n"
              "             ^\n");
    // An embedded NUL shows as '?' and the caret still follows; the caret
    // counts characters, so a two-byte character before it takes one column.
    std::string nul("1 +\0 2", 6);
    p = zelo_calc::parse(nul);
    ASSERT_FALSE(p.root);
    std::string e = zelo_calc::format_error("line 1", nul, p.error);
    // Cuts away the heading up to the first newline, leaving the echoed input and the caret line,
    // which are what these cases are about.
    EXPECT_EQ(e.substr(e.find('\n') + 1), "    1 +? 2\n       ^\n");
    std::string utf8 = "\xcf\x80 + 1";
    p = zelo_calc::parse(utf8);
    ASSERT_FALSE(p.root);
    // The two bytes of the character count as a single unexpected item, reported at the first of
    // them.
    EXPECT_EQ(p.error.pos, 0u);
    utf8 = "1 + \xcf\x80";
    p = zelo_calc::parse(utf8);
    // Here the character begins at byte 4, so the caret line has four spaces of indent and four
    // for "1 + ". The label "x" does not matter, since the heading is cut off before the
    // comparison.
    e = zelo_calc::format_error("x", utf8, p.error);
    EXPECT_EQ(e.substr(e.find('\n') + 1), "    1 + \xcf\x80\n        ^\n") << e;
}

// Ties a record to its exact value as text, without rounding. The error set does not appear in it:
// the last row of the table has error bit 1 and still reads as a bare number.
struct DecimalCase {
    zelo_t rec;
    const char *text; // exact expansion, computed with Python's fractions
};

// Up to word length 31 the value is an integer over a power of two, so its decimal expansion ends
// and can be written in full; one unit at word length 0 is 2^-31. From 32 on the text is the
// signed mantissa and a power: for R(1, 40) the exponent is 40 - 31 = 9.
const DecimalCase kDecimalCases[] = {
    {R(0, 1), "0"},
    {R(0x35daa900, 1), "0.8414709568023681640625"},
    {R(0x40000000, 0), "0.5"},
    {R(0xc0000000, 0), "-0.5"},
    {R(0x80000000, 0), "-1"},
    {R(0x80000000, 31), "-2147483648"},
    {R(0x7fffffff, 31), "2147483647"},
    {R(1, 0), "0.0000000004656612873077392578125"},
    {R(0xffffffff, 0), "-0.0000000004656612873077392578125"},
    {R(0x7fffffff, 0), "0.9999999995343387126922607421875"},
    {R(0x6487ed51, 2), "3.14159265346825122833251953125"},
    {R(0x15555554, 1), "0.3333333320915699005126953125"},
    // beyond word length 31: the mantissa times a power of two
    {R(1, 40), "1*2^9"},
    {R(0x7fffffff, 62), "2147483647*2^31"},
    {R(0x40000000, 65535), "1073741824*2^65504"},
    {R(0xfffffffe, 33, 1), "-2*2^2"},
};

TEST(Calc, ExactDecimal) {
    for (const auto &c : kDecimalCases)
        EXPECT_EQ(zelo_calc::exact_decimal(c.rec), c.text) << show(c.rec);
}

// Two reports: one where the record holds a number although the true result does not exist, and
// one where both exist and their distance is given.
TEST(Calc, TextReportShowsRecordBitsAndError) {
    zelo_calc::Parsed p = zelo_calc::parse("sqrt(-4)");
    std::string t = zelo_calc::format_text("sqrt(-4)", zelo_calc::evaluate(*p.root), nullptr);
    // The record carries the root of the magnitude, 2, together with the DOMAIN bit, while the
    // long double reference is NaN. The report therefore has to show the number, the error bit and
    // the word "undefined" side by side.
    EXPECT_NE(t.find("= 2\n"), std::string::npos) << t;
    EXPECT_NE(t.find("{0x40000000, 2, 4}"), std::string::npos) << t;
    EXPECT_NE(t.find("error bits: DOMAIN"), std::string::npos) << t;
    EXPECT_NE(t.find("undefined"), std::string::npos) << t;

    p = zelo_calc::parse("1 / {0x60000000, 2}");
    // The first argument is just the text to be shown; what is measured comes from the value, so
    // "x" serves as well as the expression.
    t = zelo_calc::format_text("x", zelo_calc::evaluate(*p.root), nullptr);
    // 1/3 - 0x15555554 * 2^-30 = 4/(3 * 2^30): 1.333 units of 2^-30.
    EXPECT_NE(t.find("abs error    1.24176e-09 = 1.333 units of the last place (2^-30), zelo below"), std::string::npos) << t;
}

} // namespace

namespace {

// Every kernel step --steps reports is what the exported core function gives
// for the same operands, and the function's result is its last step's (or
// comes from the constant answers, which are notes).
zelo_t core_call(const std::string &op, const std::vector<zelo_t> &in) {
    // Maps a step's name to the exported function that does the same work. The names must match
    // those in the trace; add, sub, mul and div read two operands and the others read one.
    if (op == "add") return zelo_add(in[0], in[1]);
    if (op == "sub") return zelo_sub(in[0], in[1]);
    if (op == "mul") return zelo_mul(in[0], in[1]);
    if (op == "div") return zelo_div(in[0], in[1]);
    if (op == "frac") return zelo_frac(in[0]);
    if (op == "neg") return zelo_neg(in[0]);
    if (op == "sqrt") return zelo_sqrt(in[0]);
    if (op == "normalize") {
        // Works on a copy, because zelo_min_iwl changes the record it is given. The dereference
        // copies the result out before z goes out of scope.
        zelo_t z = in[0];
        return *zelo_min_iwl(&z);
    }
    if (op == "abs") {   // the true magnitude: -2^31 is {2^30, iwl + 1}
        zelo_t z = in[0];
        // zelo_abs leaves the mantissa -2^31 as it is, since +2^31 does not fit in 32 bits.
        // Halving the mantissa and raising the word length by one keeps the magnitude:
        // {0x80000000, 1} is -2 and becomes {0x40000000, 2}, which is 2. From word length 31 on
        // the expected answer is the largest mantissa at the same word length. The error set is
        // carried over in both cases.
        if (z.mant == INT32_MIN) return z.iwl < 31 ? R(0x40000000, z.iwl + 1u, z.err) : R(0x7fffffff, z.iwl, z.err);
        return zelo_abs(z);
    }
    // Marks the test as failed but lets it continue, so a step name added to the calculator
    // without a branch here shows up by name.
    ADD_FAILURE() << "unknown step " << op;
    return zelo_0;
}

// Evaluates with the fourth argument set, which asks for the steps inside each call as well as the
// calls. A failed parse gives an empty trace, so a caller must check for that before taking its
// last element.
std::vector<zelo_calc::TraceCall> steps_of(const std::string &expr) {
    zelo_calc::Parsed p = zelo_calc::parse(expr);
    EXPECT_TRUE(p.root) << expr;
    std::vector<zelo_calc::TraceCall> trace;
    if (p.root) zelo_calc::evaluate(*p.root, &trace, nullptr, true);
    return trace;
}

}  // namespace

// Replays the recorded operands of each step through core_call and expects the recorded output bit
// for bit. The expressions span the circular, inverse, exponential, logarithmic and hyperbolic
// functions and the square root.
TEST(Calc, StepsAreTheKernelsThatRun) {
    const char *exprs[] = {"sin(1.0)", "cos(100)", "tan(0.5)", "atan(3)", "asin(0.5)", "acos(-0.25)", "exp(10.5)",
                           "exp(-3.25)", "log2(3)", "log(0.1)", "log10(1000)", "pow(2, 0.5)", "sinh(1.5)",
                           "cosh(-2)", "tanh(0.75)", "sqrt(2)", "sin({0x80000000, 1})", "log2({0x30000000, 3})"};
    for (const char *e : exprs) {
        auto trace = steps_of(e);
        ASSERT_FALSE(trace.empty()) << e;
        // Arguments are evaluated before the function that takes them, so the function under test
        // is the last call and the earlier entries are its literals.
        const zelo_calc::TraceCall &call = trace.back();
        ASSERT_FALSE(call.steps.empty()) << e;
        for (const auto &st : call.steps) {
            if (st.in.empty()) continue;   // a decision
            EXPECT_EQ(core_call(st.op, st.in), st.out) << e << ": step " << st.op;
        }
    }
    // sin(1.0): 4/pi * 1 falls in octant 1, which takes the cosine kernel of 1 - f.
    auto trace = steps_of("sin(1.0)");
    // Where libzelo takes a fixed evaluation instead, a note says so first.
    std::string ops;
    // Condenses the steps into one line of names, with the value added where a step is a decision,
    // as in "octant 1".
    for (const auto &st : trace.back().steps) {
        // rfind with position 0 can match only at the start, so this is a prefix test; the long
        // note is shortened to "(fixed)".
        std::string op = st.op.rfind("libzelo takes its fixed evaluation", 0) == 0 ? "(fixed)" : st.op;
        ops += (ops.empty() ? "" : " ") + op + (st.has_value ? " " + std::to_string(st.value) : std::string());
    }
    // Checks the beginning of the sequence and leaves the rest of the kernel open. The length 41
    // is that of the expected string, so the two have to be changed together.
    EXPECT_EQ(ops.substr(0, 41), "abs (fixed) mul frac octant 1 sub mul mul");
    // What the last kernel step produced is what the function returned; nothing is done to the
    // record afterwards without being reported.
    EXPECT_EQ(trace.back().steps.back().out, trace.back().result);
    // Without --steps, or for a core operation, there are none.
    zelo_calc::Parsed p = zelo_calc::parse("sin(1.0) + 1");
    std::vector<zelo_calc::TraceCall> plain;
    zelo_calc::evaluate(*p.root, &plain);
    for (const auto &t : plain) EXPECT_TRUE(t.steps.empty()) << t.function;
    // Steps are switched on here, yet division and multiplication are core operations themselves
    // and have nothing inside to list.
    for (const auto &t : steps_of("1 / 3 * 2")) EXPECT_TRUE(t.steps.empty()) << t.function;
}

// Prints the same trace in both formats. The argument 10.5 is split into k = 10 and 0.5; the
// product of e^0.5, about 1.6487, and e^10, about 22026.47, is the final multiplication the text
// must contain.
TEST(Calc, StepsInTextAndJson) {
    zelo_calc::Parsed p = zelo_calc::parse("exp(10.5)");
    std::vector<zelo_calc::TraceCall> trace;
    zelo_calc::Value v = zelo_calc::evaluate(*p.root, &trace, nullptr, true);
    std::string t = zelo_calc::format_text("exp(10.5)", v, &trace);
    EXPECT_NE(t.find("      - integer part k 10\n"), std::string::npos) << t;
    EXPECT_NE(t.find("      - e^k from the table: {0x2b053b9f, 16, 0}  22026.465789794921875\n"), std::string::npos) << t;
    EXPECT_NE(t.find("      mul({0x6984a6a0, 1, 0}, {0x2b053b9f, 16, 0}) = {0x46ed509a, 16, 0}  36314.62969970703125\n"),
              std::string::npos) << t;
    std::string j = zelo_calc::format_json("exp(10.5)", v, &trace);
    EXPECT_NE(j.find("\"steps\": [{\"step\": \"frac\""), std::string::npos) << j;
    // A decision has a value but no operands or result record, and its JSON object holds just
    // those two fields.
    EXPECT_NE(j.find("{\"step\": \"integer part k\", \"value\": 10}"), std::string::npos) << j;
}

// The composed functions against double on a table of arguments: the scaled
// error |zelo - double| / max(1, |double|) of every result without an error
// bit, at the values the literals are held as.
TEST(Calc, ComposedFunctionsAgainstDouble) {
    // Magnitudes from the smallest units up to just under 2^30, about 1.0737e9, so that no literal
    // saturates and brings an error bit of its own into the results.
    const double mags[] = {0, 1e-9, 1e-6, 0.001, 0.1, 0.5, 1, 1.5, 2, 3, 10, 100, 1000, 1e5, 1e6, 1e8, 1e9, 1.07e9};
    std::vector<double> args;
    for (double m : mags) {
        args.push_back(m);
        // Zero gets no negative twin, so 18 magnitudes give 17 * 2 + 1 = 35 arguments, the number
        // the expected counts below are built on.
        if (m) args.push_back(-m);
    }
    auto literal = [](double d) {
        char b[40];
        // 17 significant digits are enough for a double to be read back unchanged. A negative
        // number prints with a leading minus, which the calculator reads as negation of the
        // literal.
        std::snprintf(b, sizeof b, "%.17g", d);
        return std::string(b);
    };
    auto eval = [](const std::string &e) {
        zelo_calc::Parsed p = zelo_calc::parse(e);
        EXPECT_TRUE(p.root) << e << ": " << p.error.message;
        return p.root ? zelo_calc::evaluate(*p.root).rec : zelo_t{};
    };
    // The value the calculator really works with. 1e-9 is about 1.07 units of 2^-30 and is held as
    // exactly one unit, so comparing with the function of 1e-9 itself would charge the literal's
    // error to the function.
    auto held = [&](double d) { return zelo_tod(eval(literal(d))); };
    struct Worst {
        double err = 0;
        std::string at;
        // Number of results that carried no error bit and were therefore measured.
        int unflagged = 0;
    };
    auto judge = [](Worst &w, const std::string &e, zelo_t r, double want) {
        // A flagged result is not expected to be close. Leaving it out of the count makes it
        // visible later, when the count is compared with the expected number.
        if (r.err) return;
        ++w.unflagged;
        // Absolute error for results up to 1 in magnitude and relative error above that: a
        // difference of 1e-6 at 1000 counts as 1e-9.
        double err = std::fabs(zelo_tod(r) - want) / std::fmax(1, std::fabs(want));
        // Replaces the whole struct, so the running count has to be passed along or it would start
        // again from 0.
        if (err > w.err) w = {err, e, w.unflagged};
    };
    Worst atan2_w, hypot_w, exp2_w, cbrt_w, minmax_w;
    for (double a : args) {
        double x = held(a);
        std::string e = "cbrt(" + literal(a) + ")";
        judge(cbrt_w, e, eval(e), std::cbrt(x));
        for (double b : args) {
            double y = held(b);
            std::string two = "(";
            two.append(literal(a)).append(", ").append(literal(b)).append(")");
            // Both arguments zero is a DOMAIN error for the calculator, so this single pair is
            // left out and the expected count is 35 * 35 - 1.
            if (x != 0 || y != 0) judge(atan2_w, "atan2" + two, eval("atan2" + two), std::atan2(x, y));
            judge(hypot_w, "hypot" + two, eval("hypot" + two), std::hypot(x, y));
            judge(minmax_w, "min" + two, eval("min" + two), std::fmin(x, y));
            judge(minmax_w, "max" + two, eval("max" + two), std::fmax(x, y));
        }
    }
    // Stays below 31, where the result 2^31 no longer fits and is flagged. The low end runs to
    // -40, where the result is zero and must still come without an error bit.
    for (double a : {-40.0, -31.0, -30.5, -20.0, -10.25, -1.0, -0.5, 0.0, 0.25, 0.5, 1.0, 3.3, 10.0, 20.7, 29.9,
                     30.0, 30.99}) {
        std::string e = "exp2(" + literal(a) + ")";
        judge(exp2_w, e, eval(e), std::exp2(held(a)));
    }
    const struct {
        const char *name;
        // Refers to the totals gathered above, so the table must come after the loops that fill
        // them.
        const Worst &w;
        double bound;
        // The number of measurements there must have been. Without it, a function that flagged its
        // poor results would pass, since those never reach the error bound.
        int results;
    } rows[] = {{"atan2", atan2_w, 2e-8, 35 * 35 - 1}, {"hypot", hypot_w, 5e-9, 35 * 35},
                {"exp2", exp2_w, 2e-7, 17}, {"cbrt", cbrt_w, 1e-8, 35}, {"min, max", minmax_w, 0, 2 * 35 * 35}};
    for (const auto &r : rows) {
        // The bound for min and max is 0: they return one of their operands, so no rounding is
        // allowed for.
        EXPECT_LE(r.w.err, r.bound) << r.name << " at " << r.w.at;
        EXPECT_EQ(r.w.unflagged, r.results) << r.name << ": results with an error bit";
    }
}

// The strings of the JSON reports: escapes, UTF-8 kept, other bytes as U+FFFD.
TEST(Calc, JsonStrings) {
    const struct {
        // Both are std::string because one input contains a NUL byte, which would end a plain C
        // string; that row gives its length explicitly.
        std::string in, want;
    } cases[] = {
        {"sin(1.0)", R"j("sin(1.0)")j"},
        {"a\"b\\c", R"j("a\"b\\c")j"},
        {"\t\n\r", R"j("\t\n\r")j"},
        {std::string("\0\x01\x1f", 3), R"j("\u0000\u0001\u001f")j"},
        {"\xcf\x80 + 1", "\"\xcf\x80 + 1\""},
        {"1 + \xff", "\"1 + \xef\xbf\xbd\""},  // not UTF-8
        {"x\xcf", "\"x\xef\xbf\xbd\""},        // a sequence cut short at the end
        {"\xc0\xaf", "\"\xef\xbf\xbd\xef\xbf\xbd\""}, // an overlong encoding
    };
    // Bytes that do not form valid UTF-8 are replaced one at a time, so the two bytes of the
    // overlong encoding give two replacement characters, while the cut-off sequence of one byte
    // gives one.
    for (const auto &c : cases) EXPECT_EQ(zelo_calc::json_string(c.in), c.want) << c.in;
}
