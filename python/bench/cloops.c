/* The reference for python/bench/bench.py: every one- and two-record function
 * of zelo_functions.h in the plainest C loop over contiguous arrays,
 *   void cloop_<name>(const zelo_t *a, const zelo_t *b, zelo_t *out, size_t n)
 * (b unused for one-record functions), loaded with ctypes. */
#include <zelo.h>
#include <zelo_functions.h>

#include <stddef.h>

#define LOOP_R_R(name)                                                            \
    void cloop_##name(const zelo_t *a, const zelo_t *b, zelo_t *out, size_t n) { \
        size_t i;                                                                 \
        (void)b;                                                                  \
        for (i = 0; i < n; ++i) out[i] = zelo_##name(a[i]);                       \
    }
#define LOOP_R_RR(name)                                                           \
    void cloop_##name(const zelo_t *a, const zelo_t *b, zelo_t *out, size_t n) { \
        size_t i;                                                                 \
        for (i = 0; i < n; ++i) out[i] = zelo_##name(a[i], b[i]);                 \
    }
#define LOOP_R_RI(name)
#define LOOP_R_RP(name)
#define LOOP_I_R(name)
#define LOOP_I_RR(name)
#define LOOP_I_RE(name)
#define LOOP_L_R(name)
#define LOOP_D_R(name)
#define LOOP_P_P(name)
#define LOOP_S_P(name)
#define LOOP_S_PI(name)
#define LOOP_S_PL(name)
#define LOOP_S_PD(name)
#define LOOP_S_PM(name)
#define LOOP_S_PE(name)
#define LOOP_S_PR(name)
#define LOOP(shape, name) LOOP_##shape(name)

ZELO_FUNCTIONS(LOOP)
