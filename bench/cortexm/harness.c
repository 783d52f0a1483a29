/*
 * Firmware for the Cortex-M cycle counter (bench/cortexm/run): one wrapper per
 * measured function, each reading its arguments from the globals below (which
 * the emulator fills before the call) and storing the result, so the call
 * itself follows the compiler's own calling convention. The emulator counts
 * only from the callee's first instruction to its return.
 *
 * Built three ways: ZELO_HARNESS_ZELO links the library, ZELO_HARNESS_FIXMATH
 * adds libfixmath's sources, and the float wrappers are always there (soft-float
 * helpers and newlib, or FPU instructions under -mfloat-abi=hard).
 */
#include <math.h>
#include <stdint.h>

#define KEEP __attribute__((used, noinline, externally_visible))
/* The globals the emulator reads and writes, which a link with -flto must keep
 * under their names. */
#define SHARED __attribute__((used, externally_visible))

/* arguments, written by the emulator */
SHARED volatile float fa[2];
SHARED volatile double da;

/* results, so that no call is dropped */
SHARED volatile float fres;

#if defined(ZELO_HARNESS_ZELO)
#include <zelo.h>
#include <zelo_functions.h>

SHARED zelo_t za[2];          /* record operands */
SHARED zelo_t zp;             /* the record pointer functions work on */
SHARED int ia;                /* int operand: shift distance, init_i */
SHARED long la;               /* long operand */
SHARED int32_t ma;            /* mantissa of init_mask */
SHARED uint16_t ea;           /* word length of init_mask, error code */

SHARED volatile zelo_t zres;
SHARED zelo_t *volatile pres;
SHARED volatile int ires;
SHARED volatile long lres;
SHARED volatile double dres;

#define CALL_R_R(name)   zres = zelo_##name(za[0]);
#define CALL_R_RR(name)  zres = zelo_##name(za[0], za[1]);
#define CALL_R_RI(name)  zres = zelo_##name(za[0], ia);
#define CALL_R_RP(name)  zres = zelo_##name(za[0], &zp);
#define CALL_I_R(name)   ires = zelo_##name(za[0]);
#define CALL_I_RR(name)  ires = zelo_##name(za[0], za[1]);
#define CALL_I_RE(name)  ires = zelo_##name(za[0], ea);
#define CALL_L_R(name)   lres = zelo_##name(za[0]);
#define CALL_D_R(name)   dres = zelo_##name(za[0]);
#define CALL_P_P(name)   pres = zelo_##name(&zp);
#define CALL_S_P(name)   ires = zelo_##name(&zp);
#define CALL_S_PI(name)  ires = zelo_##name(&zp, ia);
#define CALL_S_PL(name)  ires = zelo_##name(&zp, la);
#define CALL_S_PD(name)  ires = zelo_##name(&zp, da);
#define CALL_S_PM(name)  ires = zelo_##name(&zp, ma, ea);
#define CALL_S_PE(name)  ires = zelo_##name(&zp, ea);
#define CALL_S_PR(name)  ires = zelo_##name(&zp, za[0]);

#define WRAP(shape, name) KEEP void h_zelo_##name(void) { CALL_##shape(name) }
ZELO_FUNCTIONS(WRAP)

/* What a caller sees (--caller): a loop of LOOP calls over arrays, in the
 * caller's own code, so that a library linked with -flto can be inlined into
 * it; l_copy is the same loop with the call replaced by a copy. */
#define LOOP 16
SHARED zelo_t lx[LOOP], ly[LOOP];
SHARED volatile zelo_t lr[LOOP];
#define LOOP_R_R(name) \
    KEEP void l_zelo_##name(void) { for (int i = 0; i < LOOP; ++i) lr[i] = zelo_##name(lx[i]); }
#define LOOP_R_RR(name) \
    KEEP void l_zelo_##name(void) { for (int i = 0; i < LOOP; ++i) lr[i] = zelo_##name(lx[i], ly[i]); }
KEEP void l_copy(void) { for (int i = 0; i < LOOP; ++i) lr[i] = lx[i]; }
LOOP_R_RR(add)
LOOP_R_RR(sub)
LOOP_R_RR(mul)
LOOP_R_RR(div)
LOOP_R_R(sqrt)
LOOP_R_R(sin)
LOOP_R_R(exp)
LOOP_R_R(log2)
#endif

#if defined(ZELO_HARNESS_FIXMATH)
#include <fix16.h>

SHARED int32_t qa[2];
SHARED volatile int32_t qres;

#define FIX1(name) KEEP void h_##name(void) { qres = name(qa[0]); }
#define FIX2(name) KEEP void h_##name(void) { qres = name(qa[0], qa[1]); }
FIX2(fix16_mul)
FIX2(fix16_div)
FIX1(fix16_sqrt)
FIX1(fix16_sin)
FIX1(fix16_atan)
FIX1(fix16_exp)
FIX1(fix16_log)
#endif

/* Single precision: with a soft-float ABI the operators become calls of
 * libgcc's __aeabi_f* helpers (what the emulator measures); with an FPU they
 * are instructions, measured through an out-of-line function of each. */
#if defined(__ARM_FP) && !defined(__SOFTFP__)
#define FOP(name, op) \
    KEEP float f_##name(float a, float b) { return a op b; } \
    KEEP void h_f##name(void) { fres = f_##name(fa[0], fa[1]); }
#else
#define FOP(name, op) KEEP void h_f##name(void) { fres = fa[0] op fa[1]; }
#endif
FOP(add, +)
FOP(sub, -)
FOP(mul, *)
FOP(div, /)

#define FUN1(name) KEEP void h_##name(void) { fres = name(fa[0]); }
#define FUN2(name) KEEP void h_##name(void) { fres = name(fa[0], fa[1]); }
FUN1(sqrtf)
FUN1(sinf)
FUN1(cosf)
FUN1(atanf)
FUN1(expf)
FUN1(logf)
FUN2(powf)

/* newlib's error reporting needs a place for errno; nothing else is used. */
KEEP void _exit(int code) { (void)code; for (;;) {} }
