/*
 * A fingerprint of the library's results: every exported function applied to
 * the same deterministic set of records (edge values and pseudo-random ones),
 * each function's results folded into one FNV-1a hash and reported as a line
 * "name 0x........". Two builds whose lines are equal computed the same bits.
 *
 * Freestanding C99: no C library, no floating-point arithmetic of its own (the
 * doubles handed to zelo_init_d are made from bit patterns), so the same file
 * runs on a host and in a bare-metal build.
 */
#include "fingerprint.h"

#include <zelo.h>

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

typedef zelo_t (*unary_fn)(zelo_t);
typedef zelo_t (*binary_fn)(zelo_t, zelo_t);
typedef int (*compare_fn)(zelo_t, zelo_t);

static const struct { const char *name; unary_fn f; } unary[] = {
    {"neg", zelo_neg},     {"abs", zelo_abs},     {"frac", zelo_frac},   {"floor", zelo_floor},
    {"ceil", zelo_ceil},   {"round", zelo_round}, {"sqrt", zelo_sqrt},   {"sin", zelo_sin},
    {"cos", zelo_cos},     {"tan", zelo_tan},     {"atan", zelo_atan},   {"asin", zelo_asin},
    {"acos", zelo_acos},   {"exp", zelo_exp},     {"log2", zelo_log2},   {"log", zelo_log},
    {"log10", zelo_log10}, {"sinh", zelo_sinh},   {"cosh", zelo_cosh},   {"tanh", zelo_tanh},
};
static const struct { const char *name; binary_fn f; } binary[] = {
    {"add", zelo_add}, {"sub", zelo_sub}, {"mul", zelo_mul}, {"div", zelo_div}, {"pow", zelo_pow},
};
static const struct { const char *name; compare_fn f; } compare[] = {
    {"eq", zelo_eq},   {"neq", zelo_neq}, {"geq", zelo_geq},
    {"leq", zelo_leq}, {"gtr", zelo_gtr}, {"lss", zelo_lss},
};

/* The second operand of pair i: every input meets several partners. */
static zelo_t partner(unsigned i, unsigned k) { return inputs[(i * 7u + k * 131u + 3u) % COUNT]; }

void zelo_fingerprint(fingerprint_emit emit) {
    make_inputs();
    for (unsigned f = 0; f < sizeof unary / sizeof unary[0]; ++f) {
        uint32_t h = 2166136261u;
        for (unsigned i = 0; i < COUNT; ++i) h = mix_rec(h, unary[f].f(inputs[i]));
        report(emit, unary[f].name, h);
    }
    for (unsigned f = 0; f < sizeof binary / sizeof binary[0]; ++f) {
        uint32_t h = 2166136261u;
        for (unsigned i = 0; i < COUNT; ++i)
            for (unsigned k = 0; k < 4; ++k) h = mix_rec(h, binary[f].f(inputs[i], partner(i, k)));
        report(emit, binary[f].name, h);
    }
    for (unsigned f = 0; f < sizeof compare / sizeof compare[0]; ++f) {
        uint32_t h = 2166136261u;
        for (unsigned i = 0; i < COUNT; ++i)
            for (unsigned k = 0; k < 4; ++k) h = mix(h, (uint32_t)compare[f].f(inputs[i], partner(i, k)));
        report(emit, compare[f].name, h);
    }

    uint32_t h = 2166136261u, hl = h, hd = h, hs = h;
    for (unsigned i = 0; i < COUNT; ++i) {
        h = mix(h, (uint32_t)zelo_toi(inputs[i]));
        hl = mix(hl, clamp32(zelo_tol(inputs[i])));
        hd = double_hash(hd, zelo_tod(inputs[i]));
        hs = mix(hs, (uint32_t)zelo_sign(inputs[i]));
    }
    report(emit, "toi", h);
    report(emit, "tol", hl);
    report(emit, "tod", hd);
    report(emit, "sign", hs);

    static const int shifts[] = {-70000, -33, -32, -31, -1, 0, 1, 2, 15, 30, 31, 32, 33, 64, 70000};
    uint32_t hshl = 2166136261u, hshr = hshl;
    for (unsigned i = 0; i < COUNT; ++i) {
        int n = shifts[i % (sizeof shifts / sizeof shifts[0])];
        hshl = mix_rec(hshl, zelo_shl(inputs[i], n));
        hshr = mix_rec(hshr, zelo_shr(inputs[i], n));
    }
    report(emit, "shl", hshl);
    report(emit, "shr", hshr);

    uint32_t hm = 2166136261u, hn = hm;
    for (unsigned i = 0; i < COUNT; ++i) {
        zelo_t ip = {0, 0, 0};
        hm = mix_rec(hm, zelo_modf(inputs[i], &ip));
        hm = mix_rec(hm, ip);
        zelo_t z = inputs[i];
        hn = mix_rec(hn, *zelo_min_iwl(&z));
    }
    report(emit, "modf", hm);
    report(emit, "min_iwl", hn);

    uint32_t hi = 2166136261u;
    for (unsigned i = 0; i < COUNT; ++i) {
        zelo_t z = {0, 0, 0};
        int32_t m = inputs[i].mant;
        hi = mix(hi, (uint32_t)zelo_init_i(&z, m >> (i % 32u)));
        hi = mix_rec(hi, z);
        hi = mix(hi, (uint32_t)zelo_init_l(&z, (long)(m >> (i % 31u))));
        hi = mix_rec(hi, z);
        hi = mix(hi, (uint32_t)zelo_init_mask(&z, m, inputs[i].iwl));
        hi = mix_rec(hi, z);
        hi = mix(hi, (uint32_t)zelo_init(&z));
        hi = mix_rec(hi, z);
    }
    report(emit, "init", hi);

    uint32_t hdbl = 2166136261u;
    for (unsigned i = 0; i < COUNT; ++i) {
        /* every exponent from tiny to huge, infinities and NaNs included */
        union { double d; uint64_t u; } b;
        b.u = ((uint64_t)rng() << 32) | rng();
        if (i % 2u) b.u = (b.u & 0x800fffffffffffffull) | ((uint64_t)(1023u - 40u + i % 80u) << 52);
        zelo_t z = {0, 0, 0};
        hdbl = mix(hdbl, (uint32_t)zelo_init_d(&z, b.d));
        hdbl = mix_rec(hdbl, z);
    }
    report(emit, "init_d", hdbl);

    uint32_t he = 2166136261u;
    for (unsigned i = 0; i < COUNT; ++i) {
        uint16_t code = (uint16_t)(i % 9u);
        zelo_t z = inputs[i];
        he = mix(he, (uint32_t)zelo_erraddset(&z, code));
        he = mix_rec(he, z);
        he = mix(he, (uint32_t)zelo_errdelset(&z, (uint16_t)((i / 9u) % 9u)));
        he = mix_rec(he, z);
        he = mix(he, (uint32_t)zelo_errmergeset(&z, partner(i, 1)));
        he = mix_rec(he, z);
        he = mix(he, (uint32_t)zelo_errisset(z, code));
        he = mix(he, (uint32_t)zelo_errtstset(z));
        he = mix(he, (uint32_t)zelo_errfillset(&z));
        he = mix_rec(he, z);
        he = mix(he, (uint32_t)zelo_erremptyset(&z));
        he = mix_rec(he, z);
    }
    report(emit, "errset", he);
}
