// The six comparisons, all on the same aligned mantissas so they agree on every pair.
#include "core/kernels.h"

using namespace zelo::detail;

extern "C" {

int zelo_eq(zelo_t a, zelo_t b) noexcept { return eq(a, b); }
int zelo_neq(zelo_t a, zelo_t b) noexcept { return !eq(a, b); }
int zelo_geq(zelo_t a, zelo_t b) noexcept { return geq(a, b); }
int zelo_leq(zelo_t a, zelo_t b) noexcept { return leq(a, b); }
int zelo_gtr(zelo_t a, zelo_t b) noexcept { return gtr(a, b); }
int zelo_lss(zelo_t a, zelo_t b) noexcept { return lss(a, b); }

}  // extern "C"
