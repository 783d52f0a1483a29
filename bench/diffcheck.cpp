// Differential check of two builds of the shared library: every exported
// function is called with the same random and edge records in both, and every
// result (mantissa, word length, error set, return code, double bit pattern)
// must agree bit for bit. Each library is loaded into its own link namespace.
//
//   zelo_diffcheck REFERENCE.so CANDIDATE.so [millions of random records per function]
//   zelo_diffcheck REFERENCE.so CANDIDATE.so MILLIONS FUNCTION...
//
// The second form checks only the named functions (unary ones and zelo_pow),
// each over the edge records and MILLIONS million random ones drawn in 8
// threads without storing them, so billions of results fit in little memory.
#include "../tests/splitmix.h"

#include <zelo.h>

#include <dlfcn.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Rng = SplitMix64;

using Un = zelo_t (*)(zelo_t);
using Bin = zelo_t (*)(zelo_t, zelo_t);
using Cmp = int (*)(zelo_t, zelo_t);
using Pred = int (*)(zelo_t);
using Shift = zelo_t (*)(zelo_t, int);
using Modf = zelo_t (*)(zelo_t, zelo_t *);
using ToL = long (*)(zelo_t);
using ToD = double (*)(zelo_t);
using Code = int (*)(zelo_t, uint16_t);
using PtrCode = int (*)(zelo_t *, uint16_t);
using Ptr = int (*)(zelo_t *);
using PtrRec = int (*)(zelo_t *, zelo_t);
using InitI = int (*)(zelo_t *, int);
using InitL = int (*)(zelo_t *, long);
using InitD = int (*)(zelo_t *, double);
using InitMask = int (*)(zelo_t *, int32_t, uint16_t);
using MinIwl = zelo_t *(*)(zelo_t *);

struct Lib {
    void *h;
    void *sym(const char *name) const {
        void *p = dlsym(h, name);
        if (!p) {
            std::fprintf(stderr, "missing symbol %s\n", name);
            std::exit(2);
        }
        return p;
    }
};

Lib open_lib(const char *path) {
    void *h = dlmopen(LM_ID_NEWLM, path, RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        std::fprintf(stderr, "%s\n", dlerror());
        std::exit(2);
    }
    return Lib{h};
}

bool same(zelo_t a, zelo_t b) { return a.mant == b.mant && a.iwl == b.iwl && a.err == b.err; }

long failures = 0;
long checked = 0;

void report(const char *fn, zelo_t x, zelo_t y, const char *what) {
    if (++failures <= 20)
        std::printf("MISMATCH %s(x={0x%08" PRIx32 ",%u,%u}, y={0x%08" PRIx32 ",%u,%u}): %s\n", fn,
                    uint32_t(x.mant), x.iwl, x.err, uint32_t(y.mant), y.iwl, y.err, what);
}

void check_rec(const char *fn, zelo_t x, zelo_t y, zelo_t r0, zelo_t r1) {
    ++checked;
    if (!same(r0, r1)) {
        char b[128];
        std::snprintf(b, sizeof b, "{0x%08" PRIx32 ",%u,%u} vs {0x%08" PRIx32 ",%u,%u}",
                      uint32_t(r0.mant), r0.iwl, r0.err, uint32_t(r1.mant), r1.iwl, r1.err);
        report(fn, x, y, b);
    }
}

void check_int(const char *fn, zelo_t x, zelo_t y, long r0, long r1) {
    ++checked;
    if (r0 != r1) {
        char b[64];
        std::snprintf(b, sizeof b, "%ld vs %ld", r0, r1);
        report(fn, x, y, b);
    }
}

// Records: edge mantissas at every word length 0..31 and a few above, with
// every error set; then random records of several shapes.
const uint32_t kEdgeMant[] = {
    0x00000000, 0x00000001, 0xffffffff, 0x00000002, 0xfffffffe, 0x80000000, 0x80000001,
    0x7fffffff, 0x7ffffffe, 0x40000000, 0x3fffffff, 0x40000001, 0xc0000000, 0xbfffffff,
    0xc0000001, 0x20000000, 0xe0000000, 0x00010000, 0xffff0000, 0x6487ed51, 0x9b7812af,
    0x5a82799a, 0x55555555, 0xaaaaaaaa, 0x00008000, 0x3504f334, 0x4d413ccd};
const uint16_t kEdgeIwl[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                             17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33,
                             34, 40, 47, 62, 63, 64, 100, 1000, 32767, 65535};

std::vector<zelo_t> edge_records() {
    std::vector<zelo_t> v;
    for (uint32_t m : kEdgeMant)
        for (uint16_t i : kEdgeIwl)
            for (uint16_t e = 0; e < 8; ++e) v.push_back(zelo_t{int32_t(m), i, e});
    return v;
}

zelo_t random_record(Rng &g) {
    uint64_t r = g.next(), t = g.next();
    uint32_t m;
    switch (r & 15) {
        case 0: m = kEdgeMant[(r >> 8) % (sizeof kEdgeMant / sizeof *kEdgeMant)]; break;
        case 1: m = uint32_t(int32_t((r >> 8) & 0xff) - 128); break;                     // tiny
        case 2: m = uint32_t(r >> 32) | 0x40000000u; m &= 0x7fffffffu; break;            // normalized +
        case 3: m = (uint32_t(r >> 32) & 0x3fffffffu) | 0x80000000u; break;               // normalized -
        case 4: m = uint32_t(1) << ((r >> 8) & 31); break;                                // powers of two
        case 5: m = 0u - (uint32_t(1) << ((r >> 8) & 31)); break;
        case 6: m = (uint32_t(1) << ((r >> 8) & 31)) - 1u; break;                         // runs of ones
        case 7: m = uint32_t(r >> 32) >> ((r >> 8) & 31); break;                          // any magnitude
        case 8: m = uint32_t(int32_t(uint32_t(r >> 32)) >> ((r >> 8) & 31)); break;
        default: m = uint32_t(r >> 32); break;
    }
    uint16_t iwl;
    switch (t & 7) {
        case 0: iwl = kEdgeIwl[(t >> 8) % (sizeof kEdgeIwl / sizeof *kEdgeIwl)]; break;
        case 1: iwl = uint16_t((t >> 8) & 0xffff); break;
        default: iwl = uint16_t((t >> 8) % 32); break;
    }
    uint16_t err = (t >> 40) % 16 < 12 ? uint16_t((t >> 48) & 7) : uint16_t(t >> 48);
    return zelo_t{int32_t(m), iwl, err};
}

// Normalized records of a given value range are what real code passes; mix them in.
zelo_t random_normalized(Rng &g, const Lib &lib) {
    auto norm = reinterpret_cast<MinIwl>(lib.sym("zelo_min_iwl"));
    zelo_t z = random_record(g);
    if (z.iwl > 31) z.iwl = uint16_t(z.iwl % 32);
    norm(&z);
    return z;
}

// Random records for the focused form: the mixed raw shapes above, normalized
// records of any word length, and normalized records of word lengths 0 ... 5
// (where the elementary functions are evaluated most).
zelo_t focused_record(Rng &g, MinIwl norm) {
    uint64_t r = g.next();
    zelo_t z = random_record(g);
    if ((r & 3) == 1) {
        z.iwl = uint16_t(z.iwl % 32);
        norm(&z);
    } else if ((r & 3) >= 2) {
        z.iwl = uint16_t((r >> 8) % 6);
        norm(&z);
    }
    return z;
}

int focused(const Lib &L0, const Lib &L1, double millions, int nfn, char **fns) {
    const zelo_t none{0, 0, 0};
    std::vector<zelo_t> edges = edge_records();
    auto norm = reinterpret_cast<MinIwl>(L0.sym("zelo_min_iwl"));
    for (int k = 0; k < nfn; ++k) {
        const char *name = fns[k];
        bool binary = std::string(name) == "zelo_pow";
        void *p0 = L0.sym(name), *p1 = L1.sym(name);
        auto one = [&](zelo_t a, zelo_t b, long &bad) {
            zelo_t r0, r1;
            if (binary) {
                r0 = reinterpret_cast<Bin>(p0)(a, b);
                r1 = reinterpret_cast<Bin>(p1)(a, b);
            } else {
                r0 = reinterpret_cast<Un>(p0)(a);
                r1 = reinterpret_cast<Un>(p1)(a);
            }
            if (!same(r0, r1) && ++bad <= 10)
                std::printf("MISMATCH %s(x={0x%08" PRIx32 ",%u,%u}, y={0x%08" PRIx32 ",%u,%u}): "
                            "{0x%08" PRIx32 ",%u,%u} vs {0x%08" PRIx32 ",%u,%u}\n",
                            name, uint32_t(a.mant), a.iwl, a.err, uint32_t(b.mant), b.iwl, b.err,
                            uint32_t(r0.mant), r0.iwl, r0.err, uint32_t(r1.mant), r1.iwl, r1.err);
        };
        long bad = 0, n = 0;
        for (zelo_t a : edges) {
            if (binary) {
                for (size_t j = 0; j < edges.size(); j += 7) one(a, edges[j], bad), ++n;
            } else {
                one(a, none, bad), ++n;
            }
        }
        const int threads = 8;
        long per = long(millions * 1e6 / threads);
        std::atomic<long> total_bad{0};
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t)
            pool.emplace_back([&, t] {
                Rng g{0x5eed0000u + uint64_t(t) * 7919u + uint64_t(k) * 104729u};
                long b = 0;
                for (long i = 0; i < per; ++i) {
                    zelo_t a = focused_record(g, norm);
                    zelo_t y = binary ? focused_record(g, norm) : none;
                    one(a, y, b);
                }
                total_bad += b;
            });
        for (auto &th : pool) th.join();
        n += per * threads;
        bad += total_bad;
        failures += bad;
        std::printf("%s: %ld results compared, %ld mismatches\n", name, n, bad);
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s REFERENCE.so CANDIDATE.so [millions]\n", argv[0]);
        return 2;
    }
    Lib L0 = open_lib(argv[1]), L1 = open_lib(argv[2]);
    double millions = argc > 3 ? std::atof(argv[3]) : 4.0;
    long nrand = long(millions * 1e6);
    if (argc > 4) return focused(L0, L1, millions, argc - 4, argv + 4);

    std::vector<zelo_t> edges = edge_records();
    // Every unary function sees every edge record and nrand random ones; every
    // binary one every pair of edge records at error set 0 (plus random error
    // sets) and nrand random pairs.
    std::vector<zelo_t> xs = edges;
    Rng g{12345};
    for (long i = 0; i < nrand; ++i)
        xs.push_back((i & 3) == 0 ? random_normalized(g, L0) : random_record(g));
    std::vector<zelo_t> edge0;
    for (zelo_t z : edges)
        if (z.err == 0) edge0.push_back(z);
    std::vector<std::pair<zelo_t, zelo_t>> pairs;
    for (zelo_t a : edge0)
        for (zelo_t b : edge0) {
            uint64_t r = g.next();
            a.err = uint16_t(r & 7);
            b.err = uint16_t((r >> 3) & 7);
            pairs.push_back({a, b});
        }
    for (long i = 0; i < nrand; ++i) {
        zelo_t a = (i & 3) == 0 ? random_normalized(g, L0) : random_record(g);
        zelo_t b = (i & 3) != 3 ? random_normalized(g, L0) : random_record(g);
        pairs.push_back({a, b});
    }
    const zelo_t none{0, 0, 0};

#define UNARY(name)                                                                          \
    {                                                                                        \
        auto f0 = reinterpret_cast<Un>(L0.sym(#name)), f1 = reinterpret_cast<Un>(L1.sym(#name)); \
        for (zelo_t x : xs) check_rec(#name, x, none, f0(x), f1(x));                         \
    }
#define BINARY(name)                                                                           \
    {                                                                                          \
        auto f0 = reinterpret_cast<Bin>(L0.sym(#name)), f1 = reinterpret_cast<Bin>(L1.sym(#name)); \
        for (auto [a, b] : pairs) check_rec(#name, a, b, f0(a, b), f1(a, b));                  \
    }
#define COMPARE(name)                                                                          \
    {                                                                                          \
        auto f0 = reinterpret_cast<Cmp>(L0.sym(#name)), f1 = reinterpret_cast<Cmp>(L1.sym(#name)); \
        for (auto [a, b] : pairs) check_int(#name, a, b, f0(a, b), f1(a, b));                  \
    }
#define PRED(name)                                                                               \
    {                                                                                            \
        auto f0 = reinterpret_cast<Pred>(L0.sym(#name)), f1 = reinterpret_cast<Pred>(L1.sym(#name)); \
        for (zelo_t x : xs) check_int(#name, x, none, f0(x), f1(x));                             \
    }

    UNARY(zelo_neg) UNARY(zelo_abs) UNARY(zelo_frac) UNARY(zelo_floor) UNARY(zelo_ceil)
    UNARY(zelo_round) UNARY(zelo_sqrt) UNARY(zelo_sin) UNARY(zelo_cos) UNARY(zelo_tan)
    UNARY(zelo_atan) UNARY(zelo_asin) UNARY(zelo_acos) UNARY(zelo_exp) UNARY(zelo_log2)
    UNARY(zelo_log) UNARY(zelo_log10) UNARY(zelo_sinh) UNARY(zelo_cosh) UNARY(zelo_tanh)
    BINARY(zelo_add) BINARY(zelo_sub) BINARY(zelo_mul) BINARY(zelo_div) BINARY(zelo_pow)
    COMPARE(zelo_eq) COMPARE(zelo_neq) COMPARE(zelo_geq) COMPARE(zelo_leq) COMPARE(zelo_gtr)
    COMPARE(zelo_lss)
    PRED(zelo_sign) PRED(zelo_errtstset) PRED(zelo_toi)

    {
        auto f0 = reinterpret_cast<ToL>(L0.sym("zelo_tol")), f1 = reinterpret_cast<ToL>(L1.sym("zelo_tol"));
        for (zelo_t x : xs) check_int("zelo_tol", x, none, f0(x), f1(x));
        auto d0 = reinterpret_cast<ToD>(L0.sym("zelo_tod")), d1 = reinterpret_cast<ToD>(L1.sym("zelo_tod"));
        for (zelo_t x : xs) {
            double r0 = d0(x), r1 = d1(x);
            uint64_t b0, b1;
            std::memcpy(&b0, &r0, 8);
            std::memcpy(&b1, &r1, 8);
            check_int("zelo_tod", x, none, long(b0 ^ b1), 0);
        }
    }
    {
        auto f0 = reinterpret_cast<Modf>(L0.sym("zelo_modf")), f1 = reinterpret_cast<Modf>(L1.sym("zelo_modf"));
        for (zelo_t x : xs) {
            zelo_t i0{}, i1{};
            check_rec("zelo_modf", x, none, f0(x, &i0), f1(x, &i1));
            check_rec("zelo_modf.ipart", x, none, i0, i1);
        }
        auto n0 = reinterpret_cast<MinIwl>(L0.sym("zelo_min_iwl")), n1 = reinterpret_cast<MinIwl>(L1.sym("zelo_min_iwl"));
        for (zelo_t x : xs) {
            zelo_t a = x, b = x;
            n0(&a);
            n1(&b);
            check_rec("zelo_min_iwl", x, none, a, b);
        }
    }
    for (const char *name : {"zelo_shl", "zelo_shr"}) {
        auto f0 = reinterpret_cast<Shift>(L0.sym(name)), f1 = reinterpret_cast<Shift>(L1.sym(name));
        for (size_t i = 0; i < xs.size(); i += 7) {
            int n = int(g.next() % 80) - 8;
            check_rec(name, xs[i], zelo_t{n, 0, 0}, f0(xs[i], n), f1(xs[i], n));
        }
    }
    for (const char *name : {"zelo_errisset"}) {
        auto f0 = reinterpret_cast<Code>(L0.sym(name)), f1 = reinterpret_cast<Code>(L1.sym(name));
        for (zelo_t x : xs)
            for (uint16_t c : {0, 1, 2, 3, 4, 8, 0xffff}) check_int(name, x, none, f0(x, c), f1(x, c));
    }
    for (const char *name : {"zelo_erraddset", "zelo_errdelset"}) {
        auto f0 = reinterpret_cast<PtrCode>(L0.sym(name)), f1 = reinterpret_cast<PtrCode>(L1.sym(name));
        for (size_t i = 0; i < xs.size(); i += 5)
            for (uint16_t c : {0, 1, 2, 3, 4, 8, 0xffff}) {
                zelo_t a = xs[i], b = xs[i];
                check_int(name, a, none, f0(&a, c), f1(&b, c));
                check_rec(name, xs[i], none, a, b);
            }
        check_int(name, none, none, f0(nullptr, 1), f1(nullptr, 1));
    }
    for (const char *name : {"zelo_erremptyset", "zelo_errfillset", "zelo_init"}) {
        auto f0 = reinterpret_cast<Ptr>(L0.sym(name)), f1 = reinterpret_cast<Ptr>(L1.sym(name));
        for (size_t i = 0; i < xs.size(); i += 5) {
            zelo_t a = xs[i], b = xs[i];
            check_int(name, a, none, f0(&a), f1(&b));
            check_rec(name, xs[i], none, a, b);
        }
        check_int(name, none, none, f0(nullptr), f1(nullptr));
    }
    {
        auto f0 = reinterpret_cast<PtrRec>(L0.sym("zelo_errmergeset")),
             f1 = reinterpret_cast<PtrRec>(L1.sym("zelo_errmergeset"));
        for (size_t i = 0; i < pairs.size(); i += 5) {
            zelo_t a = pairs[i].first, b = a;
            check_int("zelo_errmergeset", a, pairs[i].second, f0(&a, pairs[i].second), f1(&b, pairs[i].second));
            check_rec("zelo_errmergeset", pairs[i].first, pairs[i].second, a, b);
        }
    }
    {
        auto i0 = reinterpret_cast<InitI>(L0.sym("zelo_init_i")), i1 = reinterpret_cast<InitI>(L1.sym("zelo_init_i"));
        auto l0 = reinterpret_cast<InitL>(L0.sym("zelo_init_l")), l1 = reinterpret_cast<InitL>(L1.sym("zelo_init_l"));
        auto d0 = reinterpret_cast<InitD>(L0.sym("zelo_init_d")), d1 = reinterpret_cast<InitD>(L1.sym("zelo_init_d"));
        auto m0 = reinterpret_cast<InitMask>(L0.sym("zelo_init_mask")),
             m1 = reinterpret_cast<InitMask>(L1.sym("zelo_init_mask"));
        for (long k = 0; k < nrand; ++k) {
            uint64_t r = g.next();
            int sh = int(r & 63);
            long lv = long(r >> 1) >> sh;
            int iv = int(int32_t(uint32_t(r >> 32)) >> (sh & 31));
            double dv;
            uint64_t bits = g.next();
            if ((r & 0x300) == 0) std::memcpy(&dv, &bits, 8);   // any bit pattern
            else dv = double(int64_t(bits)) * 0x1p-63 * double(uint64_t(1) << ((r >> 12) & 40));
            zelo_t a{}, b{};
            check_int("zelo_init_i", a, none, i0(&a, iv), i1(&b, iv));
            check_rec("zelo_init_i", a, none, a, b);
            check_int("zelo_init_l", a, none, l0(&a, lv), l1(&b, lv));
            check_rec("zelo_init_l", a, none, a, b);
            check_int("zelo_init_d", a, none, d0(&a, dv), d1(&b, dv));
            check_rec("zelo_init_d", a, none, a, b);
            check_int("zelo_init_mask", a, none, m0(&a, iv, uint16_t(r >> 40)), m1(&b, iv, uint16_t(r >> 40)));
            check_rec("zelo_init_mask", a, none, a, b);
        }
    }
    std::printf("%ld results compared, %ld mismatches\n", checked, failures);
    return failures == 0 ? 0 : 1;
}
