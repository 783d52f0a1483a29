/*
 * zelo_registry.h: what the project's tools, tests and benchmarks know of each
 * exported function, one row per function in the order of zelo_functions.h
 * (which this table must match name for name and shape for shape; a test
 * checks it). Project-internal: not installed. Valid C99 and C++ as long as
 * only the columns a reader understands are expanded; Python readers parse the
 * rows as text (tools/registry.py).
 *
 * ZELO_REGISTRY(X) calls
 *   X(shape, name, calc, ref, domain, stream, sweep, envelope, plot, x86, miss, m0)
 * with
 *   shape     the signature, as in zelo_functions.h.
 *   name      zelo_<name>.
 *   calc      the name zelo-calc gives it, or NONE (not a named function there;
 *             operators are spelled as such).
 *   ref       the true value: LIBM(f), the libm function f of the same arguments
 *             (also the double peer of the benchmarks), or EXPR(e), an
 *             expression in the arguments x (and y, or the int n of R_RI)
 *             valid for double and long double; NONE where there is none.
 *   domain    of the (first) argument: REALS, NONNEG (x >= 0), POSITIVE (x > 0),
 *             UNIT (-1 <= x <= 1); NONE for the functions that are not
 *             elementary (zelo-calc --steps shows the steps inside the others).
 *   stream    the benchmark arguments (ZELO_STREAMS below): STREAM(a), or
 *             STREAMS(a, b) for two; NONE: the two operand streams.
 *   sweep     zelo-sweep's plan: SWEEP(swept_to, unflagged_to, legacy, half_pi)
 *             for one argument (word lengths 0 ... swept_to swept by default;
 *             results without an error bit up to unflagged_to; the legacy
 *             underflow answers of tools/sweep_judge.h; samples next to the
 *             multiples of pi/2), PAIRS(positive_first, legacy) for two; or NONE.
 *   envelope  the accuracy envelope: WITHIN(lo, hi, bound), every result without
 *             an error bit within bound * max(1, |true|) for arguments in
 *             binades lo ... hi (binade n: 2^(n-1) <= x < 2^n and
 *             -2^n <= x < -2^(n-1)), BELOW(hi, bound) for every binade up to
 *             hi; NONE. zelo-sweep checks it on its run, a test on
 *             docs/accuracy.csv, zelo.h and README.md.
 *   plot      zelo-calc --accuracy: PLOT(lo, hi, axis, unit) draws f(x) for x
 *             in [lo, hi] on a Linear, Log or SymLog axis; PLOT_B(label, lo,
 *             hi, axis, unit, b) draws f(x, b), PLOT_A(label, ...,  a) f(a, x);
 *             NONE. The domain reaches past the last normalized argument
 *             whose result has no error bit, by at most a binade (a quarter
 *             of a linear axis), or to the end of the format, so that the
 *             plot shows where the function degrades and where it stops.
 *   x86       instructions per call the implementation is held to (x86-64,
 *             g++ -O2; bench/icount), or NONE.
 *   miss      mispredicted branches per call it is held to (bench/icount), or NONE.
 *   m0        Cortex-M0 cycles per call it is held to (bench/cortexm/run), or NONE.
 *
 * ZELO_STREAMS(S) calls S(stream, draw) for each benchmark argument stream, in
 * the order that seeds them: UNIFORM(lo, width) draws lo + width * u,
 * LOG(lo, ratio) lo * ratio^u, SIGNED_LOG(lo, ratio) that with a random sign,
 * for u uniform in [0, 1).
 *
 * The tags (NONE, LIBM, STREAM, ...) are not macros: a reader expands a column
 * by pasting it onto a name of its own (READER_##column).
 */
#ifndef ZELO_REGISTRY_H
#define ZELO_REGISTRY_H

#define ZELO_STREAMS(S) \
    S(angle, UNIFORM(0, 6.283185307179586)) \
    S(exparg, UNIFORM(-10, 20)) \
    S(logarg, LOG(0.001, 1e6)) \
    S(unit, UNIFORM(-1, 2)) \
    S(sqrtarg, UNIFORM(0, 1000)) \
    S(operand, SIGNED_LOG(0.01, 1e4)) \
    S(powbase, LOG(0.1, 100)) \
    S(powexp, UNIFORM(-4, 8)) \
    S(hyparg, UNIFORM(-5, 10))

/* clang-format off */
#define ZELO_REGISTRY(X) \
    /* construction and conversion */ \
    X(S_P, init, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
    X(S_PI, init_i, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
    X(S_PL, init_l, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
    X(S_PM, init_mask, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
    X(S_PD, init_d, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
    X(I_R, toi, toi, EXPR(std::floor(x)), NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
    X(L_R, tol, NONE, EXPR(std::floor(x)), NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
    X(D_R, tod, NONE, EXPR(x), NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
    X(P_P, min_iwl, norm, EXPR(x), NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
    /* error set */ \
    X(S_P, erremptyset, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
    X(S_PE, erraddset, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
    X(S_PR, errmergeset, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
    X(S_PE, errdelset, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
    X(S_P, errfillset, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
    X(I_R, errtstset, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
    X(I_RE, errisset, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
    /* sum, difference, single-operand operations */ \
    X(R_RR, add, NONE, EXPR(x + y), NONE, NONE, NONE, NONE, NONE, 55, 0.05, NONE) \
    X(R_RR, sub, NONE, EXPR(x - y), NONE, NONE, NONE, NONE, NONE, 55, 0.05, NONE) \
    X(I_R, sign, sign, EXPR(x < 0), NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
    X(R_R, neg, neg, EXPR(-x), NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
    X(R_R, abs, abs, EXPR(std::fabs(x)), NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
    X(R_RI, shl, shl, EXPR(std::ldexp(x, n)), NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
    X(R_RI, shr, shr, EXPR(std::ldexp(x, -n)), NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
    /* product and quotient */ \
    X(R_RR, mul, NONE, EXPR(x * y), NONE, NONE, PAIRS(0, None), NONE, NONE, 60, 0.05, 125) \
    X(R_RR, div, NONE, EXPR(x / y), NONE, NONE, PAIRS(0, None), NONE, \
      PLOT_A("1 / x", 0x1p-30, 0x1p31, Log, "", 1), 110, NONE, 300) \
    /* comparisons */ \
    X(I_RR, eq, NONE, EXPR(x == y), NONE, NONE, NONE, NONE, NONE, 20, 0.05, NONE) \
    X(I_RR, neq, NONE, EXPR(x != y), NONE, NONE, NONE, NONE, NONE, 20, 0.05, NONE) \
    X(I_RR, geq, NONE, EXPR(x >= y), NONE, NONE, NONE, NONE, NONE, 20, 0.05, NONE) \
    X(I_RR, leq, NONE, EXPR(x <= y), NONE, NONE, NONE, NONE, NONE, 20, 0.05, NONE) \
    X(I_RR, gtr, NONE, EXPR(x > y), NONE, NONE, NONE, NONE, NONE, 20, 0.05, NONE) \
    X(I_RR, lss, NONE, EXPR(x < y), NONE, NONE, NONE, NONE, NONE, 20, 0.05, NONE) \
    /* integer and fractional parts, rounding */ \
    X(R_R, frac, frac, EXPR(x - std::trunc(x)), NONE, NONE, NONE, NONE, NONE, 25, 0.05, NONE) \
    X(R_R, floor, floor, LIBM(floor), NONE, NONE, NONE, NONE, NONE, 25, 0.05, NONE) \
    X(R_R, ceil, ceil, LIBM(ceil), NONE, NONE, NONE, NONE, NONE, 25, 0.05, NONE) \
    X(R_RP, modf, trunc, EXPR(x - std::trunc(x)), NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
    X(R_R, round, round, LIBM(round), NONE, NONE, NONE, NONE, NONE, 25, 0.05, NONE) \
    /* square root */ \
    X(R_R, sqrt, sqrt, LIBM(sqrt), NONNEG, STREAM(sqrtarg), SWEEP(16, 31, Sqrt, 0), BELOW(31, 4.4e-5), \
      PLOT(0x1p-31, 0x1p31, Log, ""), 85, NONE, 300) \
    /* circular */ \
    X(R_R, sin, sin, LIBM(sin), REALS, STREAM(angle), SWEEP(4, 11, None, 1), BELOW(3, 1.1e-7), \
      PLOT(-256, 256, SymLog, "radians"), 120, NONE, 1100) \
    X(R_R, cos, cos, LIBM(cos), REALS, STREAM(angle), SWEEP(4, 11, None, 1), BELOW(2, 9.7e-8), \
      PLOT(-256, 256, SymLog, "radians"), 120, NONE, NONE) \
    X(R_R, tan, tan, LIBM(tan), REALS, STREAM(angle), SWEEP(4, 11, None, 1), BELOW(0, 1.4e-7), \
      PLOT(-256, 256, SymLog, "radians"), 320, NONE, NONE) \
    /* inverse circular */ \
    X(R_R, atan, atan, LIBM(atan), REALS, NONE, SWEEP(4, 31, None, 0), BELOW(8, 7.7e-8), \
      PLOT(-0x1p31, 0x1p31, SymLog, ""), 140, NONE, 2000) \
    X(R_R, asin, asin, LIBM(asin), UNIT, STREAM(unit), SWEEP(1, 1, None, 0), BELOW(1, 2.6e-5), \
      PLOT(-1.25, 1.25, Linear, ""), 420, NONE, NONE) \
    X(R_R, acos, acos, LIBM(acos), UNIT, STREAM(unit), SWEEP(1, 1, None, 0), BELOW(1, 3.1e-5), \
      PLOT(-1.25, 1.25, Linear, ""), 420, NONE, NONE) \
    /* exponential, logarithms, power */ \
    X(R_R, exp, exp, LIBM(exp), REALS, STREAM(exparg), SWEEP(6, 5, Exp, 0), BELOW(3, 4.1e-6), \
      PLOT(-32, 32, SymLog, ""), 200, NONE, 1000) \
    X(R_R, log2, log2, LIBM(log2), POSITIVE, STREAM(logarg), SWEEP(16, 29, None, 0), WITHIN(-7, 9, 1.3e-7), \
      PLOT(0x1p-26, 0x1p26, Log, ""), 160, NONE, 2000) \
    X(R_R, log, log, LIBM(log), POSITIVE, STREAM(logarg), SWEEP(16, 29, None, 0), WITHIN(-7, 9, 1.4e-7), \
      PLOT(0x1p-26, 0x1p26, Log, ""), 190, NONE, NONE) \
    X(R_R, log10, log10, LIBM(log10), POSITIVE, STREAM(logarg), SWEEP(16, 29, None, 0), WITHIN(-7, 9, 1.4e-7), \
      PLOT(0x1p-26, 0x1p26, Log, ""), 190, NONE, NONE) \
    X(R_RR, pow, pow, LIBM(pow), POSITIVE, STREAMS(powbase, powexp), PAIRS(1, Pow), NONE, \
      PLOT_B("pow(x, 2.5)", 0x1p-13, 0x1p12, Log, "", 2.5), 480, NONE, NONE) \
    /* hyperbolic */ \
    X(R_R, sinh, sinh, LIBM(sinh), REALS, STREAM(hyparg), SWEEP(6, 5, Hyperbolic, 0), BELOW(3, 4.1e-6), \
      PLOT(-32, 32, SymLog, ""), 450, NONE, NONE) \
    X(R_R, cosh, cosh, LIBM(cosh), REALS, STREAM(hyparg), SWEEP(6, 5, Hyperbolic, 0), BELOW(3, 4.1e-6), \
      PLOT(-32, 32, SymLog, ""), 450, NONE, NONE) \
    X(R_R, tanh, tanh, LIBM(tanh), REALS, STREAM(hyparg), SWEEP(6, 5, Hyperbolic, 0), BELOW(2, 1.3e-7), \
      PLOT(-32, 32, SymLog, ""), 520, NONE, NONE)
/* clang-format on */

#endif /* ZELO_REGISTRY_H */
