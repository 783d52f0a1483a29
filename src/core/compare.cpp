// The six comparisons, all through one three-way kernel so they agree on every pair.
#include "core/kernels.h"

using zelo::detail::cmp;

extern "C" {

int zelo_eq(zelo_t a, zelo_t b) noexcept { return cmp(a, b) == 0; }
int zelo_neq(zelo_t a, zelo_t b) noexcept { return cmp(a, b) != 0; }
int zelo_geq(zelo_t a, zelo_t b) noexcept { return cmp(a, b) >= 0; }
int zelo_leq(zelo_t a, zelo_t b) noexcept { return cmp(a, b) <= 0; }
int zelo_gtr(zelo_t a, zelo_t b) noexcept { return cmp(a, b) > 0; }
int zelo_lss(zelo_t a, zelo_t b) noexcept { return cmp(a, b) < 0; }

}  // extern "C"
