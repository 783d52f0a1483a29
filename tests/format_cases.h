// The format fields of zelo::number, shared by the fmt::formatter
// test (test_fmt.cpp) and the std::formatter one (test_text.cpp, where the
// standard library has <format>): one table, worked by hand from the records.
#ifndef ZELO_TESTS_FORMAT_CASES_H
#define ZELO_TESTS_FORMAT_CASES_H

#include "support.h"

struct FormatCase { const char *field; zelo_t r; const char *want; };

// {:a} writes the prefix where the library writes one for a double: fmt does,
// std::format does not. The including test defines HEX_PREFIX and HEX_PREFIX_UPPER.

// 0.1 as {0x06666666, 1} is 0.09999999962747097015380859375; -2.75 is {0xa8000000, 2}.
inline const FormatCase kFormatCases[] = {
    {"{}", R(0x06666666, 1, DOM), "0.1"},
    {"{:s}", R(0x06666666, 1, DOM), "0.1"},
    {"{:d}", R(0x06666666, 1, DOM), "0.09999999962747097015380859375"},
    {"{:r}", R(0x06666666, 1, DOM), "0.1 {0x06666666, 1, DOMAIN}"},
    {"{:r}", R(0xd0000000, 3), "-3 {0xd0000000, 3}"},
    {"{:r}", R(1, 35, 0x8001), "1*2^4 {0x00000001, 35, OVERFLOW|0x8000}"},
    {"{:.3f}", R(0x6487ed51, 2), "3.142"},
    {"{:f}", R(0x6487ed51, 2), "3.141593"},
    {"{:.0f}", R(0x50000000, 2), "2"}, // 2.5: ties to even, as for the double
    {"{:.1f}", R(0xa8000000, 2), "-2.8"},
    {"{:e}", R(0x30000000, 2), "1.500000e+00"},
    {"{:.2E}", R(0x06666666, 1), "1.00E-01"},
    {"{:g}", R(0x06666666, 1), "0.1"},
    {"{:.12g}", R(0x06666666, 1), "0.0999999996275"},
    {"{:G}", R(1, 0), "4.65661E-10"},
    {"{:.3}", R(0x6487ed51, 2), "3.14"},
    {"{:a}", R(0x30000000, 2), HEX_PREFIX "1.8p+0"},
    {"{:.2A}", R(0xa8000000, 2), "-" HEX_PREFIX_UPPER "1.60P+1"},
    {"{:>8}", R(0x30000000, 2), "     1.5"},
    {"{:<8}|", R(0x30000000, 2), "1.5     |"},
    {"{:^8}", R(0x30000000, 2), "  1.5   "},
    {"{:*^9.2f}", R(0x30000000, 2), "**1.50***"},
    {"{:\xc2\xb7>6}", R(0x30000000, 3), "\xc2\xb7\xc2\xb7\xc2\xb7\xc2\xb7\xc2\xb7" "3"}, // a UTF-8 fill
    {"{:+}", R(0x30000000, 2), "+1.5"},
    {"{:+.1f}", R(0xa8000000, 2), "-2.8"},
    {"{: }", R(0x30000000, 2), " 1.5"},
    {"{:+}", R(0, 0), "+0"},
    {"{:08.3f}", R(0xa8000000, 2), "-002.750"},
    {"{:+08}", R(0x30000000, 2), "+00001.5"},
    {"{:<08}", R(0x30000000, 2), "1.5     "}, // an alignment overrides '0'
    {"{:>25r}", R(0x30000000, 2), "      1.5 {0x30000000, 2}"},
    {"{:>10d}", R(0x20000000, 0), "      0.25"},
    {"{:.2f}", R(0x7fffffff, 31, OVF), "2147483647.00"},
    {"{:e}", R(-3, 40), "-3*2^9"},              // beyond word length 31: the integer as to_string writes it
    {"[{}|{:d}]", R(0x30000000, 2), "[1.5|1.5]"},
};

// Format fields that are format errors.
inline const char *const kBadFormats[] = {
    "{:x}", "{:ss}", "{:e3}", "{:.3s}", "{:.3r}", "{:.3d}", "{:#f}", "{:Lf}", "{:{}}", "{:.}", "{:.f}",
    "{:99999999999}", "{:.{}f}", "{:<<<}", "{:%}", "{:c}",
};

#endif
