// The ufunc inner loops of python/src/vector_loops.cpp against the exported C
// functions, element for element: every loop find() gives (the vector forms
// where this machine has them) and every element loop find_scalar() gives, on
// seeded random records from every region (any word length up to 65535, any
// error set, edge mantissas, normalized ones of both signs, values next to the
// bounds of the elementary functions' fixed paths, pairs that saturate, cancel
// or compare equal at different word lengths), on the golden vectors, and under every layout numpy
// passes: contiguous, broadcast (step 0), strided, unaligned, in place, as a
// reduction, with odd lengths for the tails.
//
// ZELO_VEC_RECORDS sets the random records per function (default 2^21 for
// the functions with a vector form, 2^17 for the others) and
// ZELO_VEC_THREADS the threads that check them (default 1); the CI check runs
// 10^8 per function. ZELO_GOLDEN_VECTORS names tests/golden/vectors.txt.
#include "vector_loops.h"

#include "golden/vectors.h"
#include "support.h"

#include <zelo_functions.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The exported functions the loops stand for, by the shapes they have loops for.
struct Ref {
    const char *name;
    zelo_t (*r1)(zelo_t) noexcept;
    zelo_t (*r2)(zelo_t, zelo_t) noexcept;
    int (*b2)(zelo_t, zelo_t) noexcept;
};
#define REF_R_R(n) {"zelo_" #n, &zelo_##n, nullptr, nullptr},
#define REF_R_RR(n) {"zelo_" #n, nullptr, &zelo_##n, nullptr},
#define REF_I_RR(n) {"zelo_" #n, nullptr, nullptr, &zelo_##n},
#define REF_NONE(n)
#define REF_R_RI REF_NONE
#define REF_R_RP REF_NONE
#define REF_I_R REF_NONE
#define REF_I_RE REF_NONE
#define REF_L_R REF_NONE
#define REF_D_R REF_NONE
#define REF_P_P REF_NONE
#define REF_S_P REF_NONE
#define REF_S_PI REF_NONE
#define REF_S_PL REF_NONE
#define REF_S_PD REF_NONE
#define REF_S_PM REF_NONE
#define REF_S_PE REF_NONE
#define REF_S_PR REF_NONE
#define REF(shape, name) REF_##shape(name)
const Ref kRefs[] = {ZELO_FUNCTIONS(REF)};
#undef REF

const Ref *ref_of(const std::string &name) {
    for (const Ref &r : kRefs)
        if (name == r.name) return &r;
    return nullptr;
}

std::vector<std::string> loop_names() {
    std::vector<std::string> v;
    for (const char *const *p = zelo_vec::names(); *p; ++p) v.emplace_back(*p);
    return v;
}

long env_long(const char *name, long fallback) {
    const char *s = std::getenv(name);
    return s && *s ? std::strtol(s, nullptr, 10) : fallback;
}

// ---- records from every region

constexpr int32_t kEdges[] = {0, 1, -1, 2, -2, INT32_MIN, INT32_MIN + 1, INT32_MAX, INT32_MAX - 1,
                              0x40000000, -0x40000000, 0x3fffffff, -0x3fffffff, 0x20000000, -0x40000001};

// Values at which a fixed path's predicate or its range changes: 2 pi (the
// octant's unreduced angles), pi/2 and 3 pi/2 (tan's poles), 20 and 21 (exp's
// table), 1, 1/2, 1/4, 2^24, 2^25 and 2^-24, 2^-25 (log2's ranges and its
// reduction by the word length, of x or of 1 / x).
constexpr double kBounds[] = {6.283185307179586, 1.5707963267948966, 4.71238898038469, 20.0, 21.0, 1.0,
                              0.5, 0.25, 16777216.0, 33554432.0, 0x1p-24, 0x1p-25};

zelo_t draw(SplitMix64 &g) {
    uint64_t u = g.next(), v = g.next();
    unsigned w = unsigned(u & 15u);
    unsigned iwl = w < 10 ? unsigned((u >> 8) % 32u)          // valid word lengths
                 : w < 12 ? unsigned((u >> 8) % 4u)            // the small ones again
                 : w < 14 ? 32u + unsigned((u >> 8) % 40u)     // just beyond
                 : w < 15 ? unsigned(uint16_t(u >> 8))         // anything
                          : 65535u;
    unsigned k = unsigned((u >> 24) & 15u);
    // normalized mantissas of either sign: 01... and 10...
    uint32_t top = 0x40000000u | (uint32_t(v) & 0x3fffffffu);
    int32_t mant = k < 5 ? int32_t(uint32_t(v))                                    // any pattern
                 : k < 9 ? int32_t(uint32_t(v)) >> unsigned((v >> 32) % 32u)       // small, not normalized
                 : k < 11 ? kEdges[(v >> 32) % (sizeof kEdges / sizeof kEdges[0])]
                 : k < 14 ? int32_t((v >> 37) & 1u ? ~top : top)
                          : 0;
    if (k >= 14) {
        // within two units of a boundary, at a word length that holds it
        double x = kBounds[(v >> 32) % (sizeof kBounds / sizeof kBounds[0])] * ((v >> 40) & 1u ? -1.0 : 1.0);
        int e = 0;
        std::frexp(x, &e);
        iwl = std::min(31u, unsigned(std::max(e, 0)) + unsigned((v >> 44) & 3u));
        int64_t m = std::llround(std::ldexp(x, 31 - int(iwl))) + int64_t((v >> 48) % 5u) - 2;
        mant = int32_t(std::clamp<int64_t>(m, INT32_MIN, INT32_MAX));
    }
    unsigned e = unsigned((u >> 32) & 7u);
    uint16_t err = e < 4 ? 0 : e < 7 ? uint16_t(1u << ((u >> 40) % 3u)) : uint16_t(u >> 48);
    return zelo_t{mant, uint16_t(iwl), err};
}

// b for a given a: mostly independent, else at a's word length (sums that
// cancel or carry, products at the saturation edge), a itself, or a's value
// at a word length one coarser.
zelo_t partner(SplitMix64 &g, zelo_t a) {
    zelo_t b = draw(g);
    switch (g.next() & 7u) {
    case 0: b.iwl = a.iwl; break;
    case 1: b.iwl = a.iwl; b.mant = int32_t(0u - uint32_t(a.mant)); break;
    case 2: b = a; break;
    case 3: b = zelo_t{a.mant >> 1, uint16_t(a.iwl + 1u), b.err}; break;
    case 4: b.iwl = uint16_t(31u - (a.iwl & 31u)); break;   // word lengths adding up to 31
    default: break;
    }
    return b;
}

void fill(uint64_t seed, std::vector<zelo_t> &a, std::vector<zelo_t> &b) {
    SplitMix64 g{seed};
    for (size_t i = 0; i < a.size(); ++i) {
        a[i] = draw(g);
        b[i] = partner(g, a[i]);
    }
}

std::string hex(zelo_t z) {
    char s[40];
    std::snprintf(s, sizeof s, "{0x%08x, %u, 0x%x}", uint32_t(z.mant), unsigned(z.iwl), unsigned(z.err));
    return s;
}

// ---- one call of a loop in a given layout

// Operands as numpy passes them: base pointers and byte steps; the loop writes
// to out. Returns "" or the first element that differs from the exported function.
struct Layout {
    npy_intp step[3];
};

bool equal(zelo_t x, zelo_t y) { return x.mant == y.mant && x.iwl == y.iwl && x.err == y.err; }

// Runs loop over n elements: inputs a (and b) and output at the given steps
// (negative ones too), each at an offset in a buffer of its own, and compares
// every element with ref; no other byte of the output's buffer may change.
// Elements of a broadcast input (step 0) are a[0] (b[0]).
std::string run(const Ref &ref, zelo_vec::Loop loop, const zelo_t *a, const zelo_t *b, npy_intp n,
                Layout lay, size_t misalign = 0) {
    bool binary = ref.r1 == nullptr;
    bool boolean = ref.b2 != nullptr;
    int kin = binary ? 2 : 1;
    npy_intp out_size = boolean ? 1 : npy_intp(sizeof(zelo_t));
    std::vector<char> buf[3];
    char *p[3] = {};
    auto place = [&](int k, npy_intp s, npy_intp size) {
        npy_intp span = (n > 0 ? (n - 1) * (s < 0 ? -s : s) : 0) + size;
        buf[k].assign(size_t(span) + misalign + 16, char(0x5a));
        p[k] = buf[k].data() + misalign + (s < 0 ? (n - 1) * -s : 0);
    };
    const zelo_t *src[2] = {a, b};
    for (int k = 0; k < kin; ++k) {
        place(k, lay.step[k], npy_intp(sizeof(zelo_t)));
        for (npy_intp i = 0; i < (lay.step[k] == 0 ? std::min<npy_intp>(n, 1) : n); ++i)
            std::memcpy(p[k] + i * lay.step[k], &src[k][i], sizeof(zelo_t));
    }
    npy_intp so = lay.step[kin];
    place(kin, so, out_size);
    std::vector<char> untouched = buf[kin];
    loop(p, &n, lay.step, nullptr);
    for (npy_intp i = 0; i < n; ++i) {
        zelo_t x = a[lay.step[0] == 0 ? 0 : i];
        zelo_t y = binary ? b[lay.step[1] == 0 ? 0 : i] : zelo_t{};
        char *o = p[kin] + i * so;
        if (boolean) {
            unsigned got = static_cast<unsigned char>(*o), want = unsigned(ref.b2(x, y) != 0);
            if (got != want)
                return "element " + std::to_string(i) + ": " + hex(x) + ", " + hex(y) + " gives " +
                       std::to_string(got) + ", not " + std::to_string(want);
        } else {
            zelo_t got;
            std::memcpy(&got, o, sizeof got);
            zelo_t want = binary ? ref.r2(x, y) : ref.r1(x);
            if (!equal(got, want))
                return "element " + std::to_string(i) + ": " + hex(x) + (binary ? ", " + hex(y) : "") + " gives " +
                       hex(got) + ", not " + hex(want);
        }
        std::memset(o, 0x5a, size_t(out_size));
    }
    if (buf[kin] != untouched) return "written outside the output's elements";
    return "";
}

Layout contiguous(const Ref &ref) {
    npy_intp out = ref.b2 ? 1 : npy_intp(sizeof(zelo_t));
    return ref.r1 ? Layout{{8, out, 0}} : Layout{{8, 8, out}};
}

class VectorLoops : public ::testing::TestWithParam<std::string> {
protected:
    const Ref &ref() {
        const Ref *r = ref_of(GetParam());
        EXPECT_NE(r, nullptr) << GetParam();
        return *r;
    }
};

// Both loops of every function, find's and find_scalar's, or the one loop
// where they are the same (no vector form, or no vector path on this machine).
std::vector<std::pair<const char *, zelo_vec::Loop>> loops_of(const std::string &name) {
    zelo_vec::Loop best = zelo_vec::find(name.c_str()), scalar = zelo_vec::find_scalar(name.c_str());
    if (best == scalar) return {{"find", best}};
    return {{"find", best}, {"find_scalar", scalar}};
}

// ZELO_VEC_RECORDS random records (pairs) per function, in blocks of 2^20 of
// their own seed, contiguous in one call per block.
TEST_P(VectorLoops, RandomRecords) {
    const Ref &r = ref();
    // fewer by default where the loop is the element form alone, the scalar
    // kernel inlined: the unoptimized test build spends its time there
    bool vector = loops_of(GetParam()).size() > 1;
    long total = env_long("ZELO_VEC_RECORDS", vector ? 1L << 21 : 1L << 17);
    long threads = std::max(1L, env_long("ZELO_VEC_THREADS", 1));
    constexpr long kBlock = 1L << 20;
    long blocks = (total + kBlock - 1) / kBlock;
    std::atomic<long> next{0};
    std::vector<std::string> failures(static_cast<size_t>(threads));
    auto work = [&](size_t t) {
        std::vector<zelo_t> a(kBlock), b(kBlock);
        for (long k; (k = next++) < blocks && failures[t].empty();) {
            long n = std::min(kBlock, total - k * kBlock);
            fill(0x7a656c6f0000ull + uint64_t(k) * 977u + std::hash<std::string>{}(GetParam()) % 1000u, a, b);
            for (auto [what, loop] : loops_of(GetParam())) {
                std::string why = run(r, loop, a.data(), b.data(), npy_intp(n), contiguous(r));
                if (!why.empty()) {
                    failures[t] = std::string(what) + ", block " + std::to_string(k) + ": " + why;
                    break;
                }
            }
        }
    };
    std::vector<std::thread> pool;
    for (long t = 1; t < threads; ++t) pool.emplace_back(work, size_t(t));
    work(0);
    for (auto &t : pool) t.join();
    for (const std::string &f : failures) EXPECT_EQ(f, "") << GetParam();
}

// Every layout numpy passes, with lengths 0 ... 40 for every tail and a few
// longer calls.
TEST_P(VectorLoops, Layouts) {
    const Ref &r = ref();
    bool binary = r.r1 == nullptr;
    npy_intp out = r.b2 ? 1 : 8;
    std::vector<zelo_t> a(1000), b(1000);
    fill(1234, a, b);
    std::vector<std::pair<const char *, Layout>> layouts = {
        {"contiguous", contiguous(r)},
        {"strided input", binary ? Layout{{24, 8, out}} : Layout{{24, out, 0}}},
        {"strided output", binary ? Layout{{8, 8, out * 3}} : Layout{{8, out * 3, 0}}},
        {"negative output step", binary ? Layout{{8, 8, -out}} : Layout{{8, -out, 0}}},
        {"first input broadcast", binary ? Layout{{0, 8, out}} : Layout{{0, out, 0}}},
    };
    if (binary) {
        layouts.push_back({"second input broadcast", Layout{{8, 0, out}}});
        layouts.push_back({"both broadcast", Layout{{0, 0, out}}});
        layouts.push_back({"strided second input", Layout{{8, 16, out}}});
    }
    std::vector<npy_intp> lengths;
    for (npy_intp n = 0; n <= 40; ++n) lengths.push_back(n);
    lengths.insert(lengths.end(), {63, 64, 65, 255, 1000});
    for (auto [what, loop] : loops_of(GetParam())) {
        for (auto &[name, lay] : layouts) {
            for (npy_intp n : lengths) {
                for (size_t misalign : {size_t(0), size_t(1), size_t(4)})
                    ASSERT_EQ(run(r, loop, a.data(), b.data(), n, lay, misalign), "")
                        << what << ", " << name << ", " << n << " elements, offset " << misalign;
            }
        }
    }
}

// out = a (numpy's in-place operations) and, for the binary record functions,
// numpy's reduction: the output is the first input with step 0, so each
// element takes the result of the one before.
TEST_P(VectorLoops, InPlaceAndReduction) {
    const Ref &r = ref();
    if (r.b2) GTEST_SKIP() << "a comparison writes bools: no output is an input";
    std::vector<zelo_t> a(203), b(203);
    fill(99, a, b);
    for (auto [what, loop] : loops_of(GetParam())) {
        std::vector<zelo_t> x = a;
        npy_intp n = npy_intp(a.size());
        if (r.r1) {
            char *p[2] = {reinterpret_cast<char *>(x.data()), reinterpret_cast<char *>(x.data())};
            npy_intp steps[2] = {8, 8};
            loop(p, &n, steps, nullptr);
            for (size_t i = 0; i < a.size(); ++i) ASSERT_TRUE(equal(x[i], r.r1(a[i]))) << what << ' ' << i;
            continue;
        }
        char *p[3] = {reinterpret_cast<char *>(x.data()), reinterpret_cast<char *>(b.data()),
                      reinterpret_cast<char *>(x.data())};
        npy_intp steps[3] = {8, 8, 8};
        loop(p, &n, steps, nullptr);
        for (size_t i = 0; i < a.size(); ++i) ASSERT_TRUE(equal(x[i], r.r2(a[i], b[i]))) << what << ' ' << i;
        // reduction of b into acc
        zelo_t acc = a[0], want = a[0];
        char *q[3] = {reinterpret_cast<char *>(&acc), reinterpret_cast<char *>(b.data()), reinterpret_cast<char *>(&acc)};
        npy_intp rsteps[3] = {0, 8, 0};
        loop(q, &n, rsteps, nullptr);
        for (size_t i = 0; i < b.size(); ++i) want = r.r2(want, b[i]);
        EXPECT_TRUE(equal(acc, want)) << what << ": " << hex(acc) << " != " << hex(want);
    }
}

// The golden vectors of every function with a loop, through both loops in one
// contiguous call per section.
TEST_P(VectorLoops, GoldenVectors) {
    const Ref &r = ref();
    const char *path = std::getenv("ZELO_GOLDEN_VECTORS");
    ASSERT_NE(path, nullptr) << "ZELO_GOLDEN_VECTORS names tests/golden/vectors.txt";
    std::ifstream file(path);
    ASSERT_TRUE(file) << path;
    std::string line, header = "@ " + GetParam() + " ";
    bool in = false;
    std::vector<zelo_t> a, b;
    std::vector<uint64_t> want;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '@') {
            in = line.compare(0, header.size(), header) == 0;
            continue;
        }
        if (!in) continue;
        std::istringstream s(line);
        std::string x, y, eq, res;
        s >> x;
        if (r.r1 == nullptr) s >> y;
        s >> eq >> res;
        ASSERT_EQ(eq, "=") << line;
        a.push_back(golden::unpack(std::stoull(x, nullptr, 16)));
        b.push_back(y.empty() ? zelo_t{} : golden::unpack(std::stoull(y, nullptr, 16)));
        want.push_back(std::stoull(res, nullptr, 16));
    }
    ASSERT_GT(a.size(), 0u) << "no vectors for " << GetParam();
    for (auto [what, loop] : loops_of(GetParam())) {
        npy_intp n = npy_intp(a.size());
        std::vector<zelo_t> out(a.size());
        std::vector<npy_bool> bools(a.size());
        char *p[3] = {reinterpret_cast<char *>(a.data()), reinterpret_cast<char *>(b.data()), nullptr};
        char *o = r.b2 ? reinterpret_cast<char *>(bools.data()) : reinterpret_cast<char *>(out.data());
        npy_intp steps[3] = {8, 8, r.b2 ? 1 : 8};
        if (r.r1) {
            p[1] = o;
            steps[1] = 8;
        } else {
            p[2] = o;
        }
        loop(p, &n, steps, nullptr);
        for (size_t i = 0; i < a.size(); ++i) {
            uint64_t got = r.b2 ? uint64_t(bools[i]) : golden::pack(out[i]);
            ASSERT_EQ(got, want[i]) << what << ", vector " << i << ": " << hex(a[i]) << ", " << hex(b[i]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllFunctions, VectorLoops, ::testing::ValuesIn(loop_names()),
                         [](const ::testing::TestParamInfo<std::string> &info) { return info.param.substr(5); });

// Every record -> record, two records -> record and comparison function of
// the interface has a loop, and nothing else does.
TEST(VectorLoopsList, CoversTheInterface) {
    std::vector<std::string> names = loop_names();
    for (const Ref &r : kRefs) {
        EXPECT_NE(zelo_vec::find(r.name), nullptr) << r.name;
        EXPECT_NE(zelo_vec::find_scalar(r.name), nullptr) << r.name;
        EXPECT_EQ(std::count(names.begin(), names.end(), r.name), 1) << r.name;
    }
    EXPECT_EQ(names.size(), sizeof kRefs / sizeof kRefs[0]);
    for (const char *bad : {"zelo_shl", "zelo_tod", "zelo_modf", "add", "", "zelo_add "})
        EXPECT_EQ(zelo_vec::find(bad), nullptr) << bad;
    EXPECT_EQ(zelo_vec::find(nullptr), nullptr);
}

// The vector paths are taken where the machine has them.
TEST(VectorLoopsList, InstructionSet) {
    std::string isa = zelo_vec::isa();
#if defined(__x86_64__)
    EXPECT_EQ(isa, __builtin_cpu_supports("avx2") ? "avx2" : "");
#else
    EXPECT_EQ(isa, "");
#endif
    bool differs = zelo_vec::find("zelo_add") != zelo_vec::find_scalar("zelo_add");
    EXPECT_EQ(differs, !isa.empty());
    std::printf("vector paths: %s\n", isa.empty() ? "none" : isa.c_str());
}

}  // namespace
