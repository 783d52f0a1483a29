// Every exported function behind one calling convention, for the golden-vector
// generator and checker and the threads test: inputs and results are 64-bit
// words of a stated kind, printed as fixed-width hex. The table is built from
// the interface list in zelo_functions.h, so a new function gets its entry (and
// a section in the generated file) from its shape alone.
//
// Kinds: r record (mant 8 hex, iwl 4 hex, err 4 hex: "mmmmmmmmiiiieeee"),
// i 32-bit int (8 hex, two's complement), l long restricted to the 32-bit range
// (8 hex; identical on targets where long has 32 bits), d double (16 hex bit
// pattern), h 16-bit code (4 hex). Pointer-taking functions also report what
// they return for a null pointer.
#ifndef ZELO_TESTS_GOLDEN_VECTORS_H
#define ZELO_TESTS_GOLDEN_VECTORS_H

#include <zelo.h>
#include <zelo_functions.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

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

// One entry per exported name, in the order of zelo_functions.h: the constants,
// then every function by its shape. The pointer-taking functions also report the
// record they leave and their answer for a null pointer. The constructors
// (zelo_init...) start from a record of ones and read only their value
// arguments; the other S_ shapes change the record given as their first input.
constexpr bool constructor(std::string_view name) { return name.substr(0, 4) == "init"; }
inline constexpr zelo_t kOnes{1, 1, 1};

#define ZG_ENTRY(name, args, results, ...) \
    {"zelo_" #name, args, results, [](const uint64_t *in, uint64_t *out) { (void)in; __VA_ARGS__; }},
#define ZG_CONST(c) ZG_ENTRY(c, "", "r", out[0] = pack(zelo_##c))
#define ZG_R_R(f) ZG_ENTRY(f, "r", "r", out[0] = pack(zelo_##f(unpack(in[0]))))
#define ZG_R_RR(f) ZG_ENTRY(f, "rr", "r", out[0] = pack(zelo_##f(unpack(in[0]), unpack(in[1]))))
#define ZG_R_RI(f) ZG_ENTRY(f, "ri", "r", out[0] = pack(zelo_##f(unpack(in[0]), unpack_i(in[1]))))
#define ZG_R_RP(f) ZG_ENTRY(f, "r", "rrr", zelo_t ip = kOnes; \
    out[0] = pack(zelo_##f(unpack(in[0]), &ip)); out[1] = pack(ip); \
    out[2] = pack(zelo_##f(unpack(in[0]), nullptr)))
#define ZG_I_R(f) ZG_ENTRY(f, "r", "i", out[0] = pack_i(zelo_##f(unpack(in[0]))))
#define ZG_I_RR(f) ZG_ENTRY(f, "rr", "i", out[0] = pack_i(zelo_##f(unpack(in[0]), unpack(in[1]))))
#define ZG_I_RE(f) ZG_ENTRY(f, "rh", "i", out[0] = pack_i(zelo_##f(unpack(in[0]), uint16_t(in[1]))))
#define ZG_L_R(f) ZG_ENTRY(f, "r", "l", out[0] = pack_i(zelo_##f(unpack(in[0]))))
#define ZG_D_R(f) ZG_ENTRY(f, "r", "d", out[0] = pack_d(zelo_##f(unpack(in[0]))))
#define ZG_P_P(f) ZG_ENTRY(f, "r", "ri", zelo_t z = unpack(in[0]); \
    bool ptr_ok = zelo_##f(&z) == &z && zelo_##f(nullptr) == nullptr; \
    out[0] = pack(z); out[1] = pack_i(ptr_ok))
// Status, record, null-pointer status; the record comes first in the inputs
// unless the function is a constructor. "value" reads the other arguments,
// which follow the pointer in the call.
#define ZG_SET(f, args, value, ...) ZG_ENTRY(f, args, "iri", \
    zelo_t z = constructor(#f) ? kOnes : unpack(in[0]); value; \
    out[0] = pack_i(zelo_##f(&z __VA_OPT__(,) __VA_ARGS__)); out[1] = pack(z); \
    out[2] = pack_i(zelo_##f(nullptr __VA_OPT__(,) __VA_ARGS__)))
#define ZG_S_P(f) ZG_SET(f, constructor(#f) ? "" : "r", (void)0)
#define ZG_S_PI(f) ZG_SET(f, "i", int x = unpack_i(in[0]), x)
#define ZG_S_PL(f) ZG_SET(f, "l", long x = unpack_i(in[0]), x)
#define ZG_S_PD(f) ZG_SET(f, "d", double x = unpack_d(in[0]), x)
#define ZG_S_PM(f) ZG_SET(f, "ih", int32_t m = unpack_i(in[0]); uint16_t i = uint16_t(in[1]), m, i)
#define ZG_S_PE(f) ZG_SET(f, "rh", uint16_t c = uint16_t(in[1]), c)
#define ZG_S_PR(f) ZG_SET(f, "rr", zelo_t from = unpack(in[1]), from)
#define ZG_FUNCTION(shape, name) ZG_##shape(name)

inline const Fn kFunctions[] = {ZELO_CONSTANTS(ZG_CONST) ZELO_FUNCTIONS(ZG_FUNCTION)};

#undef ZG_ENTRY
#undef ZG_CONST
#undef ZG_R_R
#undef ZG_R_RR
#undef ZG_R_RI
#undef ZG_R_RP
#undef ZG_I_R
#undef ZG_I_RR
#undef ZG_I_RE
#undef ZG_L_R
#undef ZG_D_R
#undef ZG_P_P
#undef ZG_SET
#undef ZG_S_P
#undef ZG_S_PI
#undef ZG_S_PL
#undef ZG_S_PD
#undef ZG_S_PM
#undef ZG_S_PE
#undef ZG_S_PR
#undef ZG_FUNCTION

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
