// The error-set operations. A code is exactly one of the three bits.
#include "core/kernels.h"

namespace {
// Tests equality, not a mask, so zero and a union such as OVERFLOW | DOMAIN are both refused.
constexpr bool valid_code(uint16_t c) {
    return c == ZELO_ERR_OVERFLOW || c == ZELO_ERR_UNDERFLOW || c == ZELO_ERR_DOMAIN;
}
}  // namespace

extern "C" {

int zelo_erremptyset(zelo_t *z) noexcept {
    if (!z) return -1;
    z->err = 0;
    return 0;
}

int zelo_errfillset(zelo_t *z) noexcept {
    if (!z) return -1;
    // Sets the low three bits and keeps any higher ones, whereas zelo_erremptyset clears all
    // sixteen.
    z->err = uint16_t(z->err | 7u);
    return 0;
}

int zelo_erraddset(zelo_t *z, uint16_t code) noexcept {
    if (!z || !valid_code(code)) return -1;
    z->err = uint16_t(z->err | code);
    return 0;
}

int zelo_errdelset(zelo_t *z, uint16_t code) noexcept {
    if (!z || !valid_code(code)) return -1;
    z->err = uint16_t(z->err & ~unsigned(code));
    return 0;
}

int zelo_errmergeset(zelo_t *z, zelo_t from) noexcept {
    if (!z) return -1;
    z->err = uint16_t(z->err | from.err);
    return 0;
}

int zelo_errtstset(zelo_t a) noexcept { return a.err != 0; }

// An invalid code gives 0, just like a code that is not set, and not the -1 of zelo_erraddset and
// zelo_errdelset.
int zelo_errisset(zelo_t a, uint16_t code) noexcept {
    return valid_code(code) && (a.err & code) != 0;
}

}  // extern "C"
