// The error-set operations.
#include "support.h"

#include <gtest/gtest.h>

namespace {

TEST(ErrSet, AddRefusesAllButSingleBits) {
    // 8 is a single bit yet refused too: add takes only the codes 1, 2 and 4, so neither a union
    // such as 3 nor an undefined bit gets into a record.
    for (unsigned code : {3u, 0u, 8u, 0xffffu, 6u, 7u}) {
        zelo_t z = R(5, 4, 0x10);
        EXPECT_EQ(zelo_erraddset(&z, uint16_t(code)), -1) << code;
        EXPECT_EQ(z, R(5, 4, 0x10)) << code;
    }
    zelo_t z = R(5, 4);
    // only the low 16 bits of a code count: 0x10001 is 1 once converted
    const unsigned long wide = 0x10001;
    EXPECT_EQ(zelo_erraddset(&z, uint16_t(wide)), 0);
    EXPECT_EQ(z, R(5, 4, OVF));
    EXPECT_EQ(zelo_erraddset(&z, DOM), 0);
    EXPECT_EQ(z, R(5, 4, OVF | DOM));
    EXPECT_EQ(zelo_erraddset(nullptr, OVF), -1);
}

TEST(ErrSet, FillEmptyDelete) {
    zelo_t z = R(7, 3, 0x10);
    EXPECT_EQ(zelo_errfillset(&z), 0);
    // Fill ORs in the three defined bits and keeps the others: 0x10 becomes 0x17. Emptying then
    // clears 0x10 as well.
    EXPECT_EQ(z, R(7, 3, OVF | UNF | DOM | 0x10));
    EXPECT_EQ(zelo_erremptyset(&z), 0);
    EXPECT_EQ(z, R(7, 3));
    z.err = 0xff;
    EXPECT_EQ(zelo_errdelset(&z, 2), 0);
    // 0xff without bit 2 is 0xfd; the undefined bits 0xf8 survive a delete.
    EXPECT_EQ(z, R(7, 3, OVF | DOM | 0xf8));
    EXPECT_EQ(zelo_errdelset(&z, 3), -1);
    EXPECT_EQ(z, R(7, 3, OVF | DOM | 0xf8));
    EXPECT_EQ(zelo_errfillset(nullptr), -1);
    EXPECT_EQ(zelo_erremptyset(nullptr), -1);
    EXPECT_EQ(zelo_errdelset(nullptr, 1), -1);
}

TEST(ErrSet, Merge) {
    zelo_t z = R(7, 3, 0x10);
    EXPECT_EQ(zelo_errmergeset(&z, R(0x1234, 9, UNF | DOM | 0x100)), 0);
    // Only the error bits merge, 0x10 | 0x106 = 0x116; the source's mantissa and word length are
    // ignored.
    EXPECT_EQ(z, R(7, 3, UNF | DOM | 0x110));
    EXPECT_EQ(zelo_errmergeset(nullptr, z), -1);
}

TEST(ErrSet, Tests) {
    // Both bits of 6 are set, yet the answer is 0, as a query must name one defined bit.
    EXPECT_EQ(zelo_errisset(R(0, 0, UNF | DOM), 6), 0);
    EXPECT_EQ(zelo_errisset(R(0, 0, UNF | DOM), 2), 1);
    EXPECT_EQ(zelo_errisset(R(0, 0, UNF | DOM), 1), 0);
    EXPECT_EQ(zelo_errisset(R(0, 0, OVF | UNF | DOM | 0xfff8), 8), 0);
    EXPECT_EQ(zelo_errtstset(R(0, 0, 0x10)), 1);
    EXPECT_EQ(zelo_errtstset(R(0, 0, 0x8000)), 1);
    EXPECT_EQ(zelo_errtstset(R(0x7fffffff, 31)), 0);
}

}  // namespace
