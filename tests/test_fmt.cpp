// fmt::formatter for zelo::number (zelo_fmt.hpp): the format fields of the
// shared table, the double types against fmt's own formatting of the exact
// double, the record form read back by parse, and the refusals.
#define HEX_PREFIX "0x"
#define HEX_PREFIX_UPPER "0X"
#include "format_cases.h"
#include "support.h"

#include <zelo_fmt.hpp>

#include <gtest/gtest.h>

#include <sstream>

namespace {

using zelo::number;

TEST(Fmt, Table) {
    for (const FormatCase &c : kFormatCases) {
        const number x = c.r;
        EXPECT_EQ(fmt::format(fmt::runtime(c.field), x, x), c.want) << c.field << " " << to_string(c.r);
    }
}

// Every record of word length 0 ... 31 is a double exactly: the standard types
// give what fmt gives for that double.
TEST(Fmt, DoubleTypesAgreeWithDouble) {
    const char *fields[] = {"{:e}", "{:.3e}", "{:f}", "{:.10f}", "{:.0f}", "{:g}", "{:.15g}", "{:.3}", "{:a}",
                           "{:.4a}", "{:E}", "{:G}", "{:A}", "{:+12.4f}", "{:*<14.2e}", "{:015.7g}", "{: .2f}"};
    Rng rng(31337);
    for (int i = 0; i < 20000; ++i) {
        const number x = rng.record();
        for (const char *s : fields)
            ASSERT_EQ(fmt::format(fmt::runtime(s), x), fmt::format(fmt::runtime(s), x.to_double()))
                << s << " " << to_string(x.record());
    }
}

// {:r} gives the record back through parse, error set included, for records
// of every word length (raw ones too) and every error set.
TEST(Fmt, RecordFormParsesBack) {
    Rng rng(8086);
    for (int i = 0; i < 100000; ++i) {
        zelo_t r = rng.record();
        r.err = static_cast<uint16_t>(rng.next() % 8 == 0 ? rng.next() : r.err);
        if (i % 16 == 0) r.iwl = static_cast<uint16_t>(32 + rng.next() % 65504);
        const std::string text = fmt::format("{:r}", number(r));
        const auto back = zelo::parse(text);
        ASSERT_TRUE(back.has_value()) << text;
        ASSERT_TRUE(same_record(*back, r)) << text << " -> " << to_string(back->record());
        // the stream's record form is the same text
        std::ostringstream os;
        os << zelo::with_record << number(r);
        ASSERT_EQ(os.str(), text);
    }
}

TEST(Fmt, OtherSpecsAreErrors) {
    const number x = 1;
    for (const char *fs : kBadFormats) {
        SCOPED_TRACE(fs);
        EXPECT_THROW((void)fmt::format(fmt::runtime(fs), x), fmt::format_error);
    }
}

} // namespace
