// zelo-sweep: the accuracy of every elementary function measured against double
// libm, exhaustively where the plan says so. A one-argument function runs on
// every normalized record of both signs at the word lengths its plan sweeps
// (every mantissa at word length 0) and on 2^24 evenly spread normalized
// records at the others, together with each binade's end records and, for sin,
// cos and tan, the records next to the multiples of pi/2; exp also on every
// integer of every word length; div, mul and pow on sampled pairs per pair of
// word lengths and on pairs of log-uniform magnitudes. Each result is compared
// with libm at the exact value of its argument records. The work is cut into
// shards that threads take in turn; each finished shard is a file in the state
// directory named after its task, so an interrupted run resumes where it
// stopped and runs of different plans (--functions, --exhaustive-all) share
// the shards they have in common. One run at a time works in a directory (it
// holds DIR/lock); the manifest keeps what the directory was made for and the
// wall time of every run, interrupted ones too. Nothing read from the
// directory is trusted: see "state files".
#include "envelope.h"
#include "sweep_judge.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zelo.h>

#include <splitmix.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// "0.5.0": the version of the header, which tests/c99_header.c holds to the project's.
#define SWEEP_TEXT_OF(x) #x
#define SWEEP_TEXT(x) SWEEP_TEXT_OF(x)
#define ZELO_VERSION_TEXT SWEEP_TEXT(ZELO_VERSION_MAJOR) "." SWEEP_TEXT(ZELO_VERSION_MINOR) "." SWEEP_TEXT(ZELO_VERSION_PATCH)

namespace {

namespace fs = std::filesystem;
using zelo_tools::bound_text;
using zelo_tools::LegacyUnderflow;

// ---------------------------------------------------------------- the functions

struct Unary {
    const char *name;
    zelo_t (*f)(zelo_t);
    double (*ref)(double);
    int swept_to;     // word lengths 0 ... swept_to are swept by default, the others sampled
    int unflagged_to; // the last word length with results without an error bit (--exhaustive-all)
    LegacyUnderflow legacy;
    bool half_pi; // samples include the records next to the multiples of pi/2
};

// The plans are the registry's (include/zelo_registry.h): the main domains,
// swept by default, are 0...4 for the circular and inverse functions (asin and
// acos only up to 1, above which every argument is out of their domain), 0...6
// for exp and the hyperbolic functions, and the word lengths whose binade lies
// in 2^-8 ... 2^16 for sqrt and the logarithms. Beyond unflagged_to every
// result of today's library carries an error bit (sin, cos, tan from 2^11 on,
// exp and the hyperbolic functions from 32 on, the logarithms from 2^29 on);
// error sets only grow, so the list stays enough, and a run that finds a
// result without an error bit beyond it says so.
// The rows of the registry that pick() selects, made by make().
template <class Pick, class Make>
constexpr auto registry_rows(Pick pick, Make make) {
    constexpr int n = [] {
        int k = 0;
        for (const auto &f : zelo_registry::kFunctions) k += Pick{}(f) ? 1 : 0;
        return k;
    }();
    std::array<decltype(make(zelo_registry::kFunctions[0])), n> rows{};
    int k = 0;
    for (const auto &f : zelo_registry::kFunctions)
        if (pick(f)) rows[size_t(k++)] = make(f);
    return rows;
}

constexpr auto kUnary = registry_rows([](const zelo_registry::Function &f) { return f.sweep.on; },
                                      [](const zelo_registry::Function &f) {
                                          return Unary{f.name,          f.r_r,       f.ref_d,
                                                       f.sweep.swept_to, f.sweep.unflagged_to, f.sweep.legacy,
                                                       f.sweep.half_pi};
                                      });
constexpr int kNumUnary = int(std::size(kUnary));
// exp also runs on every integer of every word length.
constexpr int kExp = [] {
    for (int i = 0; i < kNumUnary; ++i)
        if (kUnary[size_t(i)].legacy == LegacyUnderflow::Exp) return i;
    return -1;
}();
static_assert(kExp >= 0);

struct Binary {
    const char *name;
    zelo_t (*f)(zelo_t, zelo_t);
    double (*ref)(double, double);
    bool positive_first; // pow: bases are drawn positive (but see log_uniform_pair)
    LegacyUnderflow legacy;
};

constexpr auto kBinary = registry_rows([](const zelo_registry::Function &f) { return f.pairs.on; },
                                       [](const zelo_registry::Function &f) {
                                           return Binary{f.name, f.r_rr, f.ref2_d, f.pairs.positive_first, f.pairs.legacy};
                                       });
constexpr int kNumBinary = int(std::size(kBinary));
constexpr int kNumFunctions = kNumUnary + kNumBinary;

const char *function_name(int i) { return i < kNumUnary ? kUnary[size_t(i)].name : kBinary[size_t(i - kNumUnary)].name; }

// Word lengths of the sampled pairs, for both operands.
const int kPairWordLengths[] = {0, 1, 2, 3, 4, 6, 8, 16, 24, 31};

// ---------------------------------------------------------------- the plan

enum class Kind { Swept, Sampled, Integers, Pairs, LogUniform };

// One function at one word length, at one pair of word lengths, or on
// log-uniform pairs.
struct Task {
    Kind kind = Kind::Swept;
    int fn = 0;          // index into kUnary, or into kBinary for pairs
    int wl = 0, wl2 = 0; // word length of the argument (of the first operand), of the second
    uint64_t domain = 0; // records the task draws from; 0 for pairs, drawn at random
    uint64_t draws = 0;  // how many it draws: every one of the domain, in order, when equal
    std::vector<zelo_t> extras; // records evaluated after the draws
    uint64_t key = 0;           // a hash of all the above, kept in the task's shard files

    static Task of(Kind kind, int fn, int wl = 0, int wl2 = 0) {
        Task t;
        t.kind = kind, t.fn = fn, t.wl = wl, t.wl2 = wl2;
        return t;
    }
    uint64_t count() const { return draws + extras.size(); }
    bool complete() const { return domain != 0 && draws == domain; }
    bool pair() const { return kind == Kind::Pairs || kind == Kind::LogUniform; }
    bool one_argument() const { return kind == Kind::Swept || kind == Kind::Sampled; }
    int function() const { return pair() ? kNumUnary + fn : fn; }
    const char *name() const { return function_name(function()); }
    LegacyUnderflow legacy() const { return pair() ? kBinary[fn].legacy : kUnary[fn].legacy; }
};

// How a task shows in the tables: "exhaustive" only for every record of its
// word length, "reduced" for a sample of a word length that the full run sweeps.
const char *kind_label(const Task &t) {
    switch (t.kind) {
    case Kind::Swept: return t.complete() ? "exhaustive" : "reduced";
    case Kind::Sampled: return "sampled";
    case Kind::Integers: return "integers";
    case Kind::Pairs: return "pairs";
    case Kind::LogUniform: return "log-uniform";
    }
    return "?";
}

constexpr uint64_t kNormalized = 1ull << 31; // normalized mantissas of both signs
constexpr uint64_t kAllMantissas = 1ull << 32;
constexpr uint64_t kSampled = 1ull << 24;
constexpr uint64_t kPairs = 1ull << 20;
constexpr uint64_t kLogPairs = 1ull << 27;
constexpr uint64_t kShard = 1ull << 26;
constexpr uint64_t kPairShard = 1ull << 22;
constexpr uint64_t kReducedCount = 1ull << 13;
constexpr uint64_t kReducedPairs = 1ull << 9;
constexpr uint64_t kReducedLogPairs = 1ull << 12;
// Multiples of pi/2 per sign and word length whose neighbours join a sample.
constexpr uint64_t kHalfPiCap = 2048;
constexpr uint64_t kReducedHalfPiCap = 32;

struct PlanOptions {
    bool reduced = false;
    bool exhaustive_all = false;
    uint32_t exhaustive[kNumUnary] = {}; // word lengths added by --exhaustive, one bit each
    uint32_t word_lengths = 0xffffffffu; // --word-lengths: the one-argument tasks kept
    bool selected[kNumFunctions];        // --functions
    std::string text;                    // the plan's options, as a command line would give them
    PlanOptions() { std::fill(std::begin(selected), std::end(selected), true); }
};

struct Plan {
    PlanOptions options;
    std::vector<Task> tasks;
    struct Shard {
        int task;
        uint64_t first, count;
        int index; // within its task
    };
    std::vector<Shard> shards;
    uint64_t total = 0;
    bool has(int function) const { return options.selected[function]; }
};

uint32_t word_lengths_to(int w) { return w >= 31 ? 0xffffffffu : (2u << w) - 1; }

// The word lengths a function sweeps under the options, one bit each.
uint32_t swept_word_lengths(const PlanOptions &o, int f) {
    const Unary &u = kUnary[f];
    uint32_t m = word_lengths_to(u.swept_to) | o.exhaustive[f];
    if (o.exhaustive_all) m |= word_lengths_to(std::max(u.swept_to, u.unflagged_to));
    return m;
}

// A normalized mantissa at a word length above 0: 2^30 ... 2^31 - 1 and
// -2^31 ... -2^30 (-2^30 is what normalization makes of -2^(n-1)).
bool normalized(int64_t m) {
    return (m >= (int64_t(1) << 30) && m < (int64_t(1) << 31)) || (m >= -(int64_t(1) << 31) && m <= -(int64_t(1) << 30));
}

// The end records of the binades at word length w: both signs' smallest and
// largest magnitudes, -2^w (mantissa -2^31) among them, and -2^(w-1) as
// normalization holds it (mantissa -2^30); at word length 0 the same for every
// binade below 1, and 0.
std::vector<int32_t> binade_ends(int w) {
    if (w > 0) return {1 << 30, INT32_MAX, -(1 << 30) - 1, -(1 << 30), INT32_MIN};
    std::vector<int32_t> m{0, -1};
    for (int k = 0; k <= 30; ++k) { // 2^k ... 2^(k+1) - 1, and -2^(k+1) ... -2^k - 1
        m.push_back(int32_t(1u << k));
        m.push_back(int32_t((uint32_t(2) << k) - 1));
        m.push_back(int32_t(-(int64_t(2) << k)));
        m.push_back(int32_t(-(int64_t(1) << k) - 1));
    }
    return m;
}

// The records next to the multiples k pi/2 at word length w: three on each side
// of every multiple in the binade of either sign (at word length 0 only 0
// itself), or of `cap` multiples per sign spread evenly where there are more.
std::vector<int32_t> near_half_pi(int w, uint64_t cap) {
    const long double half_pi = 1.570796326794896619231321691639751442L;
    std::vector<int32_t> m;
    auto around = [&](long double t) {
        auto m0 = int64_t(std::floor(std::ldexp(t, 31 - w))); // the record at or below t
        for (int64_t d = -2; d <= 3; ++d)
            if (w == 0 || normalized(m0 + d)) m.push_back(int32_t(m0 + d));
    };
    if (w == 0) {
        around(0);
        return m;
    }
    auto lo = uint64_t(std::ceil(std::ldexp(1.0L, w - 1) / half_pi));
    auto hi = uint64_t(std::floor(std::ldexp(1.0L, w) / half_pi));
    if (lo > hi) return m;
    uint64_t n = hi - lo + 1, take = std::min(n, cap);
    for (uint64_t j = 0; j < take; ++j) {
        uint64_t k = lo + (take == 1 ? 0 : j * (n - 1) / (take - 1));
        around((long double)k * half_pi);
        around(-((long double)k * half_pi));
    }
    return m;
}

uint64_t task_key(const Task &t) {
    uint64_t h = 0xcbf29ce484222325ull;
    auto add = [&](uint64_t v) { h = (h ^ v) * 0x100000001b3ull; };
    add(uint64_t(t.kind)), add(uint64_t(t.fn)), add(uint64_t(t.wl)), add(uint64_t(t.wl2));
    add(t.domain), add(t.draws);
    for (zelo_t z : t.extras) add(uint32_t(z.mant)), add(z.iwl);
    return h;
}

Plan make_plan(const PlanOptions &o) {
    Plan p;
    p.options = o;
    auto as_records = [](std::vector<int32_t> m, int w) {
        std::sort(m.begin(), m.end());
        m.erase(std::unique(m.begin(), m.end()), m.end());
        std::vector<zelo_t> r;
        for (int32_t v : m) r.push_back({v, uint16_t(w), 0});
        return r;
    };
    for (int f = 0; f < kNumUnary; ++f) {
        if (!o.selected[f]) continue;
        uint32_t swept = swept_word_lengths(o, f);
        for (int w = 0; w <= 31; ++w) {
            if (!(o.word_lengths >> w & 1)) continue;
            Task t = Task::of(swept >> w & 1 ? Kind::Swept : Kind::Sampled, f, w);
            t.domain = w == 0 ? kAllMantissas : kNormalized;
            t.draws = t.kind == Kind::Swept ? t.domain : kSampled;
            if (o.reduced) t.draws = std::min(t.draws, kReducedCount);
            std::vector<int32_t> m;
            if (w > 0) m.push_back(-(1 << 30)); // beside the 2^31 mantissas of the domain
            if (!t.complete()) {
                for (int32_t v : binade_ends(w)) m.push_back(v);
                if (kUnary[f].half_pi)
                    for (int32_t v : near_half_pi(w, o.reduced ? kReducedHalfPiCap : kHalfPiCap)) m.push_back(v);
            }
            t.extras = as_records(m, w);
            p.tasks.push_back(std::move(t));
        }
    }
    if (o.selected[kExp])
        for (int w = 0; w <= 31; ++w) { // every integer of word length w: -2^w ... 2^w - 1
            if (!(o.word_lengths >> w & 1)) continue;
            Task t = Task::of(Kind::Integers, kExp, w);
            t.domain = 2ull << w;
            t.draws = o.reduced ? std::min(t.domain, kReducedCount) : t.domain;
            if (!t.complete()) {
                std::vector<int64_t> ends{-(int64_t(1) << w), (int64_t(1) << w) - 1, 0, 1, -1};
                if (w > 0) ends.insert(ends.end(), {int64_t(1) << (w - 1), -(int64_t(1) << (w - 1)), -(int64_t(1) << (w - 1)) - 1});
                std::vector<int32_t> m;
                for (int64_t n : ends) m.push_back(int32_t(uint32_t(uint64_t(n) << (31 - w))));
                t.extras = as_records(m, w);
            }
            p.tasks.push_back(std::move(t));
        }
    for (int f = 0; f < kNumBinary; ++f) {
        if (!o.selected[kNumUnary + f]) continue;
        for (int a : kPairWordLengths)
            for (int b : kPairWordLengths) {
                Task t = Task::of(Kind::Pairs, f, a, b);
                t.draws = o.reduced ? kReducedPairs : kPairs;
                p.tasks.push_back(std::move(t));
            }
        Task t = Task::of(Kind::LogUniform, f);
        t.draws = o.reduced ? kReducedLogPairs : kLogPairs;
        p.tasks.push_back(std::move(t));
    }
    for (int t = 0; t < int(p.tasks.size()); ++t) {
        Task &task = p.tasks[size_t(t)];
        task.key = task_key(task);
        uint64_t step = task.pair() ? kPairShard : kShard;
        int index = 0;
        for (uint64_t first = 0; first < task.count(); first += step) {
            uint64_t n = std::min(step, task.count() - first);
            p.shards.push_back({t, first, n, index++});
            p.total += n;
        }
    }
    return p;
}

// ---------------------------------------------------------------- arguments

uint64_t mix(uint64_t v) { return SplitMix64{v}.next(); }

// The i-th of the 2^31 normalized mantissas: [2^30, 2^31) then [-2^31, -2^30).
int32_t normalized_mantissa(uint64_t i) {
    return i < (1ull << 30) ? int32_t((1u << 30) + uint32_t(i)) : int32_t(0x80000000u + uint32_t(i - (1ull << 30)));
}

// The i-th argument of a one-argument task: every record of its domain in
// order when swept, else one record drawn from each of `draws` equal strides;
// then the extras.
zelo_t task_argument(const Task &t, uint64_t i) {
    if (i >= t.draws) return t.extras[i - t.draws];
    uint64_t j = i;
    if (t.draws < t.domain) {
        uint64_t stride = t.domain / t.draws;
        j = i * stride + mix(i ^ (uint64_t(t.fn) << 40) ^ (uint64_t(t.wl) << 48)) % stride;
    }
    zelo_t z;
    if (t.kind == Kind::Integers) {
        int64_t n = int64_t(j) - (int64_t(1) << t.wl);
        zelo_init_mask(&z, int32_t(uint32_t(uint64_t(n) << (31 - t.wl))), uint16_t(t.wl));
    } else if (t.wl == 0) {
        zelo_init_mask(&z, int32_t(uint32_t(j)), 0);
    } else {
        zelo_init_mask(&z, normalized_mantissa(j), uint16_t(t.wl));
    }
    return z;
}

// A record of magnitude 2^e, e uniform in [-31, 31) from the top 53 bits of r.
// Magnitudes of 1 and more are normalized; those below 1 lie at word length 1
// when at_one (where normalization from above stops; down to its step 2^-30)
// and at word length 0 otherwise, since both forms occur.
zelo_t log_uniform(uint64_t r, bool negative, bool at_one) {
    double e = -31 + 62 * (double(r >> 11) * 0x1p-53);
    double mag = std::exp2(e);
    int w = e >= 0 ? int(e) + 1 : (at_one && mag >= 0x1p-30 ? 1 : 0);
    auto m = int64_t(std::ldexp(mag, 31 - w));
    m = std::clamp<int64_t>(m, e >= 0 ? int64_t(1) << 30 : 1, INT32_MAX); // exp2's last bit at a binade's edge
    return {int32_t(negative ? -m : m), uint16_t(w), 0};
}

// The normalized record of an integer of magnitude 2^e, e uniform in [0, 31).
zelo_t log_uniform_integer(uint64_t r, bool negative) {
    auto n = std::clamp<uint64_t>(uint64_t(std::exp2(31 * (double(r >> 11) * 0x1p-53))), 1, INT32_MAX);
    int w = std::bit_width(n);
    auto m = int64_t(n << (31 - w));
    return {int32_t(negative ? -m : m), uint16_t(w), 0};
}

// The i-th pair of a log-uniform task: both magnitudes log-uniform in
// 2^-31 ... 2^31, of random signs; pow's bases positive, except one pair in 8,
// whose base is negative and whose exponent is an integer.
void log_uniform_pair(const Task &t, uint64_t i, zelo_t &a, zelo_t &b) {
    SplitMix64 g{mix(i ^ (uint64_t(t.fn) << 40) ^ (0x4cull << 48))};
    uint64_t ra = g.next(), rb = g.next(), rs = g.next();
    bool integral = kBinary[t.fn].positive_first && (rs >> 4 & 7) == 0;
    bool negative_a = kBinary[t.fn].positive_first ? integral : (rs & 1) != 0;
    a = log_uniform(ra, negative_a, (rs >> 1 & 1) != 0);
    b = integral ? log_uniform_integer(rb, (rs >> 3 & 1) != 0) : log_uniform(rb, (rs >> 3 & 1) != 0, (rs >> 2 & 1) != 0);
}

// ---------------------------------------------------------------- statistics

// Binade n of a value: 2^(n-1) <= x < 2^n or -2^n <= x < -2^(n-1); for n >= 0
// the least word length whose records hold x (so -2^n, mantissa -2^31 at word
// length n, lies in binade n), below 0 for the small values of word length 0.
// Slot kZeroSlot holds 0.
constexpr int kBinadeLo = -31, kBinadeHi = 32;
constexpr int kSlots = kBinadeHi - kBinadeLo + 2;
constexpr int kZeroSlot = kSlots - 1;

int binade_slot(zelo_t z) {
    if (z.mant == 0) return kZeroSlot;
    int n = int(z.iwl) - __builtin_clrsb(z.mant);
    return std::clamp(n, kBinadeLo, kBinadeHi) - kBinadeLo;
}

// The binade of a true value, clamped: the lowest slot holds every value
// within 2^-31 of 0, the highest every value beyond the format and every
// value that is not finite.
int truth_slot(double t) {
    if (t == 0) return kZeroSlot;
    if (!std::isfinite(t)) return kBinadeHi - kBinadeLo;
    int n = std::ilogb(t) + 1;                         // 2^(n-1) <= |t| < 2^n
    if (t < 0 && std::ldexp(1.0, n - 1) == -t) --n;     // -2^(n-1) lies in binade n - 1
    return std::clamp(n, kBinadeLo, kBinadeHi) - kBinadeLo;
}

// The CSV's binade: its number, or "zero" for the value 0 (binade 0 is [2^-1, 2^0)).
std::string binade_name(int slot) {
    if (slot == kZeroSlot) return "zero";
    return std::to_string(slot + kBinadeLo);
}

struct Stat {
    uint64_t count = 0, flagged = 0, wrong = 0;
    uint64_t silent = 0, underflow = 0, underflow_within = 0;
    double max_abs = -1, max_ulp = -1, max_scaled = -1, max_rel = -1;
    zelo_t at_abs{}, at_ulp{}, at_scaled{}, at_rel{}; // arguments (first operands) of the maxima
    zelo_t b_abs{}, b_ulp{}, b_scaled{}, b_rel{};     // second operands (pairs)
    zelo_t res_abs{};                                 // the result at the maximum absolute error
};

// 2^(i - 31) for every word length a result can have.
struct Pow2 {
    double v[64];
    Pow2() {
        for (int i = 0; i < 64; ++i) v[i] = std::ldexp(1.0, i - 31);
    }
};
const Pow2 kPow2;

double scale_of(uint16_t iwl) { return iwl < 64 ? kPow2.v[iwl] : std::ldexp(1.0, int(iwl) - 31); }
double value_of(zelo_t z) { return double(z.mant) * scale_of(z.iwl); }

// Counts one result. The reference is computed only for the results that are
// measured: those without an error bit, and those carrying UNDERFLOW (whether
// they were flagged for nothing).
template <class Ref> void record(Stat &s, LegacyUnderflow rule, zelo_t a, zelo_t b, zelo_t y, Ref ref_of) {
    ++s.count;
    if (y.err != 0) {
        ++s.flagged;
        if (!(y.err & ZELO_ERR_UNDERFLOW)) return;
        ++s.underflow;
        if (zelo_tools::judge(y, ref_of(), zelo_tools::legacy_underflow_answer(rule, a, b)).underflow_within)
            ++s.underflow_within;
        return;
    }
    double ref = ref_of();
    if (zelo_tools::judge(y, ref, false).silent) ++s.silent;
    double yv = value_of(y);
    double e = std::fabs(yv - ref);
    if (!(e <= 0.01 * std::fabs(ref))) ++s.wrong; // also a finite result for an infinite or NaN truth
    if (!std::isfinite(e)) return;
    if (e > s.max_abs) s.max_abs = e, s.at_abs = a, s.b_abs = b, s.res_abs = y;
    double u = e / scale_of(y.iwl);
    if (u > s.max_ulp) s.max_ulp = u, s.at_ulp = a, s.b_ulp = b;
    double sc = e / std::max(1.0, std::fabs(ref));
    if (sc > s.max_scaled) s.max_scaled = sc, s.at_scaled = a, s.b_scaled = b;
    double rel = ref != 0 ? e / std::fabs(ref) : (e == 0 ? 0 : INFINITY);
    if (rel > s.max_rel) s.max_rel = rel, s.at_rel = a, s.b_rel = b;
}

// Folds o into s; maxima keep the earlier argument on ties, so the result does
// not depend on the order threads finished in as long as shards merge in order.
void merge(Stat &s, const Stat &o) {
    s.count += o.count, s.flagged += o.flagged, s.wrong += o.wrong;
    s.silent += o.silent, s.underflow += o.underflow, s.underflow_within += o.underflow_within;
    if (o.max_abs > s.max_abs) s.max_abs = o.max_abs, s.at_abs = o.at_abs, s.b_abs = o.b_abs, s.res_abs = o.res_abs;
    if (o.max_ulp > s.max_ulp) s.max_ulp = o.max_ulp, s.at_ulp = o.at_ulp, s.b_ulp = o.b_ulp;
    if (o.max_scaled > s.max_scaled) s.max_scaled = o.max_scaled, s.at_scaled = o.at_scaled, s.b_scaled = o.b_scaled;
    if (o.max_rel > s.max_rel) s.max_rel = o.max_rel, s.at_rel = o.at_rel, s.b_rel = o.b_rel;
}

using Slots = std::vector<Stat>; // kSlots per shard, by binade (of the argument, or of the true value); 1 per grid pair

size_t slots_of(const Task &t) { return t.kind == Kind::Pairs ? 1 : kSlots; }

// ---------------------------------------------------------------- stopping

// The signal that asked the run to stop (SIGINT, SIGTERM, SIGHUP), or 0. The
// workers leave their shards unfinished and the run keeps its wall time.
std::atomic<int> g_stop{0};
static_assert(std::atomic<int>::is_always_lock_free);

void on_stop_signal(int sig) { g_stop.store(sig); }

// Catches the stopping signals while it lives, once each (a second one ends
// the process); a signal ignored when the run began (nohup) stays ignored.
class StopSignals {
public:
    StopSignals() {
        struct sigaction sa {};
        sa.sa_handler = on_stop_signal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESETHAND;
        for (size_t i = 0; i < kSignals.size(); ++i) {
            ::sigaction(kSignals[i], nullptr, &old_[i]);
            if (old_[i].sa_handler != SIG_IGN) ::sigaction(kSignals[i], &sa, nullptr);
        }
    }
    ~StopSignals() {
        for (size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &old_[i], nullptr);
    }
    StopSignals(const StopSignals &) = delete;
    StopSignals &operator=(const StopSignals &) = delete;

private:
    static constexpr std::array<int, 3> kSignals{SIGINT, SIGTERM, SIGHUP};
    std::array<struct sigaction, 3> old_{};
};

// ---------------------------------------------------------------- evaluating

// Evaluates records first, first + step, ... (n of them) of a task. With
// `stopped`, it gives up as soon as a stopping signal came and says so there.
Slots run_records(const Task &t, uint64_t first, uint64_t n, uint64_t step = 1, bool *stopped = nullptr) {
    Slots s(slots_of(t));
    LegacyUnderflow rule = t.legacy();
    auto stop = [&](uint64_t k) {
        if (!stopped || (k & 0xffff) != 0 || g_stop.load(std::memory_order_relaxed) == 0) return false;
        *stopped = true;
        return true;
    };
    if (t.kind == Kind::Pairs) {
        const Binary &fn = kBinary[t.fn];
        for (uint64_t k = 0, i = first; k < n && !stop(k); ++k, i += step) {
            uint64_t r = mix(i ^ (uint64_t(t.fn) << 40) ^ (uint64_t(t.wl) << 48) ^ (uint64_t(t.wl2) << 56));
            zelo_t a, b;
            int32_t ma = normalized_mantissa(r & 0x7fffffff);
            if (fn.positive_first) ma = int32_t((1u << 30) | uint32_t(r & 0x3fffffff));
            zelo_init_mask(&a, ma, uint16_t(t.wl));
            zelo_init_mask(&b, normalized_mantissa((r >> 32) & 0x7fffffff), uint16_t(t.wl2));
            record(s[0], rule, a, b, fn.f(a, b), [&] { return fn.ref(value_of(a), value_of(b)); });
        }
        return s;
    }
    if (t.kind == Kind::LogUniform) {
        const Binary &fn = kBinary[t.fn];
        for (uint64_t k = 0, i = first; k < n && !stop(k); ++k, i += step) {
            zelo_t a, b;
            log_uniform_pair(t, i, a, b);
            double truth = fn.ref(value_of(a), value_of(b));
            record(s[size_t(truth_slot(truth))], rule, a, b, fn.f(a, b), [&] { return truth; });
        }
        return s;
    }
    const Unary &fn = kUnary[t.fn];
    for (uint64_t k = 0, i = first; k < n && !stop(k); ++k, i += step) {
        zelo_t a = task_argument(t, i);
        record(s[size_t(binade_slot(a))], rule, a, zelo_0, fn.f(a), [&] { return fn.ref(value_of(a)); });
    }
    return s;
}

// ---------------------------------------------------------------- state files

// The state directory is the tool's own, but what lies in it is read without
// trust: a file there may be damaged, replaced by a FIFO or a device (which
// would block a read, or never end), or come from elsewhere. Every file is
// read only when it is a regular file no larger than its kind can be, and
// every figure in it is checked before it counts.
constexpr long kMaxThreads = 1024;
constexpr double kMaxRunSeconds = 366 * 86400.0; // no run, and no shard, takes a year

std::vector<std::string> split(const std::string &s, char c) {
    std::vector<std::string> out;
    std::string cur;
    std::istringstream in(s);
    while (std::getline(in, cur, c)) out.push_back(cur);
    return out;
}

std::vector<std::string> words(const std::string &line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Text from a state file fit for a message: control characters and bytes
// beyond ASCII as '?', at most `max` characters.
std::string printable(const std::string &s, size_t max = 120) {
    std::string o;
    for (char c : s.substr(0, max)) o += c >= 0x20 && c < 0x7f ? c : '?';
    return s.size() > max ? o + "..." : o;
}

// A whole word as an unsigned number (decimal or hexadecimal digits only).
bool parse_u64(const std::string &w, uint64_t &v, int base = 10) {
    if (w.empty() || w.size() > 20) return false;
    for (char c : w)
        if (!(base == 16 ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c))))
            return false;
    errno = 0;
    char *end = nullptr;
    unsigned long long n = std::strtoull(w.c_str(), &end, base);
    if (errno != 0 || *end != 0) return false;
    v = n;
    return true;
}

// A whole word as a number, infinities allowed, NaN not.
bool parse_double(const std::string &w, double &v) {
    if (w.empty()) return false;
    char *end = nullptr;
    v = std::strtod(w.c_str(), &end);
    return *end == 0 && !std::isnan(v);
}

std::string hex_record(zelo_t z) {
    char b[40];
    std::snprintf(b, sizeof b, "%08" PRIx32 ":%u", uint32_t(z.mant), unsigned(z.iwl));
    return b;
}

// "6eaeabe7:0": eight hexadecimal digits of the mantissa and the word length.
bool parse_record(const std::string &s, zelo_t &z) {
    size_t colon = s.find(':');
    uint64_t m = 0, w = 0;
    if (colon != 8 || !parse_u64(s.substr(0, 8), m, 16) || !parse_u64(s.substr(9), w) || w > 0xffff) return false;
    z = {int32_t(uint32_t(m)), uint16_t(w), 0};
    return true;
}

// A shard's file name: its task and its place in it, "sin-swept-05-003".
std::string shard_name(const Plan &p, int id) {
    const Plan::Shard &sh = p.shards[size_t(id)];
    const Task &t = p.tasks[size_t(sh.task)];
    char b[96];
    switch (t.kind) {
    case Kind::Swept:
    case Kind::Sampled:
    case Kind::Integers:
        std::snprintf(b, sizeof b, "%s-%s-%02d-%03d", t.name(),
                      t.kind == Kind::Swept ? "swept" : t.kind == Kind::Sampled ? "sampled" : "integers", t.wl, sh.index);
        break;
    case Kind::Pairs: std::snprintf(b, sizeof b, "%s-pairs-%02d-%02d-%03d", t.name(), t.wl, t.wl2, sh.index); break;
    case Kind::LogUniform: std::snprintf(b, sizeof b, "%s-loguniform-%03d", t.name(), sh.index); break;
    }
    return b;
}

// What a shard took: seconds on one thread, in a run of `threads` threads.
struct ShardTime {
    double seconds = 0;
    long threads = 1;
};

std::string shard_header(const Plan &p, int id) {
    const Plan::Shard &sh = p.shards[size_t(id)];
    char b[160];
    std::snprintf(b, sizeof b, "shard %s key %016" PRIx64 " first %" PRIu64 " count %" PRIu64, shard_name(p, id).c_str(),
                  p.tasks[size_t(sh.task)].key, sh.first, sh.count);
    return b;
}

// The closing line's check of a shard's text: a figure damaged in place, which
// no count or range could tell, does not reach the tables.
uint64_t text_hash(std::string_view text) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ull;
    return h;
}

std::string shard_text(const Plan &p, int id, const Slots &s, ShardTime time) {
    char b[64];
    std::snprintf(b, sizeof b, " seconds %.3f threads %ld\n", time.seconds, time.threads);
    std::string o = shard_header(p, id) + b;
    for (size_t k = 0; k < s.size(); ++k) {
        const Stat &x = s[k];
        if (x.count == 0) continue;
        o += std::to_string(k);
        for (uint64_t n : {x.count, x.flagged, x.wrong, x.silent, x.underflow, x.underflow_within}) o += ' ' + std::to_string(n);
        for (double v : {x.max_abs, x.max_ulp, x.max_scaled, x.max_rel}) {
            std::snprintf(b, sizeof b, " %a", v);
            o += b;
        }
        for (zelo_t z : {x.at_abs, x.b_abs, x.res_abs, x.at_ulp, x.b_ulp, x.at_scaled, x.b_scaled, x.at_rel, x.b_rel})
            o += ' ' + hex_record(z);
        o += '\n';
    }
    char sum[40];
    std::snprintf(sum, sizeof sum, "end %016" PRIx64 "\n", text_hash(o));
    return o + sum;
}

// The longest file a shard can have: its header, its time, a line per slot of
// 20 words, none longer than 24 characters, and its closing line.
size_t shard_size_limit(const Plan &p, int id) {
    return shard_header(p, id).size() + 64 + slots_of(p.tasks[size_t(p.shards[size_t(id)].task)]) * 20 * 25 + 24;
}

// Reads a shard's text; false, with the reason in `why`, when it is damaged
// or made for another task (then the shard runs again). Its counts must add up
// to the shard's records and hold together as a run counts them.
bool parse_shard(const std::string &text, const Plan &p, int id, Slots &s, ShardTime &time, std::string &why) {
    const Plan::Shard &sh = p.shards[size_t(id)];
    auto bad = [&](const std::string &reason) {
        why = reason;
        return false;
    };
    std::string header = shard_header(p, id) + " seconds ";
    if (text.compare(0, header.size(), header) != 0) return bad("its first line is not that of this shard");
    // "end HASH\n" closes the file ("end\n" in files of earlier versions, without the check).
    size_t body = text.rfind("\nend");
    if (body == std::string::npos || body < header.size()) return bad("it does not end with its closing line");
    ++body;
    std::string close = text.substr(body);
    uint64_t sum = 0;
    if (close != "end\n" && (close.size() != 21 || close.compare(0, 4, "end ") != 0 || close[20] != '\n' ||
                             !parse_u64(close.substr(4, 16), sum, 16)))
        return bad("it does not end with its closing line");
    if (close != "end\n" && sum != text_hash(std::string_view(text).substr(0, body)))
        return bad("its text does not match its closing line's check");
    std::vector<std::string> lines = split(text.substr(header.size(), body - 1 - header.size()), '\n');
    std::vector<std::string> w = lines.empty() ? std::vector<std::string>{} : words(lines[0]);
    uint64_t threads = 0;
    if (w.size() != 3 || !parse_double(w[0], time.seconds) || w[1] != "threads" || !parse_u64(w[2], threads))
        return bad("its first line is damaged");
    if (!(time.seconds >= 0 && time.seconds <= kMaxRunSeconds))
        return bad("its time, " + printable(w[0], 30) + " s, is none that a shard takes");
    if (threads < 1 || threads > uint64_t(kMaxThreads))
        return bad("its run's threads, " + printable(w[2], 30) + ", are not 1 ... 1024");
    time.threads = long(threads);
    size_t slots = slots_of(p.tasks[size_t(sh.task)]);
    s.assign(slots, Stat{});
    uint64_t total = 0;
    for (size_t l = 1; l < lines.size(); ++l) {
        std::string line_no = "line " + std::to_string(l + 1);
        w = words(lines[l]);
        uint64_t k = 0, n[6];
        double v[4];
        zelo_t r[9];
        bool ok = w.size() == 20 && parse_u64(w[0], k) && k < slots && s[k].count == 0;
        for (int i = 0; ok && i < 6; ++i) ok = parse_u64(w[size_t(1 + i)], n[i]);
        for (int i = 0; ok && i < 4; ++i) ok = parse_double(w[size_t(7 + i)], v[i]) && (v[i] == -1 || v[i] >= 0);
        for (int i = 0; ok && i < 9; ++i) ok = parse_record(w[size_t(11 + i)], r[i]);
        if (!ok) return bad(line_no + " is damaged");
        // count, flagged, wrong and silent (both without an error bit), underflow (an error bit), within it
        if (n[0] == 0 || n[0] > sh.count || n[1] > n[0] || n[2] > n[0] - n[1] || n[3] > n[0] - n[1] || n[4] > n[1] ||
            n[5] > n[4])
            return bad(line_no + "'s counts do not hold together");
        total += n[0];
        Stat &x = s[k];
        x.count = n[0], x.flagged = n[1], x.wrong = n[2], x.silent = n[3], x.underflow = n[4], x.underflow_within = n[5];
        x.max_abs = v[0], x.max_ulp = v[1], x.max_scaled = v[2], x.max_rel = v[3];
        zelo_t *dst[9] = {&x.at_abs,    &x.b_abs,    &x.res_abs, &x.at_ulp, &x.b_ulp,
                          &x.at_scaled, &x.b_scaled, &x.at_rel,  &x.b_rel};
        for (int i = 0; i < 9; ++i) *dst[i] = r[i];
    }
    if (total != sh.count)
        return bad("its counts add up to " + std::to_string(total) + " records, not the shard's " +
                   std::to_string(sh.count));
    return true;
}

// What a file is, for a message.
std::string file_kind(mode_t m) {
    if (S_ISREG(m)) return "a regular file";
    if (S_ISDIR(m)) return "a directory";
    if (S_ISLNK(m)) return "a symbolic link";
    if (S_ISFIFO(m)) return "a FIFO";
    if (S_ISCHR(m)) return "a character device";
    if (S_ISBLK(m)) return "a block device";
    if (S_ISSOCK(m)) return "a socket";
    return "not a file";
}

enum class Read { Ok, Missing, Refused };

// Reads a state file of at most `limit` bytes: Missing when there is none,
// Refused (the reason in `why`) when it is anything but a regular file (a
// symbolic link is not followed) or larger. It is opened without blocking and
// read no further than the limit, so neither a FIFO nor a device nor a huge
// file holds the run up.
Read read_state_file(const fs::path &p, size_t limit, std::string &out, std::string &why) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) {
        if (errno == ENOENT) return Read::Missing;
        why = std::strerror(errno);
        return Read::Refused;
    }
    if (!S_ISREG(st.st_mode)) {
        why = file_kind(st.st_mode);
        std::error_code ec;
        if (S_ISLNK(st.st_mode)) {
            fs::path to = fs::read_symlink(p, ec);
            if (!ec) why += " to " + printable(to.string());
        }
        why += ", not a regular file";
        return Read::Refused;
    }
    if (uint64_t(st.st_size) > limit) {
        why = std::to_string(st.st_size) + " bytes, more than such a file can be (" + std::to_string(limit) + " at most)";
        return Read::Refused;
    }
    int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return Read::Missing;
        why = std::strerror(errno);
        return Read::Refused;
    }
    struct stat now {};
    if (::fstat(fd, &now) != 0 || !S_ISREG(now.st_mode) || now.st_ino != st.st_ino || now.st_dev != st.st_dev) {
        ::close(fd);
        why = "replaced while being opened";
        return Read::Refused;
    }
    out.assign(limit + 1, '\0');
    size_t got = 0;
    while (got < out.size()) {
        ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::strerror(errno);
            ::close(fd);
            return Read::Refused;
        }
        if (n == 0) break;
        got += size_t(n);
    }
    ::close(fd);
    if (got > limit) {
        why = "grown beyond what such a file can be (" + std::to_string(limit) + " bytes at most) while being read";
        return Read::Refused;
    }
    out.resize(got);
    return Read::Ok;
}

// Writes a file whole or not at all: into a new file beside it named after
// this process ("NAME.tmp.PID"), which then replaces it. A link or a FIFO in
// its place is replaced, never written through.
bool write_file(const fs::path &p, const std::string &text) {
    fs::path tmp = p;
    tmp += ".tmp." + std::to_string(::getpid());
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(tmp.c_str(), flags, 0666);
    if (fd < 0 && errno == EEXIST) { // left by a killed process of the same number
        ::unlink(tmp.c_str());
        fd = ::open(tmp.c_str(), flags, 0666);
    }
    if (fd < 0) return false;
    bool ok = true;
    for (size_t done = 0; ok && done < text.size();) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += size_t(n);
    }
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(tmp.c_str(), p.c_str()) == 0;
    if (!ok) {
        int e = errno;
        ::unlink(tmp.c_str());
        errno = e;
    }
    return ok;
}

// What the state directory was made for: full or reduced sets, and the results
// of the library on a fixed set of records, so that shards of another build of
// the library (or of the other size) are refused instead of mixed in. Plans
// that differ in their functions or exhaustive word lengths share a directory:
// their shards are named after their tasks.
std::string fingerprint(const Plan &p) {
    uint64_t h = 0xcbf29ce484222325ull;
    auto add = [&](uint64_t v) { h = (h ^ v) * 0x100000001b3ull; };
    SplitMix64 g{2026};
    for (const Unary &u : kUnary)
        for (int i = 0; i < 4096; ++i) {
            zelo_t a;
            zelo_init_mask(&a, int32_t(uint32_t(g.next())), uint16_t(g.next() % 32));
            zelo_t y = u.f(a);
            add(uint32_t(y.mant)), add(y.iwl), add(y.err);
        }
    for (const Binary &b : kBinary)
        for (int i = 0; i < 4096; ++i) {
            zelo_t a, c;
            zelo_init_mask(&a, int32_t(uint32_t(g.next())), uint16_t(g.next() % 32));
            zelo_init_mask(&c, int32_t(uint32_t(g.next())), uint16_t(g.next() % 32));
            zelo_t y = b.f(a, c);
            add(uint32_t(y.mant)), add(y.iwl), add(y.err);
        }
    char b[160];
    std::snprintf(b, sizeof b, "zelo-sweep 2 %s library %016" PRIx64 "\n", p.options.reduced ? "reduced" : "full", h);
    return b;
}

// A key of the plan's tasks, under which the manifest keeps its runs.
uint64_t plan_key(const Plan &p) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (const Task &t : p.tasks) h = (h ^ t.key) * 0x100000001b3ull;
    return h;
}

// The manifest: the fingerprint, then a line per run of a plan in the
// directory (or per several runs, folded together) with the wall time it took
// and the records of the shards it finished, so that the wall time of a plan
// counts interrupted runs too.
struct RunRecord {
    uint64_t runs = 1, plan = 0, records = 0;
    double elapsed = 0; // seconds of wall time
    long lo = 1, hi = 1; // threads, the least and the most of these runs
};

struct Manifest {
    std::string fingerprint; // its first line
    std::vector<RunRecord> runs;
};

constexpr size_t kMaxRunLines = 256; // beyond it each plan's runs fold into one line
constexpr size_t kManifestLimit = 64 * 1024;
constexpr uint64_t kMaxRuns = 1000000000;

std::string run_text(const RunRecord &r) {
    char b[192];
    std::snprintf(b, sizeof b, "runs %" PRIu64 " plan %016" PRIx64 " elapsed %.3f threads %ld %ld records %" PRIu64 "\n",
                  r.runs, r.plan, r.elapsed, r.lo, r.hi, r.records);
    return b;
}

// A run's line; false, with the reason, when it is none that a run writes.
bool parse_run(const std::string &line, RunRecord &r, std::string &why) {
    std::vector<std::string> w = words(line);
    uint64_t lo = 0, hi = 0;
    if (w.size() != 11 || w[0] != "runs" || !parse_u64(w[1], r.runs) || w[2] != "plan" || w[3].size() != 16 ||
        !parse_u64(w[3], r.plan, 16) || w[4] != "elapsed" || !parse_double(w[5], r.elapsed) || w[6] != "threads" ||
        !parse_u64(w[7], lo) || !parse_u64(w[8], hi) || w[9] != "records" || !parse_u64(w[10], r.records)) {
        why = "not the line of a run: " + printable(line, 60);
        return false;
    }
    if (r.runs < 1 || r.runs > kMaxRuns) {
        why = "a count of " + w[1] + " runs";
        return false;
    }
    if (!(r.elapsed >= 0 && r.elapsed <= double(r.runs) * kMaxRunSeconds)) {
        why = "elapsed " + printable(w[5], 30) + " s is no wall time of " + (r.runs == 1 ? "a run" : w[1] + " runs");
        return false;
    }
    if (lo < 1 || lo > hi || hi > uint64_t(kMaxThreads)) {
        why = "threads " + w[7] + (lo == hi ? "" : " to " + w[8]) + " is not 1 ... 1024";
        return false;
    }
    r.lo = long(lo), r.hi = long(hi);
    return true;
}

// Reads the manifest (see read_state_file); its run lines that do not hold
// are reported and left out, and so dropped when it is written again.
Read read_manifest(const fs::path &path, Manifest &m, std::string &why) {
    std::string text;
    Read r = read_state_file(path, kManifestLimit, text, why);
    if (r != Read::Ok) return r;
    std::vector<std::string> lines = split(text, '\n');
    m.fingerprint = lines.empty() ? std::string() : lines[0] + "\n";
    m.runs.clear();
    int reported = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        RunRecord run;
        std::string bad;
        if (lines[i].empty()) continue;
        if (parse_run(lines[i], run, bad)) m.runs.push_back(run);
        else if (++reported <= 5)
            std::fprintf(stderr, "zelo-sweep: %s, line %zu: ignored, %s\n", path.string().c_str(), i + 1, bad.c_str());
    }
    if (reported > 5) std::fprintf(stderr, "zelo-sweep: %s: %d more lines ignored\n", path.string().c_str(), reported - 5);
    return Read::Ok;
}

bool write_manifest(const fs::path &path, const Manifest &m) {
    std::string text = m.fingerprint;
    for (const RunRecord &r : m.runs) text += run_text(r);
    return write_file(path, text);
}

// Adds a run; past kMaxRunLines lines each plan's runs fold into one (where
// its first run was), and the oldest plans go.
void add_run(Manifest &m, const RunRecord &run) {
    m.runs.push_back(run);
    if (m.runs.size() <= kMaxRunLines) return;
    std::vector<RunRecord> folded;
    for (const RunRecord &r : m.runs) {
        auto same = std::find_if(folded.begin(), folded.end(), [&](const RunRecord &f) { return f.plan == r.plan; });
        if (same == folded.end()) {
            folded.push_back(r);
            continue;
        }
        same->runs = std::min(same->runs + r.runs, kMaxRuns), same->elapsed += r.elapsed, same->records += r.records;
        same->lo = std::min(same->lo, r.lo), same->hi = std::max(same->hi, r.hi);
    }
    if (folded.size() > kMaxRunLines) folded.erase(folded.begin(), folded.end() - long(kMaxRunLines));
    m.runs = folded;
}

// The runs of one plan together.
RunRecord runs_of(const Manifest &m, uint64_t plan) {
    RunRecord sum;
    sum.runs = 0, sum.plan = plan, sum.lo = 0, sum.hi = 0;
    for (const RunRecord &r : m.runs) {
        if (r.plan != plan) continue;
        sum.runs += r.runs, sum.elapsed += r.elapsed, sum.records += r.records;
        sum.lo = sum.lo ? std::min(sum.lo, r.lo) : r.lo, sum.hi = std::max(sum.hi, r.hi);
    }
    return sum;
}

std::string threads_text(long lo, long hi) {
    return std::to_string(lo) + (hi != lo ? " to " + std::to_string(hi) : "") + (hi == 1 ? " thread" : " threads");
}

// ---------------------------------------------------------------- the lock

enum class Lock { Ours, Busy, Failed };

// Takes DIR/lock (flock, exclusive) for as long as the process lives: two runs
// in one directory would run the same shards and replace each other's files.
// Busy: another process holds it; `info` is then its pid as its lock file
// says it, or empty. Failed: the lock file is unusable (`info` says why).
Lock lock_state(const fs::path &dir, std::string &info) {
    fs::path path = dir / "lock";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        info = errno == ELOOP ? "a symbolic link, not a regular file" : std::strerror(errno);
        return Lock::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        info = file_kind(st.st_mode) + ", not a regular file";
        ::close(fd);
        return Lock::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int e = errno;
        info.clear();
        if (e != EWOULDBLOCK) {
            info = std::strerror(e);
            ::close(fd);
            return Lock::Failed;
        }
        char b[24] = {};
        ssize_t n = ::pread(fd, b, sizeof b - 1, 0);
        size_t digits = 0;
        while (n > 0 && digits < size_t(n) && std::isdigit(static_cast<unsigned char>(b[digits]))) ++digits;
        if (digits > 0 && digits <= 10 && b[digits] == '\n') info.assign(b, digits);
        ::close(fd);
        return Lock::Busy;
    }
    // The pid only serves the message of another run; the lock holds without it.
    std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != ssize_t(pid.size()))
        std::fprintf(stderr, "zelo-sweep: cannot write the pid into %s\n", path.string().c_str());
    return Lock::Ours; // fd stays open: the lock lasts until the process ends
}

// Removes what a killed run left half written ("NAME.tmp" or "NAME.tmp.PID")
// in the shards and beside the manifest; only the lock's holder writes there.
void remove_stale_temporaries(const fs::path &dir) {
    auto stale = [](const std::string &n) {
        size_t at = n.rfind(".tmp");
        if (at == std::string::npos) return false;
        std::string tail = n.substr(at + 4);
        return tail.empty() || (tail.size() > 1 && tail[0] == '.' &&
                                std::all_of(tail.begin() + 1, tail.end(), [](char c) { return c >= '0' && c <= '9'; }));
    };
    std::error_code ec, rm;
    for (fs::directory_iterator it(dir / "shards", ec), end; !ec && it != end; it.increment(ec))
        if (stale(it->path().filename().string()) && it->symlink_status(rm).type() == fs::file_type::regular)
            fs::remove(it->path(), rm);
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string n = it->path().filename().string();
        if (n.rfind("manifest.tmp", 0) == 0 && stale(n) && it->symlink_status(rm).type() == fs::file_type::regular)
            fs::remove(it->path(), rm);
    }
}

// ---------------------------------------------------------------- running

class Progress {
public:
    Progress(uint64_t total, uint64_t already) : total_(total), already_(already), tty_(isatty(2)) {}
    void show(uint64_t done, bool final = false) {
        if (!tty_) return;
        double el = seconds();
        double frac = total_ ? double(already_ + done) / double(total_) : 1;
        double rate = el > 0 ? double(done) / el : 0;
        double left = rate > 0 ? double(total_ - already_ - done) / rate : 0;
        int bar = int(frac * 40);
        std::fprintf(stderr, "\r[%s%s] %5.1f%%  %6.1f M/s  elapsed %s  ETA %s ", std::string(size_t(bar), '#').c_str(),
                     std::string(size_t(40 - bar), '.').c_str(), 100 * frac, rate / 1e6, clock(el).c_str(),
                     done ? clock(left).c_str() : "--:--");
        if (final) std::fputc('\n', stderr);
        std::fflush(stderr);
    }
    double seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }
    static std::string clock(double s) {
        char b[32];
        long t = long(s + 0.5);
        std::snprintf(b, sizeof b, "%ld:%02ld:%02ld", t / 3600, t / 60 % 60, t % 60);
        return b;
    }

private:
    uint64_t total_, already_;
    bool tty_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

fs::path shard_path(const fs::path &dir, const Plan &p, int id) { return dir / "shards" / shard_name(p, id); }

// Reads a shard's file: Missing, Refused (why) or Ok with its slots and time.
Read read_shard(const fs::path &dir, const Plan &p, int id, Slots &s, ShardTime &time, std::string &why) {
    std::string text;
    Read r = read_state_file(shard_path(dir, p, id), shard_size_limit(p, id), text, why);
    if (r == Read::Ok && !parse_shard(text, p, id, s, time, why)) r = Read::Refused;
    return r;
}

// Which shards of the plan have a valid file already; those whose file is
// refused are named (the first few), and run again.
std::vector<bool> shards_done(const Plan &p, const fs::path &dir) {
    std::vector<bool> done(p.shards.size());
    int refused = 0;
    for (int id = 0; id < int(p.shards.size()); ++id) {
        Slots s;
        ShardTime time;
        std::string why;
        Read r = read_shard(dir, p, id, s, time, why);
        done[size_t(id)] = r == Read::Ok;
        if (r == Read::Refused && ++refused <= 10)
            std::fprintf(stderr, "zelo-sweep: ignoring %s: %s; the shard runs again\n",
                         shard_path(dir, p, id).string().c_str(), why.c_str());
    }
    if (refused > 10) std::fprintf(stderr, "zelo-sweep: ignoring %d more shards' files\n", refused - 10);
    return done;
}

struct RunOutcome {
    size_t shards = 0;  // the shards it set out to run
    uint64_t ran = 0;   // records of the shards it finished
    double seconds = 0; // wall time
    int signal = 0;     // the stopping signal that interrupted it, or 0
    bool failed = false; // a shard's file could not be written
};

// Runs every shard that has no state file yet, at most max_shards of them,
// until a stopping signal comes (a shard then unfinished is dropped).
RunOutcome run(const Plan &p, const fs::path &dir, const std::vector<bool> &done_before, int threads,
               long max_shards) {
    std::vector<int> todo;
    uint64_t already = 0;
    for (int id = 0; id < int(p.shards.size()); ++id) {
        if (done_before[size_t(id)]) already += p.shards[size_t(id)].count;
        else todo.push_back(id);
    }
    if (max_shards >= 0 && long(todo.size()) > max_shards) todo.resize(size_t(max_shards));
    RunOutcome out;
    out.shards = todo.size();
    uint64_t work = 0;
    for (int id : todo) work += p.shards[size_t(id)].count;
    StopSignals catching;
    Progress progress(already + work, already);
    std::atomic<size_t> next{0};
    std::atomic<uint64_t> done{0};
    std::atomic<bool> failed{false};
    std::string failure; // the first file that could not be written, and why
    std::mutex failure_mutex, wake_mutex;
    std::condition_variable wake; // a shard is done
    auto worker = [&] {
        for (size_t k; (k = next.fetch_add(1)) < todo.size() && !failed && !g_stop;) {
            int id = todo[k];
            const Plan::Shard &sh = p.shards[size_t(id)];
            auto start = std::chrono::steady_clock::now();
            bool stopped = false;
            Slots s = run_records(p.tasks[size_t(sh.task)], sh.first, sh.count, 1, &stopped);
            if (stopped) break;
            ShardTime time{std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), threads};
            fs::path path = shard_path(dir, p, id);
            if (!write_file(path, shard_text(p, id, s, time))) {
                std::string why = path.string() + ": " + std::strerror(errno);
                std::lock_guard<std::mutex> hold(failure_mutex);
                if (!failed.exchange(true)) failure = why;
                break;
            }
            done += sh.count;
            std::lock_guard<std::mutex> hold(wake_mutex);
            wake.notify_one();
        }
    };
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i) pool.emplace_back(worker);
    // The progress line, and a look for a stopping signal, ten times a second.
    for (std::unique_lock<std::mutex> hold(wake_mutex); done < work && !failed && !g_stop;) {
        progress.show(done);
        wake.wait_for(hold, std::chrono::milliseconds(100), [&] { return done >= work || failed; });
    }
    for (auto &t : pool) t.join();
    progress.show(done, true);
    out.seconds = progress.seconds();
    out.ran = done;
    out.signal = g_stop;
    out.failed = failed;
    if (failed) std::fprintf(stderr, "zelo-sweep: cannot write %s\n", failure.c_str());
    return out;
}

// ---------------------------------------------------------------- the plan's size

// Word lengths as ranges: "0–4, 7, 9–31", or "none".
std::string ranges_text(const std::vector<int> &w, const char *dash = "–") {
    std::string o;
    for (size_t i = 0; i < w.size();) {
        size_t j = i;
        while (j + 1 < w.size() && w[j + 1] == w[j] + 1) ++j;
        o += (o.empty() ? "" : ", ") + std::to_string(w[i]) + (j > i ? dash + std::to_string(w[j]) : "");
        i = j + 1;
    }
    return o.empty() ? "none" : o;
}

// The word lengths at which a function's tasks are of a kind (complete or not).
std::vector<int> word_lengths_of(const Plan &p, int f, const char *label) {
    std::vector<int> w;
    for (const Task &t : p.tasks)
        if (t.one_argument() && t.fn == f && std::strcmp(kind_label(t), label) == 0) w.push_back(t.wl);
    return w;
}

std::string count_text(double n) {
    char b[32];
    std::snprintf(b, sizeof b, n < 1e6 ? "%.0f" : "%.3g", n);
    return b;
}

std::string duration_text(double s) {
    char b[48];
    if (s < 120) std::snprintf(b, sizeof b, "%.0f s", s);
    else if (s < 7200) std::snprintf(b, sizeof b, "%.1f min", s / 60);
    else std::snprintf(b, sizeof b, "%.1f h", s / 3600);
    return b;
}

// Seconds per record of a task, from a few thousand of its records spread over
// it, on one thread.
double seconds_per_record(const Task &t) {
    uint64_t n = std::min<uint64_t>(t.count(), 4096);
    auto start = std::chrono::steady_clock::now();
    run_records(t, 0, n, t.count() / n);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(n);
}

// Prints the plan's size, what is left of it and the time that will take on
// `threads` threads (measured on one thread, so an estimate); per function
// with `detail`.
void print_plan(const Plan &p, const std::vector<bool> &done, long threads, bool detail) {
    std::vector<double> records(kNumFunctions), left(kNumFunctions), secs(kNumFunctions);
    std::vector<uint64_t> task_left(p.tasks.size());
    for (size_t id = 0; id < p.shards.size(); ++id)
        if (!done[id]) task_left[size_t(p.shards[id].task)] += p.shards[id].count;
    double all_left = 0;
    for (uint64_t n : task_left) all_left += double(n);
    bool estimate = all_left >= double(1ull << 24); // smaller runs take seconds
    for (size_t t = 0; t < p.tasks.size(); ++t) {
        const Task &task = p.tasks[t];
        records[size_t(task.function())] += double(task.count());
        left[size_t(task.function())] += double(task_left[t]);
        if (estimate && task_left[t]) secs[size_t(task.function())] += double(task_left[t]) * seconds_per_record(task);
    }
    double all = 0, all_secs = 0;
    for (int f = 0; f < kNumFunctions; ++f) all += records[size_t(f)], all_secs += secs[size_t(f)];
    auto time = [&](double s) {
        return all_left == 0 ? std::string("nothing to run") : estimate ? "about " + duration_text(s / double(threads))
                                                                        : std::string("seconds");
    };
    if (detail)
        for (int f = 0; f < kNumFunctions; ++f) {
            if (!p.has(f)) continue;
            std::string what;
            if (f < kNumUnary) {
                for (const char *label : {"exhaustive", "reduced", "sampled"}) {
                    std::vector<int> w = word_lengths_of(p, f, label);
                    if (!w.empty()) what += std::string(what.empty() ? "" : ", ") + label + " " + ranges_text(w, "-");
                }
                std::vector<int> ints;
                for (const Task &t : p.tasks)
                    if (t.kind == Kind::Integers) ints.push_back(t.wl);
                if (f == kExp && !ints.empty()) what += ", integers " + ranges_text(ints, "-");
            } else {
                what = "pairs at 10 x 10 word lengths, log-uniform pairs";
            }
            std::fprintf(stderr, "  %-6s %s: %s records, %s left, %s\n", function_name(f), what.c_str(),
                         count_text(records[size_t(f)]).c_str(), count_text(left[size_t(f)]).c_str(),
                         time(secs[size_t(f)]).c_str());
        }
    std::fprintf(stderr, "zelo-sweep: plan of %s records in %zu shards, %s left: %s on %s\n", count_text(all).c_str(),
                 p.shards.size(), count_text(all_left).c_str(), time(all_secs).c_str(),
                 threads_text(threads, threads).c_str());
}

// ---------------------------------------------------------------- reports

struct TaskResult {
    Slots slots; // per binade, or one for grid pairs
    Stat all;    // the whole task
};

bool collect(const Plan &p, const fs::path &dir, std::vector<TaskResult> &out) {
    out.assign(p.tasks.size(), TaskResult{});
    for (size_t t = 0; t < p.tasks.size(); ++t) out[t].slots.assign(slots_of(p.tasks[t]), Stat{});
    for (int id = 0; id < int(p.shards.size()); ++id) {
        Slots s;
        ShardTime time;
        std::string why;
        if (read_shard(dir, p, id, s, time, why) != Read::Ok) return false;
        TaskResult &r = out[size_t(p.shards[size_t(id)].task)];
        for (size_t k = 0; k < s.size(); ++k) merge(r.slots[k], s[k]);
    }
    for (auto &r : out)
        for (const Stat &s : r.slots) merge(r.all, s);
    return true;
}

std::string g(double v, int digits = 3) {
    if (v < 0) return "–";
    char b[48];
    std::snprintf(b, sizeof b, "%.*g", digits, v);
    return b;
}

// A measured maximum for a table: of every record, rounded up (an upper bound
// at the precision shown); of a sample, a lower bound, marked "≥" and rounded
// down.
std::string fig(double v, bool sampled) {
    if (v < 0) return "–";
    return sampled ? "≥" + bound_text(v, 3, false) : bound_text(v, 3, true);
}

// n of `of` as a percentage: "0" and "100 %" only when exact.
std::string share(uint64_t n, uint64_t of) {
    if (n == 0) return "0";
    if (n == of) return "100 %";
    char b[48];
    double pc = 100.0 * double(n) / double(of);
    if (pc >= 99.95) return ">99.9 %";
    if (pc >= 0.1) std::snprintf(b, sizeof b, "%.3g %%", pc);
    else std::snprintf(b, sizeof b, "%.2g %%", pc);
    return b;
}

std::string value_text(zelo_t z) {
    char b[48];
    std::snprintf(b, sizeof b, "%.10g", value_of(z));
    return b;
}

std::string rec_text(zelo_t z) {
    char b[40];
    std::snprintf(b, sizeof b, "{0x%08" PRIx32 ", %u}", uint32_t(z.mant), unsigned(z.iwl));
    return b;
}

// A binade written out: "[2^-2, 2^-1) or [−2^-1, −2^-2)" (in ASCII for the
// CSV); of true values the clamped ends say what they hold.
std::string binade_range(int slot, bool ascii = false, bool truth = false) {
    if (slot == kZeroSlot) return "0";
    int n = slot + kBinadeLo;
    std::string m = ascii ? "-" : "−";
    auto p2 = [](int e) { return "2^" + std::to_string(e); };
    if (truth && n == kBinadeLo) return "(0, " + p2(-31) + ") or [" + m + p2(-31) + ", 0)";
    if (truth && n == kBinadeHi)
        return std::string(ascii ? "x >= " : "x ≥ ") + "2^31 or x < " + m + "2^31 (beyond the format), or not finite";
    return "[" + p2(n - 1) + ", " + p2(n) + ") or [" + m + p2(n) + ", " + m + p2(n - 1) + ")";
}

// A function is good in a binade while its error stays within 2^-12 of
// max(1, |true value|). (The share off by more than 1 % is no test of it: near
// a zero of the function any error is a large share of the true value.)
constexpr double kGood = 1.0 / 4096;

bool good(const Stat &s) { return s.max_scaled <= kGood; }

std::string csv_text(const Plan &p, const std::vector<TaskResult> &res) {
    std::string o = "function,kind,iwl,iwl_b,binade,binade_of,binade_range,records,flagged,wrong_unflagged,silent,"
                    "underflow,underflow_within_0_1pct,"
                    "max_abs_error,max_abs_at,max_abs_at_b,max_abs_result,max_ulp_error,max_ulp_at,max_ulp_at_b,"
                    "max_scaled_error,max_scaled_at,max_scaled_at_b,max_rel_error,max_rel_at,max_rel_at_b\n";
    auto rec = [&](zelo_t z, bool have) { return have ? rec_text(z) : std::string(); };
    for (size_t t = 0; t < p.tasks.size(); ++t) {
        const Task &task = p.tasks[t];
        bool pair = task.pair(), grid = task.kind == Kind::Pairs, sampled = !task.complete();
        // Maxima of every record rounded up, of a sample (the kind says which) down.
        auto num = [&](double v) { return v < 0 ? std::string() : bound_text(v, 6, !sampled); };
        for (size_t k = 0; k < res[t].slots.size(); ++k) {
            const Stat &s = res[t].slots[k];
            if (s.count == 0) continue;
            bool m = s.max_abs >= 0;
            bool log_uniform = task.kind == Kind::LogUniform;
            o += std::string(task.name()) + ',' + kind_label(task) + ',' + (log_uniform ? "" : std::to_string(task.wl)) +
                 ',' + (grid ? std::to_string(task.wl2) : "") + ',' + (grid ? "" : binade_name(int(k))) + ',' +
                 (grid ? "" : log_uniform ? "true value" : "argument") + ",\"" +
                 (grid ? "" : binade_range(int(k), true, log_uniform)) + "\"," + std::to_string(s.count) + ',' +
                 std::to_string(s.flagged) + ',' + std::to_string(s.wrong) + ',' + std::to_string(s.silent) + ',' +
                 std::to_string(s.underflow) + ',' + std::to_string(s.underflow_within) + ',' + num(s.max_abs) +
                 ",\"" + rec(s.at_abs, m) + "\",\"" + rec(s.b_abs, m && pair) + "\",\"" + rec(s.res_abs, m) + "\"," +
                 num(s.max_ulp) + ",\"" + rec(s.at_ulp, m) + "\",\"" + rec(s.b_ulp, m && pair) + "\"," +
                 num(s.max_scaled) + ",\"" + rec(s.at_scaled, m) + "\",\"" + rec(s.b_scaled, m && pair) + "\"," +
                 num(s.max_rel) + ",\"" + rec(s.at_rel, m) + "\",\"" + rec(s.b_rel, m && pair) + "\"\n";
        }
    }
    return o;
}

// The first binade, from the smallest arguments up, where the function stops
// being good after having been good, over all word lengths together.
std::string stops_being_good(const Plan &p, const std::vector<TaskResult> &res, int fn) {
    Slots by(kSlots);
    for (size_t t = 0; t < p.tasks.size(); ++t)
        if (p.tasks[t].fn == fn && p.tasks[t].one_argument())
            for (size_t k = 0; k + 1 < size_t(kSlots); ++k) merge(by[k], res[t].slots[k]);
    bool seen_good = false;
    for (int k = 0; k + 1 < kSlots; ++k) {
        if (by[size_t(k)].max_scaled < 0) continue; // nothing measured: no record, or all flagged
        if (good(by[size_t(k)])) seen_good = true;
        else if (seen_good) return binade_range(k);
    }
    return seen_good ? "never" : "everywhere";
}

// The measured maximum of a function over the arguments of its envelope line;
// sampled when a sample contributed records to it.
Stat envelope_measure(const Plan &p, const std::vector<TaskResult> &res, const zelo_tools::EnvelopeLine &e,
                      bool &sampled) {
    Stat m;
    sampled = false;
    for (size_t t = 0; t < p.tasks.size(); ++t) {
        const Task &task = p.tasks[t];
        if (!task.one_argument() || std::strcmp(kUnary[task.fn].name, e.function) != 0) continue;
        for (int k = 0; k < kSlots; ++k) {
            bool in = k == kZeroSlot ? e.binade_lo <= zelo_tools::kAllSmall
                                     : k + kBinadeLo >= e.binade_lo && k + kBinadeLo <= e.binade_hi;
            if (!in || res[t].slots[size_t(k)].count == 0) continue;
            merge(m, res[t].slots[size_t(k)]);
            sampled = sampled || !task.complete();
        }
    }
    return m;
}

bool envelope_holds(const Stat &m, const zelo_tools::EnvelopeLine &e) { return m.count > 0 && m.max_scaled <= e.bound; }

// Whether the plan has the function of an envelope line.
bool plan_has(const Plan &p, const char *function) {
    for (int f = 0; f < kNumFunctions; ++f)
        if (std::strcmp(function_name(f), function) == 0) return p.has(f);
    return false;
}

// The arguments of a line: binades lo ... hi hold 2^(lo-1) <= x < 2^hi and
// -2^hi <= x < -2^(lo-1); from the smallest on, every record of word length hi.
// A function defined on [-1, 1] alone has its domain there: beyond it every
// result carries ZELO_ERR_DOMAIN.
std::string envelope_args(const zelo_tools::EnvelopeLine &e) {
    auto pow2 = [](int n) { return n >= 0 && n <= 16 ? std::to_string(1L << n) : "2^" + std::to_string(n); };
    std::string hi = pow2(e.binade_hi);
    if (e.unit_domain && e.binade_lo <= zelo_tools::kAllSmall && e.binade_hi >= 1) return "−1 ≤ x ≤ 1";
    if (e.binade_lo <= zelo_tools::kAllSmall) return "−" + hi + " ≤ x < " + hi;
    std::string lo = pow2(e.binade_lo - 1);
    return lo + " ≤ x < " + hi + " or −" + hi + " ≤ x < −" + lo;
}

// Text for a Markdown table cell: its bars escaped.
std::string md_cell(const std::string &s) {
    std::string o;
    for (char c : s) o += c == '|' ? std::string("\\|") : std::string(1, c);
    return o;
}

// The measured cells of a row: max abs, ulp, scaled, [rel,] at, flagged, wrong,
// silent, UNDERFLOW within 0.1 %.
std::string measure_cells(const Stat &s, bool sampled, bool rel, bool pair) {
    std::string at = s.max_abs < 0 ? "–" : value_text(s.at_scaled) + (pair ? ", " + value_text(s.b_scaled) : "");
    return fig(s.max_abs, sampled) + " | " + fig(s.max_ulp, sampled) + " | " + fig(s.max_scaled, sampled) + " | " +
           (rel ? fig(s.max_rel, sampled) + " | " : "") + at + " | " + share(s.flagged, s.count) + " | " +
           share(s.wrong, s.count) + " | " + share(s.silent, s.count) + " | " + share(s.underflow_within, s.count) +
           " |\n";
}

// What the run evaluated, from its plan.
std::string plan_text(const Plan &p) {
    const PlanOptions &o = p.options;
    std::string n = o.reduced ? std::to_string(kReducedCount) : "2^24";
    std::string t;
    bool any_unary = false, any_binary = false;
    for (int f = 0; f < kNumFunctions; ++f) (f < kNumUnary ? any_unary : any_binary) |= p.has(f);
    if (o.reduced)
        t += "**This is a reduced run, not the exhaustive table: nothing in it is marked exhaustive, and every figure "
             "marked ≥ comes from a sample.**\n\n";
    t += "Each result is compared with double libm at the exact value of its argument records. This run "
         "evaluated:\n\n";
    if (any_unary) {
        t += "- **One-argument functions.** Swept exhaustively, a word length n ≥ 1 gives every normalized record "
             "of both signs: the 2^31 mantissas 2^30 … 2^31 − 1 and −2^31 … −2^30 − 1 and, beside them, −2^(n−1) "
             "as normalization holds it (mantissa −2^30), 2^31 + 1 records; word length 0 gives every one of its "
             "2^32 mantissas, so small arguments with leading zeros are included. A word length marked "
             "*exhaustive* was swept so. One marked *sampled*" +
             std::string(o.reduced ? " or *reduced* (swept exhaustively in the full run)" : "") + " gave " + n +
             " records, one drawn from each of as many equal strides of those mantissas, and besides them each "
             "binade's end records (both signs' smallest and largest magnitudes, −2^n as mantissa −2^31 among "
             "them) and, for sin, cos and tan, the three records on each side of every multiple kπ/2 in the "
             "binade (of at most " +
             std::to_string(o.reduced ? kReducedHalfPiCap : kHalfPiCap) +
             " multiples per sign, spread evenly, where there are more). Per function:\n";
        for (int f = 0; f < kNumUnary; ++f) {
            if (!p.has(f)) continue;
            t += "  - `" + std::string(kUnary[f].name) + "`:";
            const char *sep = " ";
            for (const char *label : {"exhaustive", "reduced", "sampled"}) {
                std::vector<int> w = word_lengths_of(p, f, label);
                if (w.empty()) continue;
                t += sep + std::string(label) + " at word length" + (w.size() > 1 ? "s " : " ") + ranges_text(w);
                sep = "; ";
            }
            t += ".\n";
        }
    }
    if (p.has(kExp)) {
        std::vector<int> all, part;
        for (const Task &task : p.tasks)
            if (task.kind == Kind::Integers) (task.complete() ? all : part).push_back(task.wl);
        t += "- **exp at the integers** −2^n … 2^n − 1 of word length n: every one of them at word length" +
             std::string(all.size() > 1 ? "s " : " ") + ranges_text(all);
        if (!part.empty())
            t += "; " + std::to_string(kReducedCount) + " spread evenly, and the ends, at word lengths " +
                 ranges_text(part);
        t += ".\n";
    }
    if (any_binary) {
        std::string fns;
        for (int f = 0; f < kNumBinary; ++f)
            if (p.has(kNumUnary + f)) fns += std::string(fns.empty() ? "`" : ", `") + kBinary[f].name + "`";
        t += "- **" + fns + " on pairs per pair of word lengths**: " +
             std::string(o.reduced ? std::to_string(kReducedPairs) : "2^20") +
             " random pairs of normalized records of both signs (pow: positive bases) for each of the 100 pairs of "
             "word lengths 0, 1, 2, 3, 4, 6, 8, 16, 24, 31.\n"
             "- **" + fns + " on log-uniform operands**: " +
             std::string(o.reduced ? std::to_string(kReducedLogPairs) : "2^27") +
             " pairs each, both magnitudes log-uniform in 2^-31 … 2^31 (up to just below it) and of random signs; "
             "records normalized, except that magnitudes below 1 come half at word length 0 and half at word "
             "length 1 (from 2^-30, its step, up), where normalization stops. pow's bases are positive but for "
             "one pair in 8, whose base is negative and whose exponent an integer of magnitude log-uniform in "
             "1 … 2^31. Its rows are by the binade of the true value.\n";
    }
    return t + "\n";
}

std::string md_text(const Plan &p, const std::vector<TaskResult> &res, const std::string &how) {
    std::string o = "# zelo " ZELO_VERSION_TEXT " accuracy sweep\n\n" + plan_text(p);
    o += "Regenerate it (this run: " + how + "):\n\n"
         "    cmake --preset release && cmake --build --preset release --target zelo-sweep\n"
         "    build/release/tools/zelo-sweep --state build/sweep" +
         p.options.text +
         " --md docs/accuracy.md --csv docs/accuracy.csv\n\n"
         "The run is cut into shards kept in the state directory; run the same command again to resume an "
         "interrupted run (`--plan` prints its size and time first). Every row per binade is in "
         "[accuracy.csv](accuracy.csv).\n\n";
    o += "Columns: *kind* is *exhaustive* where every record was evaluated, *sampled* (or *reduced*) where a "
         "sample was; *max abs* is the largest |zelo − libm| over results without an error bit, *ulp* the "
         "largest error in units of the result's last place (2^(iwl − 31) of the result), *scaled* the "
         "largest error divided by max(1, |true value|) (absolute below 1, relative above), *rel* the largest "
         "error divided by |true value| (large near a zero of the function), *at* the argument "
         "(its decimal value; the CSV has the records) where the scaled maximum occurs, *flagged* the share of "
         "results with an error bit, *wrong* the share of results off by more than 1 % of the true magnitude "
         "with no error bit. *silent* is the share of results with no error bit at all whose true value lies "
         "within the format (|true| < 2^31) and that are off by more than 1 % of max(1, |true value|) **and** "
         "by more than 2 units of the result's last place; results without an error bit whose true value lies "
         "beyond the format, or is not finite, are left out of it (saturation rules speak there). "
         "*UNDERFLOW ≤ 0.1 %* is the share of results that carry ZELO_ERR_UNDERFLOW although they lie within "
         "0.1 % of max(1, |true value|), leaving out the design's own underflow answers: sqrt of 0 and of "
         "mantissa −2^31, exp of x < −20 (exp returns 0 with UNDERFLOW for floor(x) < −20), sinh, cosh and tanh "
         "of |x| > 20, pow where the true y·ln|x| lies below −19.99. Figures of max abs, ulp, scaled and rel "
         "marked ≥ come from a sample and are lower bounds, rounded down; the others are maxima over every "
         "record, rounded up, so each printed figure is a bound at the precision shown. "
         "The binade n of a value holds 2^(n−1) ≤ x < 2^n and −2^n ≤ x < −2^(n−1): for n ≥ 0 the least word "
         "length whose records hold x, so −2^n (mantissa −2^31 at word length n) belongs to binade n, and the "
         "binades up to n hold every record of word length n; the binades below 0 all lie at word length 0. "
         "A function is *good* in a binade while its scaled error stays within 2^-12; "
         "*stops being good* names the first binade above a good one where that fails (binades whose every "
         "result carries an error bit are skipped; all word lengths together).\n\n";

    o += "## Silent results and UNDERFLOW within 0.1 %, per function\n\n"
         "Over every record this run evaluated for the function (all word lengths, integers and pairs "
         "together): *silent* and *UNDERFLOW ≤ 0.1 %* as counts, as the columns above define them; "
         "*UNDERFLOW* the results carrying ZELO_ERR_UNDERFLOW, the design's own underflow answers among them; "
         "*within 0.1 %* the share of those that lie within 0.1 % (UNDERFLOW ≤ 0.1 % / UNDERFLOW).\n\n"
         "| function | records | silent | UNDERFLOW ≤ 0.1 % | UNDERFLOW | within 0.1 % |\n"
         "|---|--:|--:|--:|--:|--:|\n";
    for (int f = 0; f < kNumFunctions; ++f) {
        if (!p.has(f)) continue;
        Stat s;
        for (size_t t = 0; t < p.tasks.size(); ++t)
            if (p.tasks[t].function() == f) merge(s, res[t].all);
        o += "| " + std::string(function_name(f)) + " | " + std::to_string(s.count) + " | " +
             std::to_string(s.silent) + (s.silent ? " (" + share(s.silent, s.count) + ")" : "") + " | " +
             std::to_string(s.underflow_within) + " | " + std::to_string(s.underflow) + " | " +
             (s.underflow ? share(s.underflow_within, s.underflow) : "–") + " |\n";
    }

    o += "\n## The envelope\n\nEach line: on normalized arguments in the range shown (every word length "
         "that holds them), every result without an error bit is within the bound times max(1, |true value|). "
         "The bounds are in include/zelo_registry.h, the header and the README; this run checks them. *measured* is "
         "the largest scaled error there; marked ≥ where a sample contributed to it, when *holds* says only "
         "that no evaluated record exceeds the bound.\n\n"
         "| function | arguments | bound | measured | at | holds | stops being good in |\n"
         "|---|---|--:|--:|---|---|---|\n";
    for (const auto &e : zelo_tools::kEnvelope) {
        if (!plan_has(p, e.function)) continue;
        bool sampled = false;
        Stat m = envelope_measure(p, res, e, sampled);
        int f = 0;
        while (f < kNumUnary && std::strcmp(kUnary[f].name, e.function) != 0) ++f;
        o += "| " + std::string(e.function) + " | " + md_cell(envelope_args(e)) + " | " + g(e.bound, 2) + " | " +
             fig(m.max_scaled, sampled) + " | " + (m.max_scaled >= 0 ? value_text(m.at_scaled) : "–") + " | " +
             (m.count == 0 ? "–" : envelope_holds(m, e) ? "yes" : "**no**") + " | " +
             (f < kNumUnary ? stops_being_good(p, res, f) : "") +
             " |\n";
    }
    const std::string new_heads = " silent | UNDERFLOW ≤ 0.1 % |";
    bool any_unary = false;
    for (int f = 0; f < kNumUnary; ++f) any_unary |= p.has(f);
    if (any_unary) o += "\n## One-argument functions\n\n";
    for (int f = 0; f < kNumUnary; ++f) {
        if (!p.has(f)) continue;
        o += "### " + std::string(kUnary[f].name) + "\n\nStops being good in: " + stops_being_good(p, res, f) +
             ".\n\n| iwl | kind | records | max abs | ulp | scaled | rel | at | flagged | wrong |" + new_heads +
             "\n|--:|---|--:|--:|--:|--:|--:|---|--:|--:|--:|--:|\n";
        for (size_t t = 0; t < p.tasks.size(); ++t) {
            const Task &task = p.tasks[t];
            if (task.fn != f || !task.one_argument()) continue;
            const Stat &s = res[t].all;
            o += "| " + std::to_string(task.wl) + " | " + kind_label(task) + " | " + std::to_string(s.count) + " | " +
                 measure_cells(s, !task.complete(), true, false);
        }
        // Word length 0 holds every binade below 1; they are listed one by one.
        for (size_t t = 0; t < p.tasks.size(); ++t) {
            const Task &task = p.tasks[t];
            if (task.fn != f || task.wl != 0 || !task.one_argument()) continue;
            o += "\nWord length 0 by binade of the argument:\n\n| binade | records | max abs | ulp | scaled | rel | at | "
                 "flagged | wrong |" + new_heads + "\n|---|--:|--:|--:|--:|--:|---|--:|--:|--:|--:|\n";
            for (int k = kSlots - 1; k >= 0; --k) {
                const Stat &s = res[t].slots[size_t(k)];
                if (s.count == 0) continue;
                o += "| " + binade_range(k) + " | " + std::to_string(s.count) + " | " +
                     measure_cells(s, !task.complete(), true, false);
            }
        }
        o += "\n";
    }
    if (p.has(kExp)) {
        o += "## exp at every integer\n\n| iwl | integers | max abs | ulp | scaled | at | flagged | wrong |" +
             new_heads + "\n|--:|--:|--:|--:|--:|---|--:|--:|--:|--:|\n";
        for (size_t t = 0; t < p.tasks.size(); ++t) {
            const Task &task = p.tasks[t];
            if (task.kind != Kind::Integers) continue;
            const Stat &s = res[t].all;
            o += "| " + std::to_string(task.wl) + " | " + std::to_string(s.count) + " | " +
                 measure_cells(s, !task.complete(), false, false);
        }
        o += "\n";
    }
    bool any_binary = false;
    for (int f = 0; f < kNumBinary; ++f) any_binary |= p.has(kNumUnary + f);
    if (!any_binary) return o;
    o += "## Two-argument functions, sampled per pair of word lengths\n\n"
         "Normalized operands of both signs (pow: positive bases) at the word lengths shown, " +
         std::string(p.options.reduced ? std::to_string(kReducedPairs) : "2^20") +
         " random pairs each. *at* is the pair of the scaled maximum.\n\n";
    for (int f = 0; f < kNumBinary; ++f) {
        if (!p.has(kNumUnary + f)) continue;
        o += "### " + std::string(kBinary[f].name) +
             "\n\n| iwl a | iwl b | max abs | ulp | scaled | at (a, b) | flagged | wrong |" + new_heads +
             "\n|--:|--:|--:|--:|--:|---|--:|--:|--:|--:|\n";
        for (size_t t = 0; t < p.tasks.size(); ++t) {
            const Task &task = p.tasks[t];
            if (task.kind != Kind::Pairs || task.fn != f) continue;
            o += "| " + std::to_string(task.wl) + " | " + std::to_string(task.wl2) + " | " +
                 measure_cells(res[t].all, true, false, true);
        }
        o += "\n";
    }
    o += "## Two-argument functions on log-uniform operands\n\n"
         "Both magnitudes log-uniform in 2^-31 … 2^31, as described at the top; the rows are by the binade of "
         "the true value (of libm's result at the exact operands), whose highest row holds every true value "
         "beyond the format. *at* is the pair of the scaled maximum.\n\n";
    for (int f = 0; f < kNumBinary; ++f) {
        if (!p.has(kNumUnary + f)) continue;
        for (size_t t = 0; t < p.tasks.size(); ++t) {
            const Task &task = p.tasks[t];
            if (task.kind != Kind::LogUniform || task.fn != f) continue;
            const Stat &all = res[t].all;
            o += "### " + std::string(kBinary[f].name) + " on log-uniform operands\n\n" + std::to_string(all.count) +
                 " pairs: flagged " + share(all.flagged, all.count) + ", silent " + share(all.silent, all.count) +
                 ", UNDERFLOW ≤ 0.1 % " + share(all.underflow_within, all.count) + ".\n\n"
                 "| binade of the true value | records | max abs | ulp | scaled | rel | at (a, b) | flagged | wrong |" +
                 new_heads + "\n|---|--:|--:|--:|--:|--:|---|--:|--:|--:|--:|\n";
            for (int k = kSlots - 1; k >= 0; --k) {
                const Stat &s = res[t].slots[size_t(k)];
                if (s.count == 0) continue;
                o += "| " + md_cell(binade_range(k, false, true)) + " | " + std::to_string(s.count) + " | " +
                     measure_cells(s, true, true, true);
            }
            o += "\n";
        }
    }
    return o;
}

const char kUsage[] =
    "Usage: zelo-sweep --state DIR [--threads N] [--reduced] [--max-shards N]\n"
    "                  [--functions NAME,...] [--exhaustive-all] [--exhaustive NAME=W[-W],...]\n"
    "                  [--word-lengths W[-W],...] [--plan] [--md FILE] [--csv FILE]\n"
    "Measures the error of every elementary function of zelo against double libm:\n"
    "every normalized record at the word lengths of each function's main domain,\n"
    "2^24 records with the binades' end records at the others, every integer for\n"
    "exp, and sampled and log-uniform pairs for mul, div and pow. Finished shards\n"
    "are kept in DIR/shards under their tasks' names, so running the same command\n"
    "again resumes an interrupted run, and plans of other functions or word\n"
    "lengths run in the same DIR share what they have in common.\n"
    "  --state DIR          state directory (created if missing)\n"
    "  --threads N          worker threads, 1 ... 1024 (default: every core)\n"
    "  --reduced            8192 records per word length instead (a few seconds)\n"
    "  --max-shards N       stop after N more shards (exit status 3 if work is left)\n"
    "  --functions LIST     only these functions (sqrt, sin, ..., tanh, mul, div, pow)\n"
    "  --exhaustive-all     sweep every word length at which a function returns\n"
    "                       results without an error bit, not only its main domain\n"
    "  --exhaustive LIST    sweep these word lengths too, e.g. sin=5-11,exp=7\n"
    "  --word-lengths LIST  only these word lengths of the one-argument functions\n"
    "                       and of exp's integers, e.g. 0-4,8\n"
    "  --plan               print the plan's size and estimated time, then stop\n"
    "  --md FILE            write the Markdown table when the run is complete\n"
    "  --csv FILE           write the table per binade as CSV\n"
    "One run at a time works in DIR: it holds DIR/lock, and a second one stops at\n"
    "once (--plan still prints). Ctrl-C (SIGINT, SIGTERM, SIGHUP) stops a run: its\n"
    "finished shards and its wall time are kept in DIR, and the next run of the\n"
    "same command carries on; the page's wall time is the sum of its runs.\n"
    "Exit status 1: an error, or DIR is in use; 2: a bad option; 3: work is left;\n"
    "4: the run is complete but a line of the envelope does not hold; 128 + N:\n"
    "stopped by signal N.\n";

[[noreturn]] void usage_error(const std::string &msg) {
    std::fprintf(stderr, "zelo-sweep: %s\n%s", msg.c_str(), kUsage);
    std::exit(2);
}

long number_arg(const char *v, const char *opt) {
    char *end = nullptr;
    long n = std::strtol(v, &end, 10);
    if (!*v || *end || n < 0 || n > 1000000) usage_error(std::string(opt) + " needs a number");
    return n;
}

int function_index(const std::string &name) {
    for (int f = 0; f < kNumFunctions; ++f)
        if (name == function_name(f)) return f;
    usage_error("unknown function '" + name + "'");
}

// Word lengths "5-11" or "7" as bits; false when malformed.
bool word_length_range(const std::string &r, uint32_t &bits) {
    int lo = -1, hi = -1;
    char tail = 0;
    int got = std::sscanf(r.c_str(), "%d-%d%c", &lo, &hi, &tail);
    if (got == 1) hi = lo;
    if ((got != 1 && got != 2) || lo < 0 || hi > 31 || lo > hi) return false;
    for (int w = lo; w <= hi; ++w) bits |= 1u << w;
    return true;
}

// --exhaustive sin=5-11,exp=7: word lengths added to one-argument functions' sweeps.
void exhaustive_arg(const std::string &v, PlanOptions &o) {
    for (const std::string &item : split(v, ',')) {
        size_t eq = item.find('=');
        if (eq == std::string::npos) usage_error("--exhaustive needs NAME=W or NAME=W-W, not '" + item + "'");
        int f = function_index(item.substr(0, eq));
        if (f >= kNumUnary) usage_error("--exhaustive is for one-argument functions, not " + item.substr(0, eq));
        std::string r = item.substr(eq + 1);
        if (!word_length_range(r, o.exhaustive[f])) usage_error("--exhaustive: word lengths 0 ... 31, not '" + r + "'");
    }
}

} // namespace

int main(int argc, char **argv) {
    std::string state, md, csv;
    PlanOptions opts;
    std::string functions, exhaustive, word_lengths;
    bool plan_only = false;
    long threads = long(std::max(1u, std::thread::hardware_concurrency()));
    long max_shards = -1;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // The next argument, unless it is missing or an option (a forgotten value).
        auto value = [&]() -> const char * {
            if (++i == argc || argv[i][0] == '-') usage_error(a + " needs a value");
            return argv[i];
        };
        if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--state") state = value();
        else if (a == "--md") md = value();
        else if (a == "--csv") csv = value();
        else if (a == "--threads") threads = std::clamp(number_arg(value(), "--threads"), 1L, kMaxThreads);
        else if (a == "--max-shards") max_shards = number_arg(value(), "--max-shards");
        else if (a == "--reduced") opts.reduced = true;
        else if (a == "--exhaustive-all") opts.exhaustive_all = true;
        else if (a == "--functions") functions = value();
        else if (a == "--exhaustive") exhaustive += (exhaustive.empty() ? "" : ",") + std::string(value());
        else if (a == "--word-lengths") word_lengths = value();
        else if (a == "--plan") plan_only = true;
        else usage_error("unknown argument '" + a + "'");
    }
    if (state.empty()) usage_error("--state DIR is required");
    if (!functions.empty()) {
        std::fill(std::begin(opts.selected), std::end(opts.selected), false);
        for (const std::string &f : split(functions, ',')) opts.selected[function_index(f)] = true;
    }
    if (!exhaustive.empty()) exhaustive_arg(exhaustive, opts);
    if (!word_lengths.empty()) {
        opts.word_lengths = 0;
        for (const std::string &r : split(word_lengths, ','))
            if (!word_length_range(r, opts.word_lengths)) usage_error("--word-lengths: 0 ... 31, not '" + r + "'");
    }
    // The plan's options as the page's command line gives them.
    opts.text = std::string(opts.reduced ? " --reduced" : "") + (functions.empty() ? "" : " --functions " + functions) +
                (opts.exhaustive_all ? " --exhaustive-all" : "") + (exhaustive.empty() ? "" : " --exhaustive " + exhaustive) +
                (word_lengths.empty() ? "" : " --word-lengths " + word_lengths);

    Plan plan = make_plan(opts);
    fs::path dir(state);
    std::error_code ec;
    fs::create_directories(dir / "shards", ec);
    if (ec) {
        std::fprintf(stderr, "zelo-sweep: cannot create %s: %s\n", (dir / "shards").string().c_str(),
                     ec.message().c_str());
        return 1;
    }
    std::string holder;
    Lock lock = lock_state(dir, holder);
    if (lock == Lock::Failed) {
        std::fprintf(stderr, "zelo-sweep: cannot lock %s: %s\n", (dir / "lock").string().c_str(), holder.c_str());
        return 1;
    }
    std::string other = holder.empty() ? "another run" : "another run (pid " + holder + ")";
    if (lock == Lock::Busy && !plan_only) {
        std::fprintf(stderr, "zelo-sweep: %s is working in %s; wait for it to end or choose another --state\n",
                     other.c_str(), state.c_str());
        return 1;
    }
    if (lock == Lock::Ours) remove_stale_temporaries(dir);
    else std::fprintf(stderr, "zelo-sweep: %s is working in %s; the plan counts the shards it has finished\n",
                      other.c_str(), state.c_str());

    std::string fp = fingerprint(plan), why;
    fs::path manifest_path = dir / "manifest";
    Manifest manifest;
    Read got = read_manifest(manifest_path, manifest, why);
    if (got == Read::Refused) {
        std::fprintf(stderr, "zelo-sweep: cannot use %s: %s; remove the directory or choose another one\n",
                     manifest_path.string().c_str(), why.c_str());
        return 1;
    }
    if (got == Read::Ok && manifest.fingerprint != fp) {
        std::fprintf(stderr,
                     "zelo-sweep: %s holds a run of another plan or library build:\n  %s\n"
                     "this one is\n  %sremove the directory or choose another one\n",
                     state.c_str(),
                     manifest.fingerprint.empty()
                         ? "(an empty manifest)"
                         : printable(manifest.fingerprint.substr(0, manifest.fingerprint.size() - 1)).c_str(),
                     fp.c_str());
        return 1;
    }
    if (got == Read::Missing && lock == Lock::Ours) {
        manifest.fingerprint = fp;
        if (!write_manifest(manifest_path, manifest)) {
            std::fprintf(stderr, "zelo-sweep: cannot write %s: %s\n", manifest_path.string().c_str(),
                         std::strerror(errno));
            return 1;
        }
    }

    std::vector<bool> done = shards_done(plan, dir);
    print_plan(plan, done, threads, plan_only);
    if (plan_only) return 0;
    RunOutcome ran = run(plan, dir, done, int(threads), max_shards);
    // The run's wall time goes into the manifest whether it finished or not
    // (interrupted, it still counts towards its plan's time).
    const uint64_t key = plan_key(plan);
    if (ran.shards > 0) {
        RunRecord r;
        r.plan = key, r.records = ran.ran, r.elapsed = ran.seconds, r.lo = r.hi = threads;
        add_run(manifest, r);
        if (!write_manifest(manifest_path, manifest))
            std::fprintf(stderr, "zelo-sweep: cannot write %s: %s; this run's time is not kept\n",
                         manifest_path.string().c_str(), std::strerror(errno));
    }
    const RunRecord total = runs_of(manifest, key);
    std::fprintf(stderr, "zelo-sweep: %" PRIu64 " records in %.1f s on %s%s\n", ran.ran, ran.seconds,
                 threads_text(threads, threads).c_str(), ran.signal ? " (interrupted; finished shards kept)" : "");
    if (total.runs > 1 || ran.signal)
        std::fprintf(stderr, "zelo-sweep: this plan so far: %.1f s of wall time in %" PRIu64 " run%s%s\n", total.elapsed,
                     total.runs, total.runs == 1 ? "" : "s",
                     ran.signal ? "; run the same command again to resume" : "");
    if (ran.failed) return 1;
    if (ran.signal) return 128 + ran.signal;

    std::vector<TaskResult> res;
    if (!collect(plan, dir, res)) {
        std::fprintf(stderr, "zelo-sweep: the run is not complete; run the same command again to resume\n");
        return 3;
    }
    // The wall time of the plan's runs, summed over interruptions and
    // resumptions, for the note on regenerating.
    std::string how = total.runs == 0 ? std::string("every shard came from runs of other plans")
                                      : "about " + g(total.elapsed / 60, 3) +
                                            (g(total.elapsed / 60, 3) == "1" ? " minute" : " minutes") + " of wall time" +
                                            (total.runs > 1 ? " in " + std::to_string(total.runs) + " runs" : "") +
                                            " on " + threads_text(total.lo, total.hi) +
                                            (total.records < plan.total ? ", besides shards from other runs" : "");
    int status = 0;
    for (const auto &e : zelo_tools::kEnvelope) {
        if (!plan_has(plan, e.function)) continue;
        bool sampled = false;
        Stat m = envelope_measure(plan, res, e, sampled);
        if (m.count > 0 && !envelope_holds(m, e)) { // no records there: --word-lengths left them out
            std::fprintf(stderr, "zelo-sweep: the envelope of %s (%s) does not hold: %s at %s\n", e.function,
                         envelope_args(e).c_str(), fig(m.max_scaled, sampled).c_str(), value_text(m.at_scaled).c_str());
            status = 4;
        }
    }
    // --exhaustive-all sweeps up to unflagged_to; a sample beyond it with a
    // result without an error bit means the list is short.
    for (size_t t = 0; t < plan.tasks.size(); ++t) {
        const Task &task = plan.tasks[t];
        if (task.kind == Kind::Sampled && task.wl > kUnary[task.fn].unflagged_to && res[t].all.flagged < res[t].all.count)
            std::fprintf(stderr,
                         "zelo-sweep: %s returns results without an error bit at word length %d, which "
                         "--exhaustive-all does not sweep\n",
                         task.name(), task.wl);
    }
    if (!md.empty() && !write_file(md, md_text(plan, res, how))) {
        std::fprintf(stderr, "zelo-sweep: cannot write %s\n", md.c_str());
        return 1;
    }
    if (!csv.empty() && !write_file(csv, csv_text(plan, res))) {
        std::fprintf(stderr, "zelo-sweep: cannot write %s\n", csv.c_str());
        return 1;
    }
    return status;
}
