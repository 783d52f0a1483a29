// What the C++ text layer writes and reads, for bench/cortexm/text: one answer
// line per request line on standard input.
//   F mant iwl err digits flags  ->  the text zelo_format_flags is to write
//                                    (word lengths 0 ... 31; digits -1: every digit, -2: short)
//   P text                       ->  status used mant iwl err, as zelo_parse is to answer
// (mant in hex; flags and status as in zelo_text.h).
#include <zelo_text.h>
#include <zelo_text.hpp>

#include <cstdio>
#include <cstdint>
#include <iostream>
#include <string>

int main() {
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.size() < 2) continue;
        if (line[0] == 'F') {
            unsigned mant = 0, iwl = 0, err = 0, flags = 0;
            int digits = 0;
            std::sscanf(line.c_str() + 2, "%x %u %u %d %u", &mant, &iwl, &err, &digits, &flags);
            const zelo::number x = zelo_t{int32_t(mant), uint16_t(iwl), uint16_t(err)};
            std::string s = digits == ZELO_TEXT_SHORT ? zelo::to_short_string(x)
                            : digits < 0              ? zelo::to_string(x)
                                                      : zelo::cxx_detail::fixed_decimal(x, size_t(digits));
            if (flags & ZELO_TEXT_RECORD) s += zelo::cxx_detail::record_part(x);
            else if ((flags & ZELO_TEXT_ERRORS) && err) s += " {" + zelo::error_names(err) + "}";
            std::cout << s << '\n';
        } else if (line[0] == 'P') {
            const std::string text = line.substr(2);
            zelo::number x;
            const auto res = zelo::from_chars(text.data(), text.data() + text.size(), x);
            const zelo_t r = x.record();
            if (res.ec != std::errc{}) {
                std::cout << ZELO_TEXT_SYNTAX << " 0 0 0 0\n";
                continue;
            }
            std::cout << (r.err & ZELO_ERR_OVERFLOW ? ZELO_TEXT_OVERFLOW : ZELO_TEXT_OK) << ' '
                      << (res.ptr - text.data()) << ' ' << std::hex << uint32_t(r.mant) << std::dec << ' ' << r.iwl
                      << ' ' << r.err << '\n';
        }
    }
}
