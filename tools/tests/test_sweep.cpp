// zelo-sweep's judgement of one result, its list of the design's own underflow
// answers and its printed bounds, on hand-made cases.
#include "sweep_judge.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace zelo_tools;

// One input to judge() with the four verdict fields it must give. The last columns of a row are
// easy to shift, since five bools follow the truth with no names: legacy is an input, the other
// four are expected outputs.
struct JudgeCase {
    const char *what;
    zelo_t y;      // the result
    // NAN stands for an input with no finite true value. Without an error flag on y that counts as
    // beyond_format; with one it does not.
    double truth;  // its true value
    // Such an answer still counts as an underflow but never as underflow_within, even when it is
    // as close as 0 is to 1e-12.
    bool legacy;   // one of the design's own underflow answers
    // silent needs an unflagged result that misses by more than 1 % and by more than 2 steps. The
    // 1 % is taken of at least 1, so 0 for 0.0101 is silent, while 3 for 3.06 is about 2 % off but
    // only 0.06 of a step.
    bool silent, beyond_format, underflow, underflow_within;
};

// 1 at word length 1 has steps of 2^-30; 1000 at word length 10 steps of 2^-21;
// 3 at word length 31 steps of 1.
const JudgeCase kJudgeCases[] = {
    {"1 % off, no bit", R(0x40000000, 1), 1.0103, false, true, false, false, false},
    {"0.9 % off, no bit", R(0x40000000, 1), 1.009, false, false, false, false, false},
    {"1 % of 1 off below 1, no bit", R(0x00000000, 1), 0.0101, false, true, false, false, false},
    {"2 % off but within 2 ulp", R(0x00000003, 31), 3.06, false, false, false, false, false},
    {"40 % off, 2 ulp and a bit", R(0x00000003, 31), 5.0001, false, true, false, false, false},
    {"1000: 1 % relative", R(0x7d000000, 10), 1010.2, false, true, false, false, false},
    {"true 2^31, beyond the format", R(0x7fffffff, 31), 2147483648.0, false, false, true, false, false},
    {"true -2^31 - 1", R(0x80000000, 31), -2147483649.0, false, false, true, false, false},
    {"no finite truth", R(0x7fffffff, 31), NAN, false, false, true, false, false},
    {"flagged, not silent", R(0x00000000, 1, ZELO_ERR_DOMAIN), 5.0, false, false, false, false, false},
    {"UNDERFLOW within 0.1 %", R(0x00000000, 0, ZELO_ERR_UNDERFLOW), 0.0009, false, false, false, true, true},
    {"UNDERFLOW 0.2 % off", R(0x00000000, 0, ZELO_ERR_UNDERFLOW), 0.002, false, false, false, true, false},
    {"UNDERFLOW, legacy answer", R(0x00000000, 0, ZELO_ERR_UNDERFLOW), 1e-12, true, false, false, true, false},
    {"UNDERFLOW and OVERFLOW, close", R(0x00000000, 0, ZELO_ERR_UNDERFLOW | ZELO_ERR_OVERFLOW), 1e-8, false,
     false, false, true, true},
    {"UNDERFLOW, no finite truth", R(0x00000000, 0, ZELO_ERR_UNDERFLOW | ZELO_ERR_DOMAIN), NAN, false, false, false,
     true, false},
};

TEST(SweepJudge, ClassifiesResults) {
    for (const JudgeCase &c : kJudgeCases) {
        Verdict v = judge(c.y, c.truth, c.legacy);
        EXPECT_EQ(v.silent, c.silent) << c.what;
        EXPECT_EQ(v.beyond_format, c.beyond_format) << c.what;
        EXPECT_EQ(v.underflow, c.underflow) << c.what;
        EXPECT_EQ(v.underflow_within, c.underflow_within) << c.what;
    }
}

struct LegacyCase {
    LegacyUnderflow rule;
    // Operands of the function, not its result; y matters only to Pow and is zero in the other
    // rows.
    zelo_t x, y;
    bool legacy;
};

// The rows at exactly -20 and 20 pin the cutoff as strict. Raw 0xae000000 at word length 5 is
// -0.640625 * 32 = -20.5, just past it. Pow applies the same limit to y ln x.
const LegacyCase kLegacyCases[] = {
    {LegacyUnderflow::Sqrt, R(0x00000000, 5), R(0, 0), true},
    {LegacyUnderflow::Sqrt, R(0x80000000, 5), R(0, 0), true},
    {LegacyUnderflow::Sqrt, R(0x00000001, 0), R(0, 0), false},
    {LegacyUnderflow::Exp, R(0xae000000, 5), R(0, 0), true},   // -20.5
    {LegacyUnderflow::Exp, R(0xb0000000, 5), R(0, 0), false},  // -20
    {LegacyUnderflow::Hyperbolic, R(0x52000000, 5), R(0, 0), true},     // 20.5
    {LegacyUnderflow::Hyperbolic, R(0xae000000, 5), R(0, 0), true}, // -20.5
    {LegacyUnderflow::Hyperbolic, R(0x50000000, 5), R(0, 0), false},    // 20
    {LegacyUnderflow::Pow, R(0x40000000, 2), R(0xb0000000, 6), true},  // 2^-40: y ln x = -27.7
    {LegacyUnderflow::Pow, R(0x40000000, 2), R(0xd8000000, 6), false}, // 2^-20: -13.9
    {LegacyUnderflow::Pow, R(0x00000000, 0), R(0x40000000, 1), true},           // 0^1
    {LegacyUnderflow::None, R(0x00000000, 5), R(0, 0), false},
};

TEST(SweepJudge, LegacyUnderflowAnswers) {
    for (const LegacyCase &c : kLegacyCases)
        EXPECT_EQ(legacy_underflow_answer(c.rule, c.x, c.y), c.legacy)
            << int(c.rule) << " " << record_value(c.x) << " " << record_value(c.y);
}

struct BoundCase {
    double v;
    int digits;
    // Expected text when rounding towards larger and towards smaller values.
    const char *up, *down;
};

// An exactly representable value prints the same both ways, while an excess of 1e-18 is enough to
// move the upper bound a whole digit. 9.996e-4 carries up to 0.001, and a negative value gives a
// dash.
const BoundCase kBoundCases[] = {
    {1.0849e-3, 3, "0.00109", "0.00108"},
    {1.08e-3 + 1e-18, 3, "0.00109", "0.00108"},
    {0.5, 3, "0.5", "0.5"},
    {32768, 3, "3.28e+04", "3.27e+04"},
    {9.996e-4, 3, "0.001", "0.000999"},
    {4.4e-5, 2, "4.4e-05", "4.3e-05"}, // the double nearest 4.4e-5 lies below it
    {0.1, 6, "0.100001", "0.1"},       // that of 0.1 above
    {2.0, 6, "2", "2"},
    {0, 3, "0", "0"},
    {-1, 3, "–", "–"},
};

TEST(SweepJudge, BoundsRoundOutward) {
    for (const BoundCase &c : kBoundCases) {
        EXPECT_EQ(bound_text(c.v, c.digits, true), c.up) << c.v;
        EXPECT_EQ(bound_text(c.v, c.digits, false), c.down) << c.v;
    }
}

} // namespace
