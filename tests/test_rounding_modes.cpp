// The two floating-point conversions under all four rounding modes: the same
// records and values as under round-to-nearest, and the caller's mode left as
// it was. Built with -frounding-math, and every input passes through a
// volatile, so no conversion is folded at compile time under the default mode.
// Each test runs once per mode; a mode that does not read back after
// fesetround (qemu-user ignores it for some targets) is skipped with a message.
#include "support.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct Mode { int mode; const char *name; };
const Mode kModes[] = {{FE_TONEAREST, "to nearest"}, {FE_UPWARD, "upward"},
                       {FE_DOWNWARD, "downward"}, {FE_TOWARDZERO, "toward zero"}};

double opaque(double x) {
    volatile double v = x;
    return v;
}
zelo_t opaque(zelo_t z) {
    volatile int32_t m = z.mant;
    volatile uint16_t i = z.iwl, e = z.err;
    return zelo_t{m, i, e};
}

// Sets a rounding mode for one scope and restores round-to-nearest after it.
struct ModeScope {
    explicit ModeScope(int m) { EXPECT_EQ(std::fesetround(m), 0); }
    ~ModeScope() { std::fesetround(FE_TONEAREST); }
};

// Whether this machine can be put into mode m: fesetround accepts it and
// fegetround then reports it.
bool settable(int m) {
    bool ok = std::fesetround(m) == 0 && std::fegetround() == m;
    std::fesetround(FE_TONEAREST);
    return ok;
}

class RoundingModes : public ::testing::TestWithParam<Mode> {
protected:
    void SetUp() override {
        if (!settable(GetParam().mode))
            GTEST_SKIP() << "rounding mode " << GetParam().name
                         << " cannot be set here: fesetround does not read back";
    }
};

void PrintTo(const Mode &m, std::ostream *os) { *os << m.name; }

std::string mode_label(const ::testing::TestParamInfo<Mode> &info) {
    std::string s = info.param.name;
    for (char &c : s)
        if (c == ' ') c = '_';
    return s;
}

struct DoubleRow { double x; zelo_t want; };

// Hand-derived: the smallest word length i >= 1 with |x| <= 2^(i-1), mantissa
// |x| 2^(31 - i) truncated toward zero, with the sign of x.
const DoubleRow kDoubles[] = {
    {1.0, R(0x40000000, 1)},
    {-1.5, R(0xd0000000, 2)},
    {0x1.5555555555555p-2, R(0x15555555, 1)},     // 1/3 truncates down
    {-0x1.5555555555555p-2, R(0xeaaaaaab, 1)},    // -1/3 truncates up, toward zero
    {0x1.921fb54442d18p+1, R(0x3243f6a8, 3)},     // pi
    {-0x1.921fb54442d18p+1, R(0xcdbc0958, 3)},
    {0x1.fffffffffffffp-1, R(0x3fffffff, 1)},     // just below 1
    {-0x1.fffffffffffffp-1, R(0xc0000001, 1)},
    {0x1p-30, R(1, 1)},                           // the unit of word length 1
    {0x1.8p-30, R(1, 1)},
    {-0x1.8p-30, R(0xffffffff, 1)},
    {0x1.8p-31, R(0, 1)},                         // below it: zero
    {1073741824.0, R(0x40000000, 31)},            // 2^30
    {1073741824.5, R(0x7fffffff, 31, ZELO_ERR_OVERFLOW)},
    {-1e300, R(0x80000000, 31, ZELO_ERR_OVERFLOW)},
};

TEST_P(RoundingModes, InitDoubleTable) {
    const Mode &m = GetParam();
    ModeScope scope(m.mode);
    for (const auto &r : kDoubles) {
        zelo_t z{};
        zelo_init_d(&z, opaque(r.x));
        EXPECT_EQ(z, r.want) << "init_d(" << r.x << ") rounding " << m.name;
        EXPECT_EQ(std::fegetround(), m.mode) << "mode changed by init_d, " << m.name;
    }
}

TEST_P(RoundingModes, ToDoubleIsExact) {
    struct Row { zelo_t z; double want; };
    const Row rows[] = {
        {R(0x15555555, 1), 0x15555555p-30},
        {R(0xeaaaaaab, 1), -0x15555555p-30},
        {R(0x7fffffff, 0), 0x7fffffffp-31},
        {R(0x80000001, 31), -2147483647.0},
        {R(0x6487ed51, 2), 0x6487ed51p-29},
        {R(1, 0), 0x1p-31},
        {R(0x40000000, 1054), HUGE_VAL},              // raw word length: beyond double range
        {R(0xc0000000, 1054), -HUGE_VAL},
    };
    const Mode &m = GetParam();
    ModeScope scope(m.mode);
    for (const auto &r : rows) {
        EXPECT_EQ(zelo_tod(opaque(r.z)), r.want) << to_string(r.z) << " rounding " << m.name;
        EXPECT_EQ(std::fegetround(), m.mode) << "mode changed by tod, " << m.name;
    }
}

// Random doubles and records: every mode gives what round-to-nearest gives.
TEST_P(RoundingModes, SweepMatchesRoundToNearest) {
    Rng rng(2024);
    std::vector<double> xs;
    std::vector<zelo_t> zs;
    for (int i = 0; i < 4000; ++i) {
        uint64_t r = rng.next();
        double x;
        if (i % 2) {
            x = std::ldexp(double(int64_t(r) >> 11), int(r % 80) - 90);
        } else {
            std::memcpy(&x, &r, sizeof x);   // any bit pattern, NaNs and infinities included
        }
        xs.push_back(x);
        zelo_t z = rng.record();
        if (i % 7 == 0) z.iwl = uint16_t(rng.next());
        zs.push_back(z);
    }
    std::vector<zelo_t> want_z(xs.size());
    std::vector<uint64_t> want_d(zs.size());
    for (size_t i = 0; i < xs.size(); ++i) {
        zelo_init_d(&want_z[i], opaque(xs[i]));
        double d = zelo_tod(opaque(zs[i]));
        std::memcpy(&want_d[i], &d, sizeof d);
    }
    const Mode &m = GetParam();
    ModeScope scope(m.mode);
    int bad = 0;
    for (size_t i = 0; i < xs.size() && bad < 10; ++i) {
        zelo_t z{};
        zelo_init_d(&z, opaque(xs[i]));
        double d = zelo_tod(opaque(zs[i]));
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof d);
        if (!(z == want_z[i]) || bits != want_d[i]) {
            ++bad;
            ADD_FAILURE() << "rounding " << m.name << ": init_d(" << xs[i] << ") = " << to_string(z)
                          << " want " << to_string(want_z[i]) << "; tod(" << to_string(zs[i]) << ")";
        }
    }
    EXPECT_EQ(std::fegetround(), m.mode) << m.name;
}

INSTANTIATE_TEST_SUITE_P(Every, RoundingModes, ::testing::ValuesIn(kModes), mode_label);

}  // namespace
