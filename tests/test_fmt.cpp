// fmt::formatter for zelo::number (zelo_fmt.hpp): the three forms, and the
// refusal of every other specifier.
#include "support.h"

#include <zelo_fmt.hpp>

#include <gtest/gtest.h>

namespace {

using zelo::number;

TEST(Fmt, Forms) {
    struct Row { zelo_t r; const char *shortest, *exact, *record; };
    const Row rows[] = {
        {R(0x06666666, 1, ZELO_ERR_DOMAIN), "0.1", "0.09999999962747097015380859375", "0.1 {0x06666666, 1, DOMAIN}"},
        {R(0xd0000000, 3), "-3", "-3", "-3 {0xd0000000, 3}"},
        {R(0x6487ed51, 2), "3.141592654", "3.14159265346825122833251953125", "3.141592654 {0x6487ed51, 2}"},
    };
    for (const Row &row : rows) {
        number x = row.r;
        EXPECT_EQ(fmt::format("{}", x), row.shortest);
        EXPECT_EQ(fmt::format("{:s}", x), row.shortest);
        EXPECT_EQ(fmt::format("{:e}", x), row.exact);
        EXPECT_EQ(fmt::format("{:r}", x), row.record);
        EXPECT_EQ(fmt::format("[{}|{:e}]", x, x), std::string("[") + row.shortest + "|" + row.exact + "]");
    }
}

TEST(Fmt, OtherSpecsAreErrors) {
    number x = 1;
    for (const char *fs : {"{:x}", "{:>8}", "{:.3}", "{:ss}", "{:e3}"}) {
        SCOPED_TRACE(fs);
        EXPECT_THROW((void)fmt::format(fmt::runtime(fs), x), fmt::format_error);
    }
}

} // namespace
