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
#include <string_view>
#include <zelo_functions.h>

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

// One stream of each kind, seeded 1, 2, ... in the registry's order, and a
// second operand stream (seed 7, after the first one's 6).
inline constexpr uint64_t seed_of(Kind k) { return uint64_t(k) + 1 + (k > Kind::operand ? 1 : 0); }
struct Streams {
#define ZBENCH_STREAM(kind, draw) Stream kind = make_stream(Kind::kind, seed_of(Kind::kind));
    ZELO_STREAMS(ZBENCH_STREAM)
#undef ZBENCH_STREAM
    Stream opb = make_stream(Kind::operand, 7);

    const Stream &of(Kind k) const {
#define ZBENCH_MEMBER(kind, draw) &Streams::kind,
        static constexpr const Stream Streams::*members[] = {ZELO_STREAMS(ZBENCH_MEMBER)};
#undef ZBENCH_MEMBER
        return this->*members[int(k)];
    }
};

enum class Peer { zelo, fixmath, dbl };
// The empty loop a case is measured against (instruction counts): the loads
// and sinks of its inputs, no call.
enum class Baseline { unary_rec, binary_rec, unary_int, binary_int, unary_dbl, binary_dbl, none };

struct Case {
    std::string row;     // the function being compared, e.g. "sin" or "add latency"
    Peer peer;
    std::string name;    // e.g. "zelo_sin", "fix16_sin", "sin"
    Baseline baseline;
    bool chain;          // dependent chain (latency), benchmark only
    std::function<void()> run;
};

// Empty loops of every baseline: the same loads and sinks, no call.
inline void empty_loops(const Streams &s, const std::function<void(Baseline, std::function<void()>)> &add) {
    const zelo_t *za = s.operand.z.data(), *zb = s.opb.z.data();
    const int32_t *qa = s.operand.q.data(), *qb = s.opb.q.data();
    const double *da = s.operand.d.data(), *db = s.opb.d.data();
    add(Baseline::unary_rec, [=] { for (int i = 0; i < kStream; ++i) sink(za[i]); });
    add(Baseline::binary_rec, [=] { for (int i = 0; i < kStream; ++i) { sink(za[i]); sink(zb[i]); } });
    add(Baseline::unary_int, [=] { for (int i = 0; i < kStream; ++i) sink(qa[i]); });
    add(Baseline::binary_int, [=] { for (int i = 0; i < kStream; ++i) { sink(qa[i]); sink(qb[i]); } });
    add(Baseline::unary_dbl, [=] { for (int i = 0; i < kStream; ++i) sink(da[i]); });
    add(Baseline::binary_dbl, [=] { for (int i = 0; i < kStream; ++i) { sink(da[i]); sink(db[i]); } });
}

// The inputs of a row, for zelo and its peers alike: the registry's streams
// of the function (the elementary functions take the stream of their argument
// range), the two operand streams for any other row.
struct Operands {
    const Stream *a, *b;
};
inline Operands operands(const Streams &s, std::string_view row) {
    const zelo_registry::Function *f = zelo_registry::find(row);
    if (!f) return {&s.operand, &s.opb};
    return {&s.of(f->a), f->b == Kind::operand ? &s.opb : &s.of(f->b)};
}

// One measured loop per shape of the interface list (zelo_functions.h). The
// function pointer and the stream pointers are copied into locals, so the loop
// does not reload them from the closure after each call.
namespace loops {
using Add = std::function<void(Baseline, std::function<void()>)>;
// R_R, I_R, L_R, D_R: one record in, one value out.
template <class R>
void one(const Add &add, R (*f)(zelo_t), Operands in) {
    const zelo_t *x = in.a->z.data();
    add(Baseline::unary_rec, [=] {
        auto fn = f;
        auto xp = x;
        for (int i = 0; i < kStream; ++i) sink(fn(xp[i]));
    });
}
inline void R_R(const Add &add, zelo_t (*f)(zelo_t), Operands in) { one(add, f, in); }
inline void I_R(const Add &add, int (*f)(zelo_t), Operands in) { one(add, f, in); }
inline void L_R(const Add &add, long (*f)(zelo_t), Operands in) { one(add, f, in); }
inline void D_R(const Add &add, double (*f)(zelo_t), Operands in) { one(add, f, in); }
// R_RR, I_RR: two records in.
template <class R>
void two(const Add &add, R (*f)(zelo_t, zelo_t), Operands in) {
    const zelo_t *x = in.a->z.data(), *y = in.b->z.data();
    add(Baseline::binary_rec, [=] {
        auto fn = f;
        auto xp = x, yp = y;
        for (int i = 0; i < kStream; ++i) sink(fn(xp[i], yp[i]));
    });
}
inline void R_RR(const Add &add, zelo_t (*f)(zelo_t, zelo_t), Operands in) { two(add, f, in); }
inline void I_RR(const Add &add, int (*f)(zelo_t, zelo_t), Operands in) { two(add, f, in); }
// The shift distance is the loop index: every distance, most of them wrapped.
inline void R_RI(const Add &add, zelo_t (*f)(zelo_t, int), Operands in) {
    const zelo_t *x = in.a->z.data();
    add(Baseline::unary_rec, [=] {
        auto fn = f;
        auto xp = x;
        for (int i = 0; i < kStream; ++i) sink(fn(xp[i], i));
    });
}
inline void R_RP(const Add &add, zelo_t (*f)(zelo_t, zelo_t *), Operands in) {
    const zelo_t *x = in.a->z.data();
    add(Baseline::unary_rec, [=] {
        auto fn = f;
        auto xp = x;
        for (int i = 0; i < kStream; ++i) { zelo_t ip; sink(fn(xp[i], &ip)); sink(ip); }
    });
}
// Error codes cycle through 1, 2, 4 and the invalid 8.
inline void I_RE(const Add &add, int (*f)(zelo_t, uint16_t), Operands in) {
    const zelo_t *x = in.a->z.data();
    add(Baseline::unary_rec, [=] {
        auto fn = f;
        auto xp = x;
        for (int i = 0; i < kStream; ++i) sink(fn(xp[i], uint16_t(1u << (i & 3))));
    });
}
inline void P_P(const Add &add, zelo_t *(*f)(zelo_t *), Operands in) {
    const zelo_t *x = in.a->z.data();
    add(Baseline::unary_rec, [=] {
        auto fn = f;
        auto xp = x;
        for (int i = 0; i < kStream; ++i) { zelo_t t = xp[i]; sink(*fn(&t)); }
    });
}
inline void S_P(const Add &add, int (*f)(zelo_t *), Operands in) {
    const zelo_t *x = in.a->z.data();
    add(Baseline::unary_rec, [=] {
        auto fn = f;
        auto xp = x;
        for (int i = 0; i < kStream; ++i) { zelo_t t = xp[i]; sink(fn(&t)); sink(t); }
    });
}
inline void S_PE(const Add &add, int (*f)(zelo_t *, uint16_t), Operands in) {
    const zelo_t *x = in.a->z.data();
    add(Baseline::unary_rec, [=] {
        auto fn = f;
        auto xp = x;
        for (int i = 0; i < kStream; ++i) { zelo_t t = xp[i]; sink(fn(&t, uint16_t(1u << (i & 3)))); sink(t); }
    });
}
inline void S_PR(const Add &add, int (*f)(zelo_t *, zelo_t), Operands in) {
    const zelo_t *x = in.a->z.data(), *y = in.b->z.data();
    add(Baseline::binary_rec, [=] {
        auto fn = f;
        auto xp = x, yp = y;
        for (int i = 0; i < kStream; ++i) { zelo_t t = xp[i]; sink(fn(&t, yp[i])); sink(t); }
    });
}
// The constructors read the operand stream as Q16.16 words or as doubles.
inline void S_PI(const Add &add, int (*f)(zelo_t *, int), Operands in) {
    const int32_t *q = in.a->q.data();
    add(Baseline::unary_int, [=] {
        auto fn = f;
        auto qp = q;
        for (int i = 0; i < kStream; ++i) { zelo_t t; sink(fn(&t, qp[i])); sink(t); }
    });
}
inline void S_PL(const Add &add, int (*f)(zelo_t *, long), Operands in) {
    const int32_t *q = in.a->q.data();
    add(Baseline::unary_int, [=] {
        auto fn = f;
        auto qp = q;
        for (int i = 0; i < kStream; ++i) { zelo_t t; sink(fn(&t, long(qp[i]) << 8)); sink(t); }
    });
}
inline void S_PM(const Add &add, int (*f)(zelo_t *, int32_t, uint16_t), Operands in) {
    const int32_t *q = in.a->q.data();
    add(Baseline::unary_int, [=] {
        auto fn = f;
        auto qp = q;
        for (int i = 0; i < kStream; ++i) { zelo_t t; sink(fn(&t, qp[i], uint16_t(i & 31))); sink(t); }
    });
}
inline void S_PD(const Add &add, int (*f)(zelo_t *, double), Operands in) {
    const double *d = in.a->d.data();
    add(Baseline::unary_dbl, [=] {
        auto fn = f;
        auto dp = d;
        for (int i = 0; i < kStream; ++i) { zelo_t t; sink(fn(&t, dp[i])); sink(t); }
    });
}
}  // namespace loops

// The peers, by row: the same inputs through libfixmath and glibc double
// (the libm functions the registry names as references).
#if defined(ZELO_BENCH_FIXMATH)
struct UnaryFixmath {
    const char *row, *name;
    fix16_t (*f)(fix16_t);
};
inline const UnaryFixmath kUnaryFixmath[] = {
    {"sqrt", "fix16_sqrt", fix16_sqrt}, {"sin", "fix16_sin", fix16_sin},
    {"cos", "fix16_cos", fix16_cos},    {"tan", "fix16_tan", fix16_tan},
    {"atan", "fix16_atan", fix16_atan}, {"asin", "fix16_asin", fix16_asin},
    {"acos", "fix16_acos", fix16_acos}, {"exp", "fix16_exp", fix16_exp},
    {"log2", "fix16_log2", fix16_log2}, {"log", "fix16_log", fix16_log},
};
struct BinaryFixmath {
    const char *row, *name;
    fix16_t (*f)(fix16_t, fix16_t);
};
inline const BinaryFixmath kBinaryFixmath[] = {
    {"add", "fix16_sadd", fix16_sadd},
    {"sub", "fix16_ssub", fix16_ssub},
    {"mul", "fix16_smul", fix16_smul},
    {"div", "fix16_sdiv", fix16_sdiv},
};
#endif

inline std::vector<Case> all_cases(const Streams &s) {
    std::vector<Case> v;
    // Every exported function, in the order of the interface list; its row is
    // its name without the prefix.
    auto add_zelo = [&](const char *row, const char *name) {
        return [&v, row, name](Baseline b, std::function<void()> run) {
            v.push_back({row, Peer::zelo, name, b, false, std::move(run)});
        };
    };
#define ZBENCH_CASE(shape, fn) loops::shape(add_zelo(#fn, "zelo_" #fn), zelo_##fn, operands(s, #fn));
    ZELO_FUNCTIONS(ZBENCH_CASE)
#undef ZBENCH_CASE

    for (const zelo_registry::Function &f : zelo_registry::kFunctions) {
        Operands in = operands(s, f.name);
        const double *x = in.a->d.data(), *y = in.b->d.data();
        if (f.libm)
            v.push_back({f.name, Peer::dbl, f.name, Baseline::unary_dbl, false,
                         [=, fp = f.libm] {
                             auto fn = fp;   // locals: not reloaded from the closure after each call
                             auto xp = x;
                             for (int i = 0; i < kStream; ++i) sink(fn(xp[i]));
                         }});
        if (f.libm2)
            v.push_back({f.name, Peer::dbl, f.name, Baseline::binary_dbl, false,
                         [=, fp = f.libm2] {
                             auto fn = fp;
                             auto xp = x, yp = y;
                             for (int i = 0; i < kStream; ++i) sink(fn(xp[i], yp[i]));
                         }});
    }
    {
        const double *x = s.operand.d.data();
        v.push_back({"frac", Peer::dbl, "modf", Baseline::unary_dbl, false, [=] {
                         const double *xp = x;
                         for (int i = 0; i < kStream; ++i) {
                             double ip;
                             sink(std::modf(xp[i], &ip));
                         }
                     }});
    }
    // Inline double operators: the operation itself, no call.
    auto DOP = [&](const char *row, const char *name, auto op) {
        const double *x = s.operand.d.data(), *y = s.opb.d.data();
        v.push_back({row, Peer::dbl, name, Baseline::binary_dbl, false,
                     [=] {
                         for (int i = 0; i < kStream; ++i) {
                             double a = x[i], b = y[i];
                             asm("" : "+x"(a), "+x"(b));   // both in registers, as in the empty loop
                             sink(op(a, b));
                         }
                     }});
    };
    DOP("add", "double +", [](double a, double b) { return a + b; });
    DOP("sub", "double -", [](double a, double b) { return a - b; });
    DOP("mul", "double *", [](double a, double b) { return a * b; });
    DOP("div", "double /", [](double a, double b) { return a / b; });
    DOP("eq", "double ==", [](double a, double b) { return int(a == b); });
    DOP("lss", "double <", [](double a, double b) { return int(a < b); });

#if defined(ZELO_BENCH_FIXMATH)
    for (const UnaryFixmath &p : kUnaryFixmath) {
        const int32_t *x = operands(s, p.row).a->q.data();
        v.push_back({p.row, Peer::fixmath, p.name, Baseline::unary_int, false,
                     [=, f = p.f] {
                         auto fn = f;
                         auto xp = x;
                         for (int i = 0; i < kStream; ++i) sink(fn(xp[i]));
                     }});
    }
    for (const BinaryFixmath &p : kBinaryFixmath) {
        Operands in = operands(s, p.row);
        const int32_t *x = in.a->q.data(), *y = in.b->q.data();
        v.push_back({p.row, Peer::fixmath, p.name, Baseline::binary_int, false,
                     [=, f = p.f] {
                         auto fn = f;
                         auto xp = x, yp = y;
                         for (int i = 0; i < kStream; ++i) sink(fn(xp[i], yp[i]));
                     }});
    }
#endif

    // Dependent chains: each input carries a data dependency on the previous
    // result (value unchanged), so an iteration cannot start before the last ends.
    {
        auto ZC = [&](const char *row, const char *name, auto f, const Stream &a, const Stream &b) {
            const zelo_t *x = a.z.data(), *y = b.z.data();
            v.push_back({row, Peer::zelo, name, Baseline::none, true, [=] {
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
            v.push_back({row, Peer::dbl, name, Baseline::none, true, [=] {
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
            v.push_back({row, Peer::fixmath, name, Baseline::none, true, [=] {
                             uint32_t zero = opaque_zero_u;
                             auto fn = f;
                             const int32_t *xp = x, *yp = y;
                             int32_t r = xp[0];
                             for (int i = 0; i < kStream; ++i) r = fn(dep(xp[i], r, zero), yp[i]);
                             sink(r);
                         }});
        };
#else
        // without libfixmath its names do not exist: the cases vanish unexpanded
#define FC(...) (void)0
#endif
        ZC("add latency", "zelo_add", zelo_add, s.operand, s.opb);
        FC("add latency", "fix16_sadd", fix16_sadd, s.operand, s.opb);
        DC("add latency", "double +", [](double a, double b) { return a + b; }, s.operand, s.opb);
        ZC("mul latency", "zelo_mul", zelo_mul, s.operand, s.opb);
        FC("mul latency", "fix16_smul", fix16_smul, s.operand, s.opb);
        DC("mul latency", "double *", [](double a, double b) { return a * b; }, s.operand, s.opb);
        ZC("div latency", "zelo_div", zelo_div, s.operand, s.opb);
        FC("div latency", "fix16_sdiv", fix16_sdiv, s.operand, s.opb);
        DC("div latency", "double /", [](double a, double b) { return a / b; }, s.operand, s.opb);
        ZC("sin latency", "zelo_sin", [](zelo_t a, zelo_t) { return zelo_sin(a); }, s.angle, s.angle);
        FC("sin latency", "fix16_sin", [](int32_t a, int32_t) { return fix16_sin(a); }, s.angle, s.angle);
        DC("sin latency", "sin", [](double a, double) { return std::sin(a); }, s.angle, s.angle);
    }
    return v;
}
#if !defined(ZELO_BENCH_FIXMATH)
#undef FC
#endif

}  // namespace zbench

#endif
