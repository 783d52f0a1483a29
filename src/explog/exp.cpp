// Exponential (exp.h).
#include "explog/exp.h"

// Keeps the default kCheck, so a fractional argument's final product goes through mul_checked.
extern "C" zelo_t zelo_exp(zelo_t x) noexcept { return zelo::detail::exp_eval(x); }
