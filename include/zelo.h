/*
 * zelo: fixed-point arithmetic with a word length and an error set per value.
 *
 * A zelo_t stands for mant * 2^(iwl - 31): iwl ("integer word length") is how
 * many integer bits lie left of the binary point besides the sign bit, so a
 * record of word length i covers -2^i ... 2^i - 2^(i-31) in steps
 * of 2^(i-31). Valid word lengths are 0 ... 31. Every operation chooses the
 * word length of its result and then normalizes it (shifts the mantissa left
 * as far as its magnitude allows). A result that needs more than 31 integer
 * bits saturates to the mantissa and word length of zelo_max or zelo_min and
 * records ZELO_ERR_OVERFLOW in its error set; error sets travel from operands
 * to results, so a whole computation can be checked once at its end. For
 * normalized arguments, a result without an error bit is within 1 % of
 * max(1, |true value|) or within two units of its last place: where bits lost
 * to the format's resolution may put it further off, it carries
 * ZELO_ERR_UNDERFLOW.
 *
 * All functions are pure: no state, no allocation, no I/O, thread-safe.
 * Valid C99 and C++; every function has C linkage.
 */
#ifndef ZELO_H
#define ZELO_H

#include <stdint.h>

/* The release this header belongs to (the project version of the build). */
#define ZELO_VERSION_MAJOR 0
#define ZELO_VERSION_MINOR 5
#define ZELO_VERSION_PATCH 0

#if defined(_WIN32) && !defined(ZELO_STATIC)
#  if defined(ZELO_BUILDING)
#    define ZELO_API __declspec(dllexport)
#  else
#    define ZELO_API __declspec(dllimport)
#  endif
#elif defined(__GNUC__) && __GNUC__ >= 4
#  define ZELO_API __attribute__((visibility("default")))
#else
#  define ZELO_API
#endif

#ifdef __cplusplus
#  define ZELO_NOEXCEPT noexcept
extern "C" {
#else
#  define ZELO_NOEXCEPT
#endif

/* The value record: mant * 2^(iwl - 31), with its error set. */
typedef struct zelo_t {
    int32_t  mant; /* signed mantissa, two's complement */
    uint16_t iwl;  /* integer word length, 0 ... 31 */
    uint16_t err;  /* error set: OR of ZELO_ERR_* bits */
} zelo_t;

#ifdef __cplusplus
static_assert(sizeof(zelo_t) == 8, "zelo_t must be 8 bytes");
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
_Static_assert(sizeof(zelo_t) == 8, "zelo_t must be 8 bytes");
#else
typedef char zelo_t_size_check[sizeof(zelo_t) == 8 ? 1 : -1];
#endif

/* Error bits. */
#define ZELO_ERR_OVERFLOW  1 /* result saturated to zelo_max / zelo_min */
#define ZELO_ERR_UNDERFLOW 2 /* may be off by more than 1 % of max(1, |true|): bits
                              * lost to the resolution (also exp's flush to 0, sqrt(0)) */
#define ZELO_ERR_DOMAIN    4 /* division by zero or argument outside the domain */

/* Constants, all with an empty error set. */
ZELO_API extern const zelo_t zelo_0;   /* {0x00000000, 0}: 0 */
ZELO_API extern const zelo_t zelo_1;   /* {0x40000000, 1}: 1 */
ZELO_API extern const zelo_t zelo_pi;  /* {0x6487ed51, 2}: pi, truncated */
ZELO_API extern const zelo_t zelo_min; /* {0x80000000, 31}: -2147483648 */
ZELO_API extern const zelo_t zelo_max; /* {0x7fffffff, 31}: 2147483647 */

/* Construction and conversion. Constructors return 0, or 1 for a null pointer. */
ZELO_API int zelo_init(zelo_t *z) ZELO_NOEXCEPT;                          /* stores {0, 17, 0} */
ZELO_API int zelo_init_i(zelo_t *z, int x) ZELO_NOEXCEPT;                 /* from an int; |x| > 2^30 saturates */
ZELO_API int zelo_init_l(zelo_t *z, long x) ZELO_NOEXCEPT;                /* from a long; |x| > 2^30 saturates */
ZELO_API int zelo_init_mask(zelo_t *z, int32_t mant, uint16_t iwl) ZELO_NOEXCEPT; /* stores {mant, iwl, 0} unchecked */
ZELO_API int zelo_init_d(zelo_t *z, double x) ZELO_NOEXCEPT;              /* from a double, truncated toward zero; |x| > 2^30 saturates */
ZELO_API int zelo_toi(zelo_t a) ZELO_NOEXCEPT;                            /* floor of the value */
ZELO_API long zelo_tol(zelo_t a) ZELO_NOEXCEPT;                           /* floor of the value */
ZELO_API double zelo_tod(zelo_t a) ZELO_NOEXCEPT;                         /* the exact value */
ZELO_API zelo_t *zelo_min_iwl(zelo_t *z) ZELO_NOEXCEPT;                   /* normalizes in place; returns z */

/* Error set. Pointer functions return 0, or -1 for a null pointer or a code
 * other than exactly one of the three ZELO_ERR_* bits. */
ZELO_API int zelo_erremptyset(zelo_t *z) ZELO_NOEXCEPT;                   /* clears err */
ZELO_API int zelo_erraddset(zelo_t *z, uint16_t code) ZELO_NOEXCEPT;      /* sets one bit */
ZELO_API int zelo_errmergeset(zelo_t *z, zelo_t from) ZELO_NOEXCEPT;      /* ORs from.err into z->err */
ZELO_API int zelo_errdelset(zelo_t *z, uint16_t code) ZELO_NOEXCEPT;      /* clears one bit */
ZELO_API int zelo_errfillset(zelo_t *z) ZELO_NOEXCEPT;                    /* sets all three bits */
ZELO_API int zelo_errtstset(zelo_t a) ZELO_NOEXCEPT;                      /* 1 if any bit of err is set */
ZELO_API int zelo_errisset(zelo_t a, uint16_t code) ZELO_NOEXCEPT;        /* 1 if that one bit is set */

/* Sum, difference and single-operand operations. A sum or difference has the
 * larger operand word length plus one; past 31 it is zelo_max's record with
 * ZELO_ERR_OVERFLOW whatever its sign, since that word length is decided
 * before the mantissas are combined (zelo_min - 1 is +2147483647). */
ZELO_API zelo_t zelo_add(zelo_t a, zelo_t b) ZELO_NOEXCEPT;               /* a + b */
ZELO_API zelo_t zelo_sub(zelo_t a, zelo_t b) ZELO_NOEXCEPT;               /* a - b */
ZELO_API int zelo_sign(zelo_t a) ZELO_NOEXCEPT;                           /* 1 if mant < 0, else 0 */
ZELO_API zelo_t zelo_neg(zelo_t a) ZELO_NOEXCEPT;                         /* -a (mantissa -2^31 stays) */
ZELO_API zelo_t zelo_abs(zelo_t a) ZELO_NOEXCEPT;                         /* |a| (mantissa -2^31 stays) */
ZELO_API zelo_t zelo_shl(zelo_t a, int n) ZELO_NOEXCEPT;                  /* mantissa << (n mod 32), wraps */
ZELO_API zelo_t zelo_shr(zelo_t a, int n) ZELO_NOEXCEPT;                  /* mantissa >> (n mod 32), arithmetic */

/* Product and quotient. */
ZELO_API zelo_t zelo_mul(zelo_t a, zelo_t b) ZELO_NOEXCEPT;               /* a * b */
ZELO_API zelo_t zelo_div(zelo_t a, zelo_t b) ZELO_NOEXCEPT;               /* a / b */

/* Comparisons of values (not records); error sets are ignored. */
ZELO_API int zelo_eq(zelo_t a, zelo_t b) ZELO_NOEXCEPT;                   /* a == b */
ZELO_API int zelo_neq(zelo_t a, zelo_t b) ZELO_NOEXCEPT;                  /* a != b */
ZELO_API int zelo_geq(zelo_t a, zelo_t b) ZELO_NOEXCEPT;                  /* a >= b */
ZELO_API int zelo_leq(zelo_t a, zelo_t b) ZELO_NOEXCEPT;                  /* a <= b */
ZELO_API int zelo_gtr(zelo_t a, zelo_t b) ZELO_NOEXCEPT;                  /* a > b */
ZELO_API int zelo_lss(zelo_t a, zelo_t b) ZELO_NOEXCEPT;                  /* a < b */

/* Integer and fractional parts; results keep the operand's iwl and err. */
ZELO_API zelo_t zelo_frac(zelo_t a) ZELO_NOEXCEPT;                        /* fractional part, sign of a */
ZELO_API zelo_t zelo_floor(zelo_t a) ZELO_NOEXCEPT;                       /* largest integer <= a */
ZELO_API zelo_t zelo_ceil(zelo_t a) ZELO_NOEXCEPT;                        /* smallest integer >= a */
ZELO_API zelo_t zelo_modf(zelo_t a, zelo_t *ipart) ZELO_NOEXCEPT;         /* frac; integer part to *ipart if not null */
ZELO_API zelo_t zelo_round(zelo_t a) ZELO_NOEXCEPT;                       /* nearest integer, halves away from 0 */

/* Square root (16 significant bits); a negative argument adds ZELO_ERR_DOMAIN. */
ZELO_API zelo_t zelo_sqrt(zelo_t a) ZELO_NOEXCEPT;

/* Circular functions, radians. */
ZELO_API zelo_t zelo_sin(zelo_t x) ZELO_NOEXCEPT;                         /* sine */
ZELO_API zelo_t zelo_cos(zelo_t x) ZELO_NOEXCEPT;                         /* cosine */
ZELO_API zelo_t zelo_tan(zelo_t x) ZELO_NOEXCEPT;                         /* tangent; exact pole gives zelo_max with DOMAIN */

/* Inverse circular functions, radians. */
ZELO_API zelo_t zelo_atan(zelo_t x) ZELO_NOEXCEPT;                        /* arctangent in -pi/2 ... pi/2 */
ZELO_API zelo_t zelo_asin(zelo_t x) ZELO_NOEXCEPT;                        /* arcsine; |x| > 1 gives zelo_max with DOMAIN */
ZELO_API zelo_t zelo_acos(zelo_t x) ZELO_NOEXCEPT;                        /* arccosine; |x| > 1 gives zelo_max with DOMAIN */

/* Exponential, logarithms and power. */
ZELO_API zelo_t zelo_exp(zelo_t x) ZELO_NOEXCEPT;                         /* e^x for -20 <= x < 21 */
ZELO_API zelo_t zelo_log2(zelo_t x) ZELO_NOEXCEPT;                        /* base-2 logarithm */
ZELO_API zelo_t zelo_log(zelo_t x) ZELO_NOEXCEPT;                         /* natural logarithm */
ZELO_API zelo_t zelo_log10(zelo_t x) ZELO_NOEXCEPT;                       /* common logarithm */
ZELO_API zelo_t zelo_pow(zelo_t x, zelo_t y) ZELO_NOEXCEPT;               /* x^y = e^(y ln x), never negative */

/* Hyperbolic functions. */
ZELO_API zelo_t zelo_sinh(zelo_t x) ZELO_NOEXCEPT;                        /* hyperbolic sine */
ZELO_API zelo_t zelo_cosh(zelo_t x) ZELO_NOEXCEPT;                        /* hyperbolic cosine */
ZELO_API zelo_t zelo_tanh(zelo_t x) ZELO_NOEXCEPT;                        /* hyperbolic tangent */

/* Accuracy envelope (zelo-sweep, docs/accuracy.md), against double libm at
 * each normalized argument record's exact value, exhaustive at every word
 * length where a function returns results without an error bit (sampled
 * elsewhere: figures there are lower bounds, marked >=). "Within e":
 * |result - true| <= e * max(1, |true|) (absolute below 1, relative above)
 * for every result without an error bit. [a, b) is a range of |x|; binade n
 * holds 2^(n-1) <= x < 2^n and -2^n <= x < -2^(n-1). Beyond the ranges given,
 * a result that may be off by more than 1 % carries ZELO_ERR_UNDERFLOW; every
 * result without a bit is within 1 % (or two units of its last place).
 * Records that are not normalized were not swept; zelo_min_iwl normalizes.
 *   mul, div  within 3.93e-3 without a bit: a loss above 0.2 ... 0.4 % is UNDERFLOW (exact).
 *   sqrt  x >= 0: within 4.4e-5, every word length (16 significant bits from 1 on; below 1,
 *         15 fraction bits: 1.1 % relative in [2^-17, 2^-16)); x < 0: DOMAIN.
 *   sin   -8 <= x < 8: within 1.1e-7; 5.0e-6 in [8, 16), 8.7e-6 in [16, 32), 4.9e-5 in
 *         [32, 64), 3.9e-4 in [64, 128); |x| >= 128: UNDERFLOW, from 2^11 OVERFLOW.
 *   cos   -4 <= x < 4: within 9.7e-8; -8 <= x < 8: 3.3e-7 (at x = -8); beyond as sin.
 *   tan   -1 <= x < 1: within 1.4e-7; [2, 4): 1.7e-7, up to 1.6e-3 in [4, 128) and 1.3e-4
 *         in [1, 2); near a pole (|cos x| below 2^-14, up to 2^-2 in [64, 128)) and for
 *         |x| >= 128: UNDERFLOW, from 2^11 OVERFLOW.
 *   atan  -256 <= x < 256: within 7.7e-8; twice as much per binade up to 2.0e-5 in [2^15, 2^16),
 *         then half as much per binade again (3.4e-10 in [2^30, 2^31)); never an error bit.
 *   asin  -1 <= x <= 1: within 2.6e-5 (the 16-bit square root); |x| > 1: DOMAIN.
 *   acos  -1 <= x <= 1: within 3.1e-5 (the 16-bit square root; pi/2 for |x| < 2^-15);
 *         |x| > 1: DOMAIN.
 *   exp   -8 <= x < 8: within 4.1e-6 (-4 <= x < 4: 2.7e-7); [8, 32): 3.9e-3, and UNDERFLOW
 *         on 4 % of [8, 16) and 87 % of [16, 32); |x| >= 32: an error bit.
 *   log2  2^-8 <= x < 2^9: within 1.3e-7; twice as much per binade beyond, both ways: 9.8e-6 in
 *         [2^15, 2^16), 2.0e-3 in [2^24, 2^25), 2.5e-3 in [2^-25, 2^-24); x >= 2^25 and
 *         x < 2^-25: UNDERFLOW (OVERFLOW from 2^29, below 2^-28); x <= 0: DOMAIN.
 *   log   2^-8 <= x < 2^9: within 1.4e-7; beyond as log2.
 *   log10 2^-8 <= x < 2^9: within 1.4e-7; beyond as log2.
 *   pow   sampled (2^20 pairs per pair of word lengths, 2^27 log-uniform pairs):
 *         0.5 <= x < 4, 0.5 <= |y| < 4: within 8.2e-7 on every sample; elsewhere 4.5e-3 without a bit.
 *   sinh  -8 <= x < 8: within 4.1e-6 (-4 <= x < 4: 2.7e-7); [8, 32): 3.9e-3, and UNDERFLOW
 *         on 8 % of [8, 16) and 99 % of [16, 32); |x| >= 32: an error bit.
 *   cosh  -8 <= x < 8: within 4.1e-6; beyond as sinh, with the same figures.
 *   tanh  -4 <= x < 4: within 1.3e-7; 4 <= |x| <= 8: 1.7e-6 (at x = -8), [8, 16): 1.6e-5; |x| >= 16:
 *         exactly +-1, but 75 % of [16, 32) and all above carry an error bit.
 */

#ifdef __cplusplus
}
#endif

#endif /* ZELO_H */
