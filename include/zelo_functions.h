/*
 * zelo_functions.h: the list of every exported name of zelo.h, for code that
 * must visit the whole interface (bindings, test drivers, benchmarks).
 *
 * ZELO_CONSTANTS(X) calls X(name) for each exported constant zelo_<name>.
 * ZELO_FUNCTIONS(X) calls X(shape, name) for each exported function
 * zelo_<name>, in the order of zelo.h. The shape names the signature:
 *
 *   R_R   zelo_t f(zelo_t)                  R_RR  zelo_t f(zelo_t, zelo_t)
 *   R_RI  zelo_t f(zelo_t, int)             R_RP  zelo_t f(zelo_t, zelo_t *)
 *   I_R   int f(zelo_t)                     I_RR  int f(zelo_t, zelo_t)
 *   I_RE  int f(zelo_t, uint16_t)           L_R   long f(zelo_t)
 *   D_R   double f(zelo_t)                  P_P   zelo_t *f(zelo_t *)
 *   S_P   int f(zelo_t *)                   S_PI  int f(zelo_t *, int)
 *   S_PL  int f(zelo_t *, long)             S_PD  int f(zelo_t *, double)
 *   S_PM  int f(zelo_t *, int32_t, uint16_t)
 *   S_PE  int f(zelo_t *, uint16_t)         S_PR  int f(zelo_t *, zelo_t)
 *
 * A visitor usually dispatches on the shape by token pasting:
 *   #define VISIT(shape, name) VISIT_##shape(name)
 * Valid C99 and C++; the list is checked against zelo.h when zelo is built.
 */
#ifndef ZELO_FUNCTIONS_H
#define ZELO_FUNCTIONS_H

#define ZELO_CONSTANTS(X) X(0) X(1) X(pi) X(min) X(max)

#define ZELO_FUNCTIONS(X) \
    /* construction and conversion */ \
    X(S_P, init) \
    X(S_PI, init_i) \
    X(S_PL, init_l) \
    X(S_PM, init_mask) \
    X(S_PD, init_d) \
    X(I_R, toi) \
    X(L_R, tol) \
    X(D_R, tod) \
    X(P_P, min_iwl) \
    /* error set */ \
    X(S_P, erremptyset) \
    X(S_PE, erraddset) \
    X(S_PR, errmergeset) \
    X(S_PE, errdelset) \
    X(S_P, errfillset) \
    X(I_R, errtstset) \
    X(I_RE, errisset) \
    /* sum, difference, single-operand operations */ \
    X(R_RR, add) \
    X(R_RR, sub) \
    X(I_R, sign) \
    X(R_R, neg) \
    X(R_R, abs) \
    X(R_RI, shl) \
    X(R_RI, shr) \
    /* product and quotient */ \
    X(R_RR, mul) \
    X(R_RR, div) \
    /* comparisons */ \
    X(I_RR, eq) \
    X(I_RR, neq) \
    X(I_RR, geq) \
    X(I_RR, leq) \
    X(I_RR, gtr) \
    X(I_RR, lss) \
    /* integer and fractional parts, rounding */ \
    X(R_R, frac) \
    X(R_R, floor) \
    X(R_R, ceil) \
    X(R_RP, modf) \
    X(R_R, round) \
    /* square root */ \
    X(R_R, sqrt) \
    /* circular */ \
    X(R_R, sin) \
    X(R_R, cos) \
    X(R_R, tan) \
    /* inverse circular */ \
    X(R_R, atan) \
    X(R_R, asin) \
    X(R_R, acos) \
    /* exponential, logarithms, power */ \
    X(R_R, exp) \
    X(R_R, log2) \
    X(R_R, log) \
    X(R_R, log10) \
    X(R_RR, pow) \
    /* hyperbolic */ \
    X(R_R, sinh) \
    X(R_R, cosh) \
    X(R_R, tanh)

#endif /* ZELO_FUNCTIONS_H */
