// Decimal text of records and long double values for zelo-calc's reports. The
// exact value of a record comes from zelo::to_string.
#ifndef ZELO_TOOLS_DECIMAL_H
#define ZELO_TOOLS_DECIMAL_H

#include <zelo_text.hpp>

#include <cmath>
#include <cstdio>
#include <string>

namespace zelo_calc {

// The exact value of {mant, iwl}: "-2147483648", "0.5", "0.8414709568023681640625";
// beyond word length 31 (only raw records) the integer as mant*2^k: "1073741824*2^65504".
inline std::string exact_decimal(zelo_t z) { return zelo::to_string(zelo::number(z)); }

// The value of a record as a long double; exact for every word length up to 31.
inline long double record_value(zelo_t z) { return std::ldexp((long double)z.mant, int(z.iwl) - 31); }

// One unit in the last place of a record: 2^(iwl - 31).
inline long double record_ulp(zelo_t z) { return std::ldexp(1.0L, int(z.iwl) - 31); }

// A long double with the given significant digits ("%.*Lg"), "inf", "-inf" or "nan".
inline std::string ld_text(long double v, int digits = 21) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char b[64];
    std::snprintf(b, sizeof b, "%.*Lg", digits, v);
    return b;
}

} // namespace zelo_calc

#endif
