// Every exported function behind one calling convention, for the golden-vector
// generator and checker and the threads test: inputs and results are 64-bit
// words of a stated kind, printed as fixed-width hex.
//
// Kinds: r record (mant 8 hex, iwl 4 hex, err 4 hex: "mmmmmmmmiiiieeee"),
// i 32-bit int (8 hex, two's complement), l long restricted to the 32-bit range
// (8 hex; identical on targets where long has 32 bits), d double (16 hex bit
// pattern), h 16-bit code (4 hex). Pointer-taking functions also report what
// they return for a null pointer.
#ifndef ZELO_TESTS_GOLDEN_VECTORS_H
#define ZELO_TESTS_GOLDEN_VECTORS_H

#include <zelo.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace golden {

inline uint64_t pack(zelo_t z) {
    return uint64_t(uint32_t(z.mant)) << 32 | uint64_t(z.iwl) << 16 | z.err;
}
inline zelo_t unpack(uint64_t w) {
    return zelo_t{int32_t(uint32_t(w >> 32)), uint16_t(w >> 16), uint16_t(w)};
}
inline uint64_t pack_d(double d) {
    uint64_t w;
    std::memcpy(&w, &d, sizeof w);
    return w;
}
inline double unpack_d(uint64_t w) {
    double d;
    std::memcpy(&d, &w, sizeof d);
    return d;
}
inline uint64_t pack_i(long v) { return uint32_t(int32_t(v)); }
inline int32_t unpack_i(uint64_t w) { return int32_t(uint32_t(w)); }

inline int width(char kind) { return kind == 'r' || kind == 'd' ? 16 : kind == 'h' ? 4 : 8; }

inline void append_hex(std::string &s, char kind, uint64_t w) {
    char b[24];
    std::snprintf(b, sizeof b, "%0*llx", width(kind), (unsigned long long)w);
    s += b;
}

using Call = void (*)(const uint64_t *in, uint64_t *out);

struct Fn {
    const char *name;
    const char *args;      // one kind letter per input
    const char *results;   // one kind letter per result
    Call call;
};

#define ZG_UNARY(f) {#f, "r", "r", [](const uint64_t *in, uint64_t *out) { out[0] = pack(f(unpack(in[0]))); }}
#define ZG_BINARY(f) {#f, "rr", "r", [](const uint64_t *in, uint64_t *out) { \
    out[0] = pack(f(unpack(in[0]), unpack(in[1]))); }}
#define ZG_PRED(f) {#f, "rr", "i", [](const uint64_t *in, uint64_t *out) { \
    out[0] = pack_i(f(unpack(in[0]), unpack(in[1]))); }}
#define ZG_SETOP(f) {#f, "r", "iri", [](const uint64_t *in, uint64_t *out) { \
    zelo_t z = unpack(in[0]); out[0] = pack_i(f(&z)); out[1] = pack(z); out[2] = pack_i(f(nullptr)); }}
#define ZG_CODEOP(f) {#f, "rh", "iri", [](const uint64_t *in, uint64_t *out) { \
    zelo_t z = unpack(in[0]); uint16_t c = uint16_t(in[1]); \
    out[0] = pack_i(f(&z, c)); out[1] = pack(z); out[2] = pack_i(f(nullptr, c)); }}
#define ZG_CONST(c) {#c, "", "r", [](const uint64_t *, uint64_t *out) { out[0] = pack(c); }}

inline const Fn kFunctions[] = {
    ZG_CONST(zelo_0), ZG_CONST(zelo_1), ZG_CONST(zelo_pi), ZG_CONST(zelo_min), ZG_CONST(zelo_max),
    {"zelo_init", "", "iri", [](const uint64_t *, uint64_t *out) {
         zelo_t z{1, 1, 1};
         out[0] = pack_i(zelo_init(&z)); out[1] = pack(z); out[2] = pack_i(zelo_init(nullptr)); }},
    {"zelo_init_i", "i", "iri", [](const uint64_t *in, uint64_t *out) {
         zelo_t z{1, 1, 1};
         int x = unpack_i(in[0]);
         out[0] = pack_i(zelo_init_i(&z, x)); out[1] = pack(z); out[2] = pack_i(zelo_init_i(nullptr, x)); }},
    {"zelo_init_l", "l", "iri", [](const uint64_t *in, uint64_t *out) {
         zelo_t z{1, 1, 1};
         long x = unpack_i(in[0]);
         out[0] = pack_i(zelo_init_l(&z, x)); out[1] = pack(z); out[2] = pack_i(zelo_init_l(nullptr, x)); }},
    {"zelo_init_mask", "ih", "iri", [](const uint64_t *in, uint64_t *out) {
         zelo_t z{1, 1, 1};
         int32_t m = unpack_i(in[0]);
         uint16_t i = uint16_t(in[1]);
         out[0] = pack_i(zelo_init_mask(&z, m, i)); out[1] = pack(z);
         out[2] = pack_i(zelo_init_mask(nullptr, m, i)); }},
    {"zelo_init_d", "d", "iri", [](const uint64_t *in, uint64_t *out) {
         zelo_t z{1, 1, 1};
         double x = unpack_d(in[0]);
         out[0] = pack_i(zelo_init_d(&z, x)); out[1] = pack(z); out[2] = pack_i(zelo_init_d(nullptr, x)); }},
    {"zelo_toi", "r", "i", [](const uint64_t *in, uint64_t *out) { out[0] = pack_i(zelo_toi(unpack(in[0]))); }},
    {"zelo_tol", "r", "l", [](const uint64_t *in, uint64_t *out) { out[0] = pack_i(zelo_tol(unpack(in[0]))); }},
    {"zelo_tod", "r", "d", [](const uint64_t *in, uint64_t *out) { out[0] = pack_d(zelo_tod(unpack(in[0]))); }},
    {"zelo_min_iwl", "r", "ri", [](const uint64_t *in, uint64_t *out) {
         zelo_t z = unpack(in[0]);
         bool ptr_ok = zelo_min_iwl(&z) == &z && zelo_min_iwl(nullptr) == nullptr;
         out[0] = pack(z); out[1] = pack_i(ptr_ok); }},
    ZG_SETOP(zelo_erremptyset),
    ZG_CODEOP(zelo_erraddset),
    {"zelo_errmergeset", "rr", "iri", [](const uint64_t *in, uint64_t *out) {
         zelo_t z = unpack(in[0]), from = unpack(in[1]);
         out[0] = pack_i(zelo_errmergeset(&z, from)); out[1] = pack(z);
         out[2] = pack_i(zelo_errmergeset(nullptr, from)); }},
    ZG_CODEOP(zelo_errdelset),
    ZG_SETOP(zelo_errfillset),
    {"zelo_errtstset", "r", "i", [](const uint64_t *in, uint64_t *out) {
         out[0] = pack_i(zelo_errtstset(unpack(in[0]))); }},
    {"zelo_errisset", "rh", "i", [](const uint64_t *in, uint64_t *out) {
         out[0] = pack_i(zelo_errisset(unpack(in[0]), uint16_t(in[1]))); }},
    ZG_BINARY(zelo_add), ZG_BINARY(zelo_sub),
    {"zelo_sign", "r", "i", [](const uint64_t *in, uint64_t *out) { out[0] = pack_i(zelo_sign(unpack(in[0]))); }},
    ZG_UNARY(zelo_neg), ZG_UNARY(zelo_abs),
    {"zelo_shl", "ri", "r", [](const uint64_t *in, uint64_t *out) {
         out[0] = pack(zelo_shl(unpack(in[0]), unpack_i(in[1]))); }},
    {"zelo_shr", "ri", "r", [](const uint64_t *in, uint64_t *out) {
         out[0] = pack(zelo_shr(unpack(in[0]), unpack_i(in[1]))); }},
    ZG_BINARY(zelo_mul), ZG_BINARY(zelo_div),
    ZG_PRED(zelo_eq), ZG_PRED(zelo_neq), ZG_PRED(zelo_geq), ZG_PRED(zelo_leq), ZG_PRED(zelo_gtr), ZG_PRED(zelo_lss),
    ZG_UNARY(zelo_frac), ZG_UNARY(zelo_floor), ZG_UNARY(zelo_ceil),
    {"zelo_modf", "r", "rrr", [](const uint64_t *in, uint64_t *out) {
         zelo_t ip{1, 1, 1};
         out[0] = pack(zelo_modf(unpack(in[0]), &ip)); out[1] = pack(ip);
         out[2] = pack(zelo_modf(unpack(in[0]), nullptr)); }},
    ZG_UNARY(zelo_round), ZG_UNARY(zelo_sqrt),
    ZG_UNARY(zelo_sin), ZG_UNARY(zelo_cos), ZG_UNARY(zelo_tan),
    ZG_UNARY(zelo_atan), ZG_UNARY(zelo_asin), ZG_UNARY(zelo_acos),
    ZG_UNARY(zelo_exp), ZG_UNARY(zelo_log2), ZG_UNARY(zelo_log), ZG_UNARY(zelo_log10), ZG_BINARY(zelo_pow),
    ZG_UNARY(zelo_sinh), ZG_UNARY(zelo_cosh), ZG_UNARY(zelo_tanh),
};

#undef ZG_UNARY
#undef ZG_BINARY
#undef ZG_PRED
#undef ZG_SETOP
#undef ZG_CODEOP
#undef ZG_CONST

inline constexpr int kMaxTokens = 4;

// "inputs = results" for one call, inputs given.
inline std::string format_line(const Fn &f, const uint64_t *in) {
    uint64_t out[kMaxTokens] = {};
    f.call(in, out);
    std::string s;
    for (int k = 0; f.args[k]; ++k) {
        append_hex(s, f.args[k], in[k]);
        s += ' ';
    }
    s += '=';
    for (int k = 0; f.results[k]; ++k) {
        s += ' ';
        append_hex(s, f.results[k], out[k]);
    }
    return s;
}

}  // namespace golden

#endif
