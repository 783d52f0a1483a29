// The measured loops, shared by the benchmark and the instruction counter. Each
// case runs once over its 65536-entry stream(s) and hands every result to an
// empty asm statement, so nothing is folded and nothing is added. Cases come in
// rows: a zelo function, then the same inputs through libfixmath and glibc double.
#ifndef ZELO_BENCH_CASES_H
#define ZELO_BENCH_CASES_H

#include "streams.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#if defined(ZELO_BENCH_FIXMATH)
#include <fix16.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zbench {

// Hand a value to the optimizer as used, with no instruction.
template <class T>
inline __attribute__((always_inline)) void sink(T v) {
    if constexpr (std::is_same_v<T, zelo_t>) {
        uint64_t u = std::bit_cast<uint64_t>(v);
        asm volatile("" : : "r"(u));
    } else if constexpr (std::is_floating_point_v<T>) {
        asm volatile("" : : "x"(v));
    } else {
        asm volatile("" : : "r"(v));
    }
}

// A zero the compiler cannot see: chains use it to make each input depend on
// the previous result without changing its value.
inline volatile uint32_t opaque_zero_u = 0;

// x | (prev & 0): one real data dependency, two cheap instructions.
inline __attribute__((always_inline)) int32_t dep(int32_t x, int32_t prev, uint32_t zero) {
    return int32_t(uint32_t(x) | (uint32_t(prev) & zero));
}
inline __attribute__((always_inline)) double dep(double x, double prev, uint64_t zero) {
#if defined(__SSE2__)
    __m128d m = _mm_castsi128_pd(_mm_cvtsi64_si128(int64_t(zero)));
    return _mm_cvtsd_f64(_mm_or_pd(_mm_set_sd(x), _mm_and_pd(_mm_set_sd(prev), m)));
#else
    return x + prev * double(zero);
#endif
}

struct Streams {
    Stream angle = make_stream(Kind::angle, 1);
    Stream exparg = make_stream(Kind::exparg, 2);
    Stream logarg = make_stream(Kind::logarg, 3);
    Stream unit = make_stream(Kind::unit, 4);
    Stream sqrtarg = make_stream(Kind::sqrtarg, 5);
    Stream opa = make_stream(Kind::operand, 6);
    Stream opb = make_stream(Kind::operand, 7);
    Stream powbase = make_stream(Kind::powbase, 8);
    Stream powexp = make_stream(Kind::powexp, 9);
    Stream hyparg = make_stream(Kind::hyparg, 10);
};

enum class Peer { zelo, fixmath, dbl };
enum class Shape { unary_rec, binary_rec, unary_int, binary_int, unary_dbl, binary_dbl, other };

struct Case {
    std::string row;     // the function being compared, e.g. "sin" or "add latency"
    Peer peer;
    std::string name;    // e.g. "zelo_sin", "fix16_sin", "sin"
    Shape shape;         // which empty loop is its baseline (instruction counts)
    bool chain;          // dependent chain (latency), benchmark only
    std::function<void()> run;
};

// Empty loops of every shape: the same loads and sinks, no call.
inline void empty_loops(const Streams &s, const std::function<void(Shape, std::function<void()>)> &add) {
    const zelo_t *za = s.opa.z.data(), *zb = s.opb.z.data();
    const int32_t *qa = s.opa.q.data(), *qb = s.opb.q.data();
    const double *da = s.opa.d.data(), *db = s.opb.d.data();
    add(Shape::unary_rec, [=] { for (int i = 0; i < kStream; ++i) sink(za[i]); });
    add(Shape::binary_rec, [=] { for (int i = 0; i < kStream; ++i) { sink(za[i]); sink(zb[i]); } });
    add(Shape::unary_int, [=] { for (int i = 0; i < kStream; ++i) sink(qa[i]); });
    add(Shape::binary_int, [=] { for (int i = 0; i < kStream; ++i) { sink(qa[i]); sink(qb[i]); } });
    add(Shape::unary_dbl, [=] { for (int i = 0; i < kStream; ++i) sink(da[i]); });
    add(Shape::binary_dbl, [=] { for (int i = 0; i < kStream; ++i) { sink(da[i]); sink(db[i]); } });
}

inline std::vector<Case> all_cases(const Streams &s) {
    std::vector<Case> v;
    auto U = [&](const char *row, const char *name, zelo_t (*f)(zelo_t), const Stream &a) {
        const zelo_t *x = a.z.data();
        v.push_back({row, Peer::zelo, name, Shape::unary_rec, false,
                     [=] {
                         auto fn = f;   // locals: not reloaded from the closure after each call
                         auto xp = x;
                         for (int i = 0; i < kStream; ++i) sink(fn(xp[i]));
                     }});
    };
    auto B = [&](const char *row, const char *name, zelo_t (*f)(zelo_t, zelo_t), const Stream &a,
                 const Stream &b) {
        const zelo_t *x = a.z.data(), *y = b.z.data();
        v.push_back({row, Peer::zelo, name, Shape::binary_rec, false,
                     [=] {
                         auto fn = f;
                         auto xp = x, yp = y;
                         for (int i = 0; i < kStream; ++i) sink(fn(xp[i], yp[i]));
                     }});
    };
    auto C = [&](const char *row, const char *name, int (*f)(zelo_t, zelo_t)) {
        const zelo_t *x = s.opa.z.data(), *y = s.opb.z.data();
        v.push_back({row, Peer::zelo, name, Shape::binary_rec, false,
                     [=] {
                         auto fn = f;
                         auto xp = x, yp = y;
                         for (int i = 0; i < kStream; ++i) sink(fn(xp[i], yp[i]));
                     }});
    };
    auto DU = [&](const char *row, double (*f)(double), const Stream &a) {
        const double *x = a.d.data();
        v.push_back({row, Peer::dbl, row, Shape::unary_dbl, false,
                     [=] {
                         auto fn = f;   // locals: not reloaded from the closure after each call
                         auto xp = x;
                         for (int i = 0; i < kStream; ++i) sink(fn(xp[i]));
                     }});
    };
    auto DB = [&](const char *row, const char *name, double (*f)(double, double), const Stream &a,
                  const Stream &b) {
        const double *x = a.d.data(), *y = b.d.data();
        v.push_back({row, Peer::dbl, name, Shape::binary_dbl, false,
                     [=] {
                         auto fn = f;
                         auto xp = x, yp = y;
                         for (int i = 0; i < kStream; ++i) sink(fn(xp[i], yp[i]));
                     }});
    };
#if defined(ZELO_BENCH_FIXMATH)
    auto FU = [&](const char *row, const char *name, fix16_t (*f)(fix16_t), const Stream &a) {
        const int32_t *x = a.q.data();
        v.push_back({row, Peer::fixmath, name, Shape::unary_int, false,
                     [=] {
                         auto fn = f;   // locals: not reloaded from the closure after each call
                         auto xp = x;
                         for (int i = 0; i < kStream; ++i) sink(fn(xp[i]));
                     }});
    };
    auto FB = [&](const char *row, const char *name, fix16_t (*f)(fix16_t, fix16_t)) {
        const int32_t *x = s.opa.q.data(), *y = s.opb.q.data();
        v.push_back({row, Peer::fixmath, name, Shape::binary_int, false,
                     [=] {
                         auto fn = f;
                         auto xp = x, yp = y;
                         for (int i = 0; i < kStream; ++i) sink(fn(xp[i], yp[i]));
                     }});
    };
#else
    // without libfixmath its names do not exist: the cases vanish unexpanded
#define FU(...) (void)0
#define FB(...) (void)0
#endif
    // Inline double operators: the operation itself, no call.
    auto DOP = [&](const char *row, const char *name, auto op) {
        const double *x = s.opa.d.data(), *y = s.opb.d.data();
        v.push_back({row, Peer::dbl, name, Shape::binary_dbl, false,
                     [=] {
                         for (int i = 0; i < kStream; ++i) {
                             double a = x[i], b = y[i];
                             asm("" : "+x"(a), "+x"(b));   // both in registers, as in the empty loop
                             sink(op(a, b));
                         }
                     }});
    };
    auto plus = [](double a, double b) { return a + b; };
    auto minus = [](double a, double b) { return a - b; };
    auto times = [](double a, double b) { return a * b; };
    auto over = [](double a, double b) { return a / b; };
    auto equal = [](double a, double b) { return int(a == b); };
    auto less = [](double a, double b) { return int(a < b); };

    B("add", "zelo_add", zelo_add, s.opa, s.opb);
    FB("add", "fix16_sadd", fix16_sadd);
    DOP("add", "double +", plus);
    B("sub", "zelo_sub", zelo_sub, s.opa, s.opb);
    FB("sub", "fix16_ssub", fix16_ssub);
    DOP("sub", "double -", minus);
    B("mul", "zelo_mul", zelo_mul, s.opa, s.opb);
    FB("mul", "fix16_smul", fix16_smul);
    DOP("mul", "double *", times);
    B("div", "zelo_div", zelo_div, s.opa, s.opb);
    FB("div", "fix16_sdiv", fix16_sdiv);
    DOP("div", "double /", over);
    U("sqrt", "zelo_sqrt", zelo_sqrt, s.sqrtarg);
    FU("sqrt", "fix16_sqrt", fix16_sqrt, s.sqrtarg);
    DU("sqrt", std::sqrt, s.sqrtarg);
    U("sin", "zelo_sin", zelo_sin, s.angle);
    FU("sin", "fix16_sin", fix16_sin, s.angle);
    DU("sin", std::sin, s.angle);
    U("cos", "zelo_cos", zelo_cos, s.angle);
    FU("cos", "fix16_cos", fix16_cos, s.angle);
    DU("cos", std::cos, s.angle);
    U("tan", "zelo_tan", zelo_tan, s.angle);
    FU("tan", "fix16_tan", fix16_tan, s.angle);
    DU("tan", std::tan, s.angle);
    U("atan", "zelo_atan", zelo_atan, s.opa);
    FU("atan", "fix16_atan", fix16_atan, s.opa);
    DU("atan", std::atan, s.opa);
    U("asin", "zelo_asin", zelo_asin, s.unit);
    FU("asin", "fix16_asin", fix16_asin, s.unit);
    DU("asin", std::asin, s.unit);
    U("acos", "zelo_acos", zelo_acos, s.unit);
    FU("acos", "fix16_acos", fix16_acos, s.unit);
    DU("acos", std::acos, s.unit);
    U("exp", "zelo_exp", zelo_exp, s.exparg);
    FU("exp", "fix16_exp", fix16_exp, s.exparg);
    DU("exp", std::exp, s.exparg);
    U("log2", "zelo_log2", zelo_log2, s.logarg);
    FU("log2", "fix16_log2", fix16_log2, s.logarg);
    DU("log2", std::log2, s.logarg);
    U("log", "zelo_log", zelo_log, s.logarg);
    FU("log", "fix16_log", fix16_log, s.logarg);
    DU("log", std::log, s.logarg);
    U("log10", "zelo_log10", zelo_log10, s.logarg);
    DU("log10", std::log10, s.logarg);
    B("pow", "zelo_pow", zelo_pow, s.powbase, s.powexp);
    DB("pow", "pow", std::pow, s.powbase, s.powexp);
    U("sinh", "zelo_sinh", zelo_sinh, s.hyparg);
    DU("sinh", std::sinh, s.hyparg);
    U("cosh", "zelo_cosh", zelo_cosh, s.hyparg);
    DU("cosh", std::cosh, s.hyparg);
    U("tanh", "zelo_tanh", zelo_tanh, s.hyparg);
    DU("tanh", std::tanh, s.hyparg);

    U("floor", "zelo_floor", zelo_floor, s.opa);
    DU("floor", std::floor, s.opa);
    U("ceil", "zelo_ceil", zelo_ceil, s.opa);
    DU("ceil", std::ceil, s.opa);
    U("round", "zelo_round", zelo_round, s.opa);
    DU("round", std::round, s.opa);
    U("frac", "zelo_frac", zelo_frac, s.opa);
    {
        const double *x = s.opa.d.data();
        v.push_back({"frac", Peer::dbl, "modf", Shape::unary_dbl, false, [=] {
                         const double *xp = x;
                         for (int i = 0; i < kStream; ++i) {
                             double ip;
                             sink(std::modf(xp[i], &ip));
                         }
                     }});
        const zelo_t *z = s.opa.z.data();
        v.push_back({"modf", Peer::zelo, "zelo_modf", Shape::unary_rec, false, [=] {
                         const zelo_t *zp = z;
                         for (int i = 0; i < kStream; ++i) {
                             zelo_t ip;
                             sink(zelo_modf(zp[i], &ip));
                             sink(ip);
                         }
                     }});
    }
    C("eq", "zelo_eq", zelo_eq);
    DOP("eq", "double ==", equal);
    C("neq", "zelo_neq", zelo_neq);
    C("geq", "zelo_geq", zelo_geq);
    C("leq", "zelo_leq", zelo_leq);
    C("gtr", "zelo_gtr", zelo_gtr);
    C("lss", "zelo_lss", zelo_lss);
    DOP("lss", "double <", less);

    U("neg", "zelo_neg", zelo_neg, s.opa);
    U("abs", "zelo_abs", zelo_abs, s.opa);
    {
        const zelo_t *z = s.opa.z.data();
        const double *d = s.opa.d.data();
        const zelo_t *w = s.opb.z.data();
        const int32_t *q = s.opa.q.data();
        // Copies in locals, so the loop does not reload them from the closure after each call.
#define ZBENCH_LOCALS                                         \
    [[maybe_unused]] const zelo_t *zr = z, *wr = w;           \
    [[maybe_unused]] const double *dr = d;                    \
    [[maybe_unused]] const int32_t *qr = q;
        auto Z = [&](const char *name, Shape shape, std::function<void()> f) {
            v.push_back({name + 5, Peer::zelo, name, shape, false, std::move(f)});
        };
        Z("zelo_sign", Shape::unary_rec, [=] {
            ZBENCH_LOCALS for (int i = 0; i < kStream; ++i) sink(zelo_sign(zr[i])); });
        Z("zelo_shl", Shape::unary_rec, [=] {
            ZBENCH_LOCALS for (int i = 0; i < kStream; ++i) sink(zelo_shl(zr[i], i)); });
        Z("zelo_shr", Shape::unary_rec, [=] {
            ZBENCH_LOCALS for (int i = 0; i < kStream; ++i) sink(zelo_shr(zr[i], i)); });
        Z("zelo_toi", Shape::unary_rec, [=] {
            ZBENCH_LOCALS for (int i = 0; i < kStream; ++i) sink(zelo_toi(zr[i])); });
        Z("zelo_tol", Shape::unary_rec, [=] {
            ZBENCH_LOCALS for (int i = 0; i < kStream; ++i) sink(zelo_tol(zr[i])); });
        Z("zelo_tod", Shape::unary_rec, [=] {
            ZBENCH_LOCALS for (int i = 0; i < kStream; ++i) sink(zelo_tod(zr[i])); });
        Z("zelo_min_iwl", Shape::unary_rec, [=] {
            ZBENCH_LOCALS
            for (int i = 0; i < kStream; ++i) { zelo_t t = zr[i]; sink(*zelo_min_iwl(&t)); }
        });
        Z("zelo_init", Shape::unary_rec, [=] {
            ZBENCH_LOCALS
            for (int i = 0; i < kStream; ++i) { zelo_t t = zr[i]; sink(zelo_init(&t)); sink(t); }
        });
        Z("zelo_init_i", Shape::unary_int, [=] {
            ZBENCH_LOCALS
            for (int i = 0; i < kStream; ++i) { zelo_t t; sink(zelo_init_i(&t, qr[i])); sink(t); }
        });
        Z("zelo_init_l", Shape::unary_int, [=] {
            ZBENCH_LOCALS
            for (int i = 0; i < kStream; ++i) { zelo_t t; sink(zelo_init_l(&t, long(qr[i]) << 8)); sink(t); }
        });
        Z("zelo_init_mask", Shape::unary_int, [=] {
            ZBENCH_LOCALS
            for (int i = 0; i < kStream; ++i) { zelo_t t; sink(zelo_init_mask(&t, qr[i], uint16_t(i & 31))); sink(t); }
        });
        Z("zelo_init_d", Shape::unary_dbl, [=] {
            ZBENCH_LOCALS
            for (int i = 0; i < kStream; ++i) { zelo_t t; sink(zelo_init_d(&t, dr[i])); sink(t); }
        });
        Z("zelo_errtstset", Shape::unary_rec, [=] {
            ZBENCH_LOCALS for (int i = 0; i < kStream; ++i) sink(zelo_errtstset(zr[i])); });
        Z("zelo_errisset", Shape::unary_rec, [=] {
            ZBENCH_LOCALS
            for (int i = 0; i < kStream; ++i) sink(zelo_errisset(zr[i], uint16_t(1u << (i & 3))));
        });
        Z("zelo_erremptyset", Shape::unary_rec, [=] {
            ZBENCH_LOCALS
            for (int i = 0; i < kStream; ++i) { zelo_t t = zr[i]; sink(zelo_erremptyset(&t)); sink(t); }
        });
        Z("zelo_errfillset", Shape::unary_rec, [=] {
            ZBENCH_LOCALS
            for (int i = 0; i < kStream; ++i) { zelo_t t = zr[i]; sink(zelo_errfillset(&t)); sink(t); }
        });
        Z("zelo_erraddset", Shape::unary_rec, [=] {
            ZBENCH_LOCALS
            for (int i = 0; i < kStream; ++i) { zelo_t t = zr[i]; sink(zelo_erraddset(&t, uint16_t(1u << (i & 3)))); sink(t); }
        });
        Z("zelo_errdelset", Shape::unary_rec, [=] {
            ZBENCH_LOCALS
            for (int i = 0; i < kStream; ++i) { zelo_t t = zr[i]; sink(zelo_errdelset(&t, uint16_t(1u << (i & 3)))); sink(t); }
        });
        Z("zelo_errmergeset", Shape::binary_rec, [=] {
            ZBENCH_LOCALS
            
            for (int i = 0; i < kStream; ++i) { zelo_t t = zr[i]; sink(zelo_errmergeset(&t, wr[i])); sink(t); }
        });
    }

#undef ZBENCH_LOCALS

    // Dependent chains: each input carries a data dependency on the previous
    // result (value unchanged), so an iteration cannot start before the last ends.
    {
        auto ZC = [&](const char *row, const char *name, auto f, const Stream &a, const Stream &b) {
            const zelo_t *x = a.z.data(), *y = b.z.data();
            v.push_back({row, Peer::zelo, name, Shape::other, true, [=] {
                             uint32_t zero = opaque_zero_u;
                             auto fn = f;
                             const zelo_t *xp = x, *yp = y;
                             zelo_t r = xp[0];
                             for (int i = 0; i < kStream; ++i) {
                                 zelo_t in = xp[i];
                                 in.mant = dep(in.mant, r.mant, zero);
                                 r = fn(in, yp[i]);
                             }
                             sink(r);
                         }});
        };
        auto DC = [&](const char *row, const char *name, auto f, const Stream &a, const Stream &b) {
            const double *x = a.d.data(), *y = b.d.data();
            v.push_back({row, Peer::dbl, name, Shape::other, true, [=] {
                             uint64_t zero = opaque_zero_u;
                             auto fn = f;
                             const double *xp = x, *yp = y;
                             double r = xp[0];
                             for (int i = 0; i < kStream; ++i) r = fn(dep(xp[i], r, zero), yp[i]);
                             sink(r);
                         }});
        };
#if defined(ZELO_BENCH_FIXMATH)
        auto FC = [&](const char *row, const char *name, auto f, const Stream &a, const Stream &b) {
            const int32_t *x = a.q.data(), *y = b.q.data();
            v.push_back({row, Peer::fixmath, name, Shape::other, true, [=] {
                             uint32_t zero = opaque_zero_u;
                             auto fn = f;
                             const int32_t *xp = x, *yp = y;
                             int32_t r = xp[0];
                             for (int i = 0; i < kStream; ++i) r = fn(dep(xp[i], r, zero), yp[i]);
                             sink(r);
                         }});
        };
#else
#define FC(...) (void)0
#endif
        ZC("add latency", "zelo_add", zelo_add, s.opa, s.opb);
        FC("add latency", "fix16_sadd", fix16_sadd, s.opa, s.opb);
        DC("add latency", "double +", [](double a, double b) { return a + b; }, s.opa, s.opb);
        ZC("mul latency", "zelo_mul", zelo_mul, s.opa, s.opb);
        FC("mul latency", "fix16_smul", fix16_smul, s.opa, s.opb);
        DC("mul latency", "double *", [](double a, double b) { return a * b; }, s.opa, s.opb);
        ZC("div latency", "zelo_div", zelo_div, s.opa, s.opb);
        FC("div latency", "fix16_sdiv", fix16_sdiv, s.opa, s.opb);
        DC("div latency", "double /", [](double a, double b) { return a / b; }, s.opa, s.opb);
        ZC("sin latency", "zelo_sin", [](zelo_t a, zelo_t) { return zelo_sin(a); }, s.angle, s.angle);
        FC("sin latency", "fix16_sin", [](int32_t a, int32_t) { return fix16_sin(a); }, s.angle, s.angle);
        DC("sin latency", "sin", [](double a, double) { return std::sin(a); }, s.angle, s.angle);
    }
    return v;
}
#if !defined(ZELO_BENCH_FIXMATH)
#undef FU
#undef FB
#undef FC
#endif

}  // namespace zbench

#endif
