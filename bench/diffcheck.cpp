// Differential check of two builds of the shared library: every function of
// the interface list (zelo_functions.h), or the named ones, is called with the
// same records and arguments in both, and every result (mantissa, word length,
// error set, return code, double bit pattern) must agree bit for bit. Each
// library is loaded into its own link namespace.
//
//   zelo_diffcheck [--supersets] REFERENCE.so CANDIDATE.so [MILLIONS [FUNCTION... | all]]
//
// With --supersets, a record result whose mantissa and word length agree and
// whose error set holds every bit of the reference's and more is counted as
// "same value, error set a superset" instead of as a mismatch: the check of a
// release that only adds error bits.
//
// Each function sees pairs of edge records (every edge mantissa at every edge
// word length with every error set, against a seventh of them) and MILLIONS
// million random calls (4 by default) drawn in 8 threads without storing them,
// so billions of results fit in little memory.
#include "../tests/splitmix.h"

#include <zelo.h>
#include <zelo_functions.h>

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

// The signature of each shape of the interface list.
using R_R = zelo_t (*)(zelo_t);
using R_RR = zelo_t (*)(zelo_t, zelo_t);
using R_RI = zelo_t (*)(zelo_t, int);
using R_RP = zelo_t (*)(zelo_t, zelo_t *);
using I_R = int (*)(zelo_t);
using I_RR = int (*)(zelo_t, zelo_t);
using I_RE = int (*)(zelo_t, uint16_t);
using L_R = long (*)(zelo_t);
using D_R = double (*)(zelo_t);
using P_P = zelo_t *(*)(zelo_t *);
using S_P = int (*)(zelo_t *);
using S_PI = int (*)(zelo_t *, int);
using S_PL = int (*)(zelo_t *, long);
using S_PD = int (*)(zelo_t *, double);
using S_PM = int (*)(zelo_t *, int32_t, uint16_t);
using S_PE = int (*)(zelo_t *, uint16_t);
using S_PR = int (*)(zelo_t *, zelo_t);

enum class Shape { R_R, R_RR, R_RI, R_RP, I_R, I_RR, I_RE, L_R, D_R, P_P, S_P, S_PI, S_PL, S_PD, S_PM, S_PE, S_PR };

struct Function {
    const char *name;
    Shape shape;
};
#define ZELO_DIFF_ENTRY(shape, name) {"zelo_" #name, Shape::shape},
constexpr Function kFunctions[] = {ZELO_FUNCTIONS(ZELO_DIFF_ENTRY)};
#undef ZELO_DIFF_ENTRY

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

// The same value with every error bit of the reference and at least one more.
bool superset(zelo_t ref, zelo_t cand) {
    return ref.mant == cand.mant && ref.iwl == cand.iwl && (cand.err & ref.err) == ref.err && cand.err != ref.err;
}

long failures = 0;
long supersets = 0;
bool accept_supersets = false;

// Error codes for the error-set functions: the three bits, invalid ones and a mix.
const uint16_t kCodes[] = {0, 1, 2, 3, 4, 8, 0xffff};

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

// Random records: the mixed raw shapes above, normalized
// records of any word length, and normalized records of word lengths 0 ... 5
// (where the elementary functions are evaluated most).
zelo_t focused_record(Rng &g, P_P norm) {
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

// One call of a function of any shape in both builds, on the records a and b
// and the other arguments drawn from r; false (and the case printed, at most
// ten times per function) where the results differ in any bit.
bool agree(const Function &fn, void *p0, void *p1, zelo_t a, zelo_t b, uint64_t r, long &bad, long &sup) {
    char got[160] = "";
    bool grew = false;
    auto rec2 = [&](zelo_t r0, zelo_t r1) {
        if (same(r0, r1)) return true;
        if (accept_supersets && superset(r0, r1)) return grew = true;
        std::snprintf(got, sizeof got, "{0x%08" PRIx32 ",%u,%u} vs {0x%08" PRIx32 ",%u,%u}",
                      uint32_t(r0.mant), r0.iwl, r0.err, uint32_t(r1.mant), r1.iwl, r1.err);
        return false;
    };
    auto int2 = [&](long r0, long r1) {
        if (r0 == r1) return true;
        std::snprintf(got, sizeof got, "%ld vs %ld", r0, r1);
        return false;
    };
    bool ok = true;
    int n = int(int32_t(uint32_t(r >> 32)) >> (r & 31));   // integers of every magnitude
    uint16_t code = kCodes[(r >> 8) % (sizeof kCodes / sizeof *kCodes)];
    zelo_t z0 = a, z1 = a;
    switch (fn.shape) {
        case Shape::R_R: ok = rec2(reinterpret_cast<R_R>(p0)(a), reinterpret_cast<R_R>(p1)(a)); break;
        case Shape::R_RR: ok = rec2(reinterpret_cast<R_RR>(p0)(a, b), reinterpret_cast<R_RR>(p1)(a, b)); break;
        case Shape::R_RI: {
            int k = int(r % 80) - 8;
            ok = rec2(reinterpret_cast<R_RI>(p0)(a, k), reinterpret_cast<R_RI>(p1)(a, k));
            break;
        }
        case Shape::R_RP: {
            zelo_t i0{}, i1{};
            ok = rec2(reinterpret_cast<R_RP>(p0)(a, &i0), reinterpret_cast<R_RP>(p1)(a, &i1)) && rec2(i0, i1);
            break;
        }
        case Shape::I_R: ok = int2(reinterpret_cast<I_R>(p0)(a), reinterpret_cast<I_R>(p1)(a)); break;
        case Shape::I_RR: ok = int2(reinterpret_cast<I_RR>(p0)(a, b), reinterpret_cast<I_RR>(p1)(a, b)); break;
        case Shape::I_RE:
            ok = int2(reinterpret_cast<I_RE>(p0)(a, code), reinterpret_cast<I_RE>(p1)(a, code));
            break;
        case Shape::L_R: ok = int2(reinterpret_cast<L_R>(p0)(a), reinterpret_cast<L_R>(p1)(a)); break;
        case Shape::D_R: {
            double d0 = reinterpret_cast<D_R>(p0)(a), d1 = reinterpret_cast<D_R>(p1)(a);
            uint64_t b0, b1;
            std::memcpy(&b0, &d0, 8);
            std::memcpy(&b1, &d1, 8);
            ok = int2(long(b0 ^ b1), 0);
            break;
        }
        case Shape::P_P:
            reinterpret_cast<P_P>(p0)(&z0);
            reinterpret_cast<P_P>(p1)(&z1);
            ok = rec2(z0, z1);
            break;
        case Shape::S_P: ok = int2(reinterpret_cast<S_P>(p0)(&z0), reinterpret_cast<S_P>(p1)(&z1)) && rec2(z0, z1); break;
        case Shape::S_PE:
            ok = int2(reinterpret_cast<S_PE>(p0)(&z0, code), reinterpret_cast<S_PE>(p1)(&z1, code)) && rec2(z0, z1);
            break;
        case Shape::S_PR:
            ok = int2(reinterpret_cast<S_PR>(p0)(&z0, b), reinterpret_cast<S_PR>(p1)(&z1, b)) && rec2(z0, z1);
            break;
        case Shape::S_PI:
            ok = int2(reinterpret_cast<S_PI>(p0)(&z0, n), reinterpret_cast<S_PI>(p1)(&z1, n)) && rec2(z0, z1);
            break;
        case Shape::S_PL: {
            long v = long(r >> 1) >> (r & 63);
            ok = int2(reinterpret_cast<S_PL>(p0)(&z0, v), reinterpret_cast<S_PL>(p1)(&z1, v)) && rec2(z0, z1);
            break;
        }
        case Shape::S_PD: {
            // any bit pattern, or a value below 2^40 in magnitude
            uint64_t bits = (uint64_t(uint32_t(b.mant)) << 32) | (uint64_t(b.iwl) << 16) | b.err;
            double v;
            if ((r & 0x300) == 0) std::memcpy(&v, &bits, 8);
            else v = double(int64_t(bits)) * 0x1p-63 * double(uint64_t(1) << ((r >> 12) % 41));
            ok = int2(reinterpret_cast<S_PD>(p0)(&z0, v), reinterpret_cast<S_PD>(p1)(&z1, v)) && rec2(z0, z1);
            break;
        }
        case Shape::S_PM:
            ok = int2(reinterpret_cast<S_PM>(p0)(&z0, a.mant, b.iwl), reinterpret_cast<S_PM>(p1)(&z1, a.mant, b.iwl)) &&
                 rec2(z0, z1);
            break;
    }
    if (ok && grew) ++sup;
    if (!ok && ++bad <= 10)
        std::printf("MISMATCH %s(x={0x%08" PRIx32 ",%u,%u}, y={0x%08" PRIx32 ",%u,%u}, r=0x%016" PRIx64 "): %s\n",
                    fn.name, uint32_t(a.mant), a.iwl, a.err, uint32_t(b.mant), b.iwl, b.err, r, got);
    return ok;
}

int compare(const Lib &L0, const Lib &L1, double millions, int nfn, char **fns) {
    std::vector<zelo_t> edges = edge_records();
    auto norm = reinterpret_cast<P_P>(L0.sym("zelo_min_iwl"));
    std::vector<const Function *> chosen;
    if (nfn == 0)
        for (const Function &f : kFunctions) chosen.push_back(&f);
    for (int k = 0; k < nfn; ++k) {
        bool all = std::string(fns[k]) == "all", found = false;
        for (const Function &f : kFunctions)
            if (all || std::string(fns[k]) == f.name) chosen.push_back(&f), found = true;
        if (!found) {
            std::fprintf(stderr, "%s: not a function of the interface list\n", fns[k]);
            return 2;
        }
    }
    for (const Function *fn : chosen) {
        const char *name = fn->name;
        void *p0 = L0.sym(name), *p1 = L1.sym(name);
        long bad = 0, n = 0, sup = 0;
        Rng ge{0xed9e0000u + uint64_t(fn - kFunctions)};
        for (zelo_t a : edges)
            for (size_t j = 0; j < edges.size(); j += 7) agree(*fn, p0, p1, a, edges[j], ge.next(), bad, sup), ++n;
        const int threads = 8;
        long per = long(millions * 1e6 / threads);
        std::atomic<long> total_bad{0}, total_sup{0};
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t)
            pool.emplace_back([&, t] {
                Rng g{0x5eed0000u + uint64_t(t) * 7919u + uint64_t(fn - kFunctions) * 104729u};
                long b = 0, s = 0;
                for (long i = 0; i < per; ++i) {
                    zelo_t x = focused_record(g, norm);
                    zelo_t y = focused_record(g, norm);
                    agree(*fn, p0, p1, x, y, g.next(), b, s);
                }
                total_bad += b;
                total_sup += s;
            });
        for (auto &th : pool) th.join();
        n += per * threads;
        bad += total_bad;
        sup += total_sup;
        failures += bad;
        supersets += sup;
        if (accept_supersets)
            std::printf("%s: %ld results compared, %ld same value with an error set a superset, %ld mismatches\n",
                        name, n, sup, bad);
        else
            std::printf("%s: %ld results compared, %ld mismatches\n", name, n, bad);
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) {
    const char *program = argv[0];
    if (argc > 1 && std::string(argv[1]) == "--supersets") {
        accept_supersets = true;
        --argc, ++argv;
    }
    double millions = 4.0;
    bool ok = argc >= 3;
    if (ok && argc > 3) { // a positive number: a function name there would compare nothing
        char *end = nullptr;
        millions = std::strtod(argv[3], &end);
        ok = !*end && millions > 0 && millions <= 1e6;
    }
    if (!ok) {
        std::fprintf(stderr, "usage: %s [--supersets] REFERENCE.so CANDIDATE.so [millions [FUNCTION... | all]]\n",
                     program);
        return 2;
    }
    Lib L0 = open_lib(argv[1]), L1 = open_lib(argv[2]);
    int rc = compare(L0, L1, millions, argc > 4 ? argc - 4 : 0, argv + 4);
    if (accept_supersets) std::printf("%ld same value with an error set a superset, ", supersets);
    std::printf("%ld mismatches\n", failures);
    return rc;
}
