// Logarithms to the bases 2, e and 10: the natural and common ones scale log2.
// Each reads its argument through fields() (kernels.h).
#include "explog/log2.h"

using namespace zelo::detail;

extern "C" {

zelo_t zelo_log2(zelo_t x) noexcept { return log2_eval(fields(x)); }

zelo_t zelo_log(zelo_t x) noexcept { return mul(kLn2, log2_eval(fields(x))); }

zelo_t zelo_log10(zelo_t x) noexcept { return mul(kLog10Of2, log2_eval(fields(x))); }

}  // extern "C"
