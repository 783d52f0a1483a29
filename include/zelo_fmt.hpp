/*
 * zelo_fmt.hpp: fmt::formatter for zelo::number, for programs that use the
 * {fmt} library (Debian: libfmt-dev). The format fields are std::format's for
 * a floating-point value, width, fill, alignment, sign, precision and e, f, g,
 * a, beside "{}" / "{:s}" (short value), "{:d}" (exact value) and "{:r}"
 * (value and record, which parse() reads back to the same record); see
 * zelo::cxx_detail::field_format in zelo_text.hpp. Anything else is a format error
 * (at compile time where fmt checks format strings).
 */
#ifndef ZELO_FMT_HPP
#define ZELO_FMT_HPP

#include "zelo_text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>

template <>
struct fmt::formatter<zelo::number> {
    zelo::cxx_detail::field_format field;
    constexpr fmt::format_parse_context::iterator parse(fmt::format_parse_context &ctx) {
        auto it = ctx.begin();
        field.hex_prefix = true; // {:a} as fmt writes a double: 0x1.8p+0
        if (const char *bad = zelo::cxx_detail::parse_field_format(it, ctx.end(), field)) throw fmt::format_error(bad);
        return it;
    }
    template <class Context>
    auto format(zelo::number x, Context &ctx) const -> decltype(ctx.out()) {
        const std::string s = zelo::cxx_detail::formatted(x, field);
        return std::copy(s.begin(), s.end(), ctx.out());
    }
};

#endif /* ZELO_FMT_HPP */
