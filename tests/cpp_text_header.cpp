// zelo_text.h in C++ under the strictest warnings a user might have: every
// function once, through the names a C++ caller sees.
#include <zelo_text.h>

#include <cstring>

int main() {
    char buf[ZELO_TEXT_EXACT_MAX + ZELO_TEXT_RECORD_MAX];
    zelo_t x;
    const char *end = nullptr;
    if (zelo_parse("-2.75e1", &end, &x) != ZELO_TEXT_OK || *end != '\0') return 1;
    if (zelo_format(buf, sizeof buf, x, 3) != 7 || std::strcmp(buf, "-27.500") != 0) return 2;
    if (zelo_format_exact(buf, sizeof buf, zelo_pi) != 31) return 3;
    if (zelo_format_flags(buf, sizeof buf, zelo_max, 0, ZELO_TEXT_RECORD) != 27) return 4;
    if (zelo_error_names(buf, sizeof buf, ZELO_ERR_DOMAIN) != 6) return 5;
    // the size macros on run-time operands
    const int digits = x.iwl;
    if (ZELO_TEXT_SIZE(x.iwl, digits) < 10u || ZELO_TEXT_EXACT_SIZE(x.iwl) > sizeof buf) return 6;
    return 0;
}
