/*
 * zelo_fmt.hpp: fmt::formatter for zelo::number, for programs that use the
 * {fmt} library (Debian: libfmt-dev). fmt::format("{}", x) and "{:s}" give the
 * short value, "{:e}" the exact value, "{:r}" value and record as operator<<
 * writes them; any other specifier is a format error (at compile time where fmt
 * checks format strings).
 */
#ifndef ZELO_FMT_HPP
#define ZELO_FMT_HPP

#include "zelo_text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>

template <>
struct fmt::formatter<zelo::number> {
    char kind = 's';
    constexpr fmt::format_parse_context::iterator parse(fmt::format_parse_context &ctx) {
        auto it = ctx.begin();
        kind = zelo::cxx_detail::parse_kind(it, ctx.end());
        if (kind == 0) throw fmt::format_error(zelo::cxx_detail::bad_spec);
        return it;
    }
    template <class Context>
    auto format(zelo::number x, Context &ctx) const -> decltype(ctx.out()) {
        const std::string s = zelo::cxx_detail::formatted(x, kind);
        return std::copy(s.begin(), s.end(), ctx.out());
    }
};

#endif /* ZELO_FMT_HPP */
