/*
 * A fingerprint of the library's results: every exported function applied to
 * the same deterministic set of records (edge values and pseudo-random ones),
 * each function's results folded into one FNV-1a hash and reported as a line
 * "name 0x........", for every function of the interface list, in its order.
 * Two builds whose lines are equal computed the same bits.
 *
 * Freestanding C99: no C library, no floating-point arithmetic of its own (the
 * doubles handed to zelo_init_d are made from bit patterns), so the same file
 * runs on a host and in a bare-metal build.
 */
#include "fingerprint.h"

#include <zelo.h>
#include <zelo_functions.h>

#define COUNT 2048u

static zelo_t inputs[COUNT];

static uint32_t rng_state = 0x2545f491u;
static uint32_t rng(void) {
    rng_state ^= rng_state << 13;
    rng_state ^= rng_state >> 17;
    rng_state ^= rng_state << 5;
    return rng_state;
}

static void make_inputs(void) {
    static const uint32_t mants[] = {
        0x00000000u, 0x00000001u, 0xffffffffu, 0x40000000u, 0xc0000000u, 0x7fffffffu,
        0x80000000u, 0x80000001u, 0x3fffffffu, 0x6487ed51u, 0x9b7812afu, 0x00010000u};
    static const uint16_t iwls[] = {0, 1, 2, 3, 5, 8, 15, 16, 17, 30, 31, 32, 40, 63, 65535};
    unsigned n = 0;
    for (unsigned i = 0; i < sizeof mants / sizeof mants[0]; ++i)
        for (unsigned j = 0; j < sizeof iwls / sizeof iwls[0]; ++j)
            inputs[n++] = (zelo_t){(int32_t)mants[i], iwls[j], 0};
    while (n < COUNT) {
        uint32_t r = rng();
        uint16_t iwl = (uint16_t)(r % 32u);
        if ((r >> 8) % 16u == 0) iwl = (uint16_t)(rng() & 0xffffu);   /* raw word lengths */
        uint32_t m = rng();
        m >>= (r >> 12) % 32u;                                        /* short mantissas too */
        if (r & 0x40000u) m = 0u - m;
        uint16_t err = (uint16_t)((r >> 20) % 8u == 0 ? (r >> 24) & 7u : 0u);
        inputs[n++] = (zelo_t){(int32_t)m, iwl, err};
    }
}

/* FNV-1a over 32-bit words, low byte first, so the hash is the same on every byte order. */
static uint32_t mix(uint32_t h, uint32_t w) {
    for (int i = 0; i < 4; ++i) {
        h ^= w & 0xffu;
        h *= 16777619u;
        w >>= 8;
    }
    return h;
}
static uint32_t mix_rec(uint32_t h, zelo_t z) {
    return mix(mix(h, (uint32_t)z.mant), ((uint32_t)z.iwl << 16) | z.err);
}
static uint32_t clamp32(long v) {
    /* zelo_tol clamps to the range of long; compare the part every width shares */
    long lo = -2147483647L - 1, hi = 2147483647L;
    return (uint32_t)(v < lo ? lo : v > hi ? hi : v);
}
static uint32_t double_hash(uint32_t h, double d) {
    union { double d; uint64_t u; } b;
    b.d = d;
    return mix(mix(h, (uint32_t)b.u), (uint32_t)(b.u >> 32));
}

static void report(fingerprint_emit emit, const char *name, uint32_t h) {
    char line[40];
    unsigned n = 0;
    while (*name && n < 24) line[n++] = *name++;
    line[n++] = ' ';
    line[n++] = '0';
    line[n++] = 'x';
    for (int s = 28; s >= 0; s -= 4) line[n++] = "0123456789abcdef"[(h >> s) & 15u];
    line[n++] = '\n';
    line[n] = 0;
    emit(line);
}

/* The second operand of pair i: every input meets several partners. */
static zelo_t partner(unsigned i, unsigned k) { return inputs[(i * 7u + k * 131u + 3u) % COUNT]; }

#define FNV_START 2166136261u

/* One hash per shape of the interface list (zelo_functions.h), over the same
 * inputs for every function of that shape; a pointer-taking function also
 * reports its return code and is called once with a null pointer. */
static uint32_t hash_R_R(zelo_t (*f)(zelo_t)) {
    uint32_t h = FNV_START;
    for (unsigned i = 0; i < COUNT; ++i) h = mix_rec(h, f(inputs[i]));
    return h;
}
static uint32_t hash_R_RR(zelo_t (*f)(zelo_t, zelo_t)) {
    uint32_t h = FNV_START;
    for (unsigned i = 0; i < COUNT; ++i)
        for (unsigned k = 0; k < 4; ++k) h = mix_rec(h, f(inputs[i], partner(i, k)));
    return h;
}
static uint32_t hash_I_RR(int (*f)(zelo_t, zelo_t)) {
    uint32_t h = FNV_START;
    for (unsigned i = 0; i < COUNT; ++i)
        for (unsigned k = 0; k < 4; ++k) h = mix(h, (uint32_t)f(inputs[i], partner(i, k)));
    return h;
}
static uint32_t hash_I_R(int (*f)(zelo_t)) {
    uint32_t h = FNV_START;
    for (unsigned i = 0; i < COUNT; ++i) h = mix(h, (uint32_t)f(inputs[i]));
    return h;
}
static uint32_t hash_L_R(long (*f)(zelo_t)) {
    uint32_t h = FNV_START;
    for (unsigned i = 0; i < COUNT; ++i) h = mix(h, clamp32(f(inputs[i])));
    return h;
}
static uint32_t hash_D_R(double (*f)(zelo_t)) {
    uint32_t h = FNV_START;
    for (unsigned i = 0; i < COUNT; ++i) h = double_hash(h, f(inputs[i]));
    return h;
}
static uint32_t hash_R_RI(zelo_t (*f)(zelo_t, int)) {
    static const int shifts[] = {-70000, -33, -32, -31, -1, 0, 1, 2, 15, 30, 31, 32, 33, 64, 70000};
    uint32_t h = FNV_START;
    for (unsigned i = 0; i < COUNT; ++i) h = mix_rec(h, f(inputs[i], shifts[i % (sizeof shifts / sizeof shifts[0])]));
    return h;
}
static uint32_t hash_R_RP(zelo_t (*f)(zelo_t, zelo_t *)) {
    uint32_t h = mix_rec(FNV_START, f(inputs[0], 0));
    for (unsigned i = 0; i < COUNT; ++i) {
        zelo_t ip = {0, 0, 0};
        h = mix_rec(h, f(inputs[i], &ip));
        h = mix_rec(h, ip);
    }
    return h;
}
static uint32_t hash_P_P(zelo_t *(*f)(zelo_t *)) {
    uint32_t h = mix(FNV_START, f(0) == 0);
    for (unsigned i = 0; i < COUNT; ++i) {
        zelo_t z = inputs[i];
        h = mix(h, f(&z) == &z);
        h = mix_rec(h, z);
    }
    return h;
}
static uint32_t hash_I_RE(int (*f)(zelo_t, uint16_t)) {
    uint32_t h = FNV_START;
    for (unsigned i = 0; i < COUNT; ++i) h = mix(h, (uint32_t)f(inputs[i], (uint16_t)(i % 9u)));
    return h;
}
static uint32_t hash_S_P(int (*f)(zelo_t *)) {
    uint32_t h = mix(FNV_START, (uint32_t)f(0));
    for (unsigned i = 0; i < COUNT; ++i) {
        zelo_t z = inputs[i];
        h = mix(h, (uint32_t)f(&z));
        h = mix_rec(h, z);
    }
    return h;
}
static uint32_t hash_S_PE(int (*f)(zelo_t *, uint16_t)) {
    uint32_t h = mix(FNV_START, (uint32_t)f(0, 1));
    for (unsigned i = 0; i < COUNT; ++i) {
        zelo_t z = inputs[i];
        h = mix(h, (uint32_t)f(&z, (uint16_t)(i % 9u)));   /* valid and invalid codes */
        h = mix_rec(h, z);
    }
    return h;
}
static uint32_t hash_S_PR(int (*f)(zelo_t *, zelo_t)) {
    uint32_t h = mix(FNV_START, (uint32_t)f(0, inputs[0]));
    for (unsigned i = 0; i < COUNT; ++i) {
        zelo_t z = inputs[i];
        h = mix(h, (uint32_t)f(&z, partner(i, 1)));
        h = mix_rec(h, z);
    }
    return h;
}
static uint32_t hash_S_PI(int (*f)(zelo_t *, int)) {
    uint32_t h = mix(FNV_START, (uint32_t)f(0, 1));
    for (unsigned i = 0; i < COUNT; ++i) {
        zelo_t z = {0, 0, 0};
        h = mix(h, (uint32_t)f(&z, inputs[i].mant >> (i % 32u)));
        h = mix_rec(h, z);
    }
    return h;
}
static uint32_t hash_S_PL(int (*f)(zelo_t *, long)) {
    uint32_t h = mix(FNV_START, (uint32_t)f(0, 1));
    for (unsigned i = 0; i < COUNT; ++i) {
        zelo_t z = {0, 0, 0};
        h = mix(h, (uint32_t)f(&z, (long)(inputs[i].mant >> (i % 31u))));
        h = mix_rec(h, z);
    }
    return h;
}
static uint32_t hash_S_PM(int (*f)(zelo_t *, int32_t, uint16_t)) {
    uint32_t h = mix(FNV_START, (uint32_t)f(0, 1, 1));
    for (unsigned i = 0; i < COUNT; ++i) {
        zelo_t z = {0, 0, 0};
        h = mix(h, (uint32_t)f(&z, inputs[i].mant, inputs[i].iwl));
        h = mix_rec(h, z);
    }
    return h;
}
static uint32_t hash_S_PD(int (*f)(zelo_t *, double)) {
    union { double d; uint64_t u; } b;
    uint32_t h = FNV_START;
    for (unsigned i = 0; i < COUNT; ++i) {
        /* every exponent from tiny to huge, infinities and NaNs included */
        b.u = ((uint64_t)rng() << 32) | rng();
        if (i % 2u) b.u = (b.u & 0x800fffffffffffffull) | ((uint64_t)(1023u - 40u + i % 80u) << 52);
        zelo_t z = {0, 0, 0};
        h = mix(h, (uint32_t)f(&z, b.d));
        h = mix_rec(h, z);
    }
    return mix(h, (uint32_t)f(0, b.d));
}

void zelo_fingerprint(fingerprint_emit emit) {
    make_inputs();
#define FINGERPRINT(shape, name) report(emit, #name, hash_##shape(zelo_##name));
    ZELO_FUNCTIONS(FINGERPRINT)
#undef FINGERPRINT
}
