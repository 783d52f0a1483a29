// zelo-sweep: the accuracy envelope measured exhaustively. Every one-argument
// function runs on every normalized record of both signs at the word lengths of
// its main domain (every mantissa at word length 0) and on 2^24 evenly spread
// normalized records at every other word length; exp also on every integer of
// every word length; div, mul and pow on sampled pairs. Each result is compared
// with double libm at the argument record's exact value. The work is cut into
// shards that threads take in turn; each finished shard is a file in the state
// directory, so an interrupted run resumes where it stopped.
#include "envelope.h"

#include <unistd.h>
#include <zelo.h>

#include <splitmix.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef ZELO_VERSION_TEXT
#define ZELO_VERSION_TEXT ""
#endif

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- the plan

struct Unary {
    const char *name;
    zelo_t (*f)(zelo_t);
    double (*ref)(double);
    int swept_to; // word lengths 0 ... swept_to are swept, the others sampled
};

// The main domains: 0...4 for the circular and inverse functions (asin and
// acos only up to 1, above which every argument is out of their domain),
// 0...6 for exp and the hyperbolic functions, and the word lengths whose
// binade lies in 2^-8 ... 2^16 for sqrt and the logarithms.
const Unary kUnary[] = {
    {"sqrt", zelo_sqrt, [](double x) { return std::sqrt(x); }, 16},
    {"sin", zelo_sin, [](double x) { return std::sin(x); }, 4},
    {"cos", zelo_cos, [](double x) { return std::cos(x); }, 4},
    {"tan", zelo_tan, [](double x) { return std::tan(x); }, 4},
    {"atan", zelo_atan, [](double x) { return std::atan(x); }, 4},
    {"asin", zelo_asin, [](double x) { return std::asin(x); }, 1},
    {"acos", zelo_acos, [](double x) { return std::acos(x); }, 1},
    {"exp", zelo_exp, [](double x) { return std::exp(x); }, 6},
    {"log2", zelo_log2, [](double x) { return std::log2(x); }, 16},
    {"log", zelo_log, [](double x) { return std::log(x); }, 16},
    {"log10", zelo_log10, [](double x) { return std::log10(x); }, 16},
    {"sinh", zelo_sinh, [](double x) { return std::sinh(x); }, 6},
    {"cosh", zelo_cosh, [](double x) { return std::cosh(x); }, 6},
    {"tanh", zelo_tanh, [](double x) { return std::tanh(x); }, 6},
};
constexpr int kNumUnary = int(std::size(kUnary));

struct Binary {
    const char *name;
    zelo_t (*f)(zelo_t, zelo_t);
    double (*ref)(double, double);
    bool positive_first; // pow: bases are drawn positive
};

const Binary kBinary[] = {
    {"mul", zelo_mul, [](double a, double b) { return a * b; }, false},
    {"div", zelo_div, [](double a, double b) { return a / b; }, false},
    {"pow", zelo_pow, [](double a, double b) { return std::pow(a, b); }, true},
};
constexpr int kNumBinary = int(std::size(kBinary));

// Word lengths of the sampled pairs, for both operands.
const int kPairWordLengths[] = {0, 1, 2, 3, 4, 6, 8, 16, 24, 31};

enum class Kind { Swept, Sampled, Integers, Pairs };

const char *kind_name(Kind k) {
    switch (k) {
    case Kind::Swept: return "exhaustive";
    case Kind::Sampled: return "sampled";
    case Kind::Integers: return "integers";
    case Kind::Pairs: return "pairs";
    }
    return "?";
}

// One function at one word length (or one pair of word lengths).
struct Task {
    Kind kind;
    int fn;     // index into kUnary, or kBinary for pairs
    int wl;     // word length of the argument (of the first operand)
    int wl2;    // of the second operand (pairs)
    uint64_t domain; // how many records the task draws from
    uint64_t count;  // how many it evaluates
};

constexpr uint64_t kNormalized = 1ull << 31; // normalized mantissas of both signs
constexpr uint64_t kAllMantissas = 1ull << 32;
constexpr uint64_t kSampled = 1ull << 24;
constexpr uint64_t kPairs = 1ull << 20;
constexpr uint64_t kShard = 1ull << 26;
constexpr uint64_t kReducedCount = 1ull << 13;
constexpr uint64_t kReducedPairs = 1ull << 9;

struct Plan {
    bool reduced = false;
    std::vector<Task> tasks;
    struct Shard {
        int task;
        uint64_t first, count;
    };
    std::vector<Shard> shards;
    uint64_t total = 0;
};

Plan make_plan(bool reduced) {
    Plan p;
    p.reduced = reduced;
    for (int f = 0; f < kNumUnary; ++f)
        for (int w = 0; w <= 31; ++w) {
            bool swept = w <= kUnary[f].swept_to;
            uint64_t domain = w == 0 ? kAllMantissas : kNormalized;
            uint64_t count = swept ? domain : kSampled;
            if (reduced) count = std::min(count, kReducedCount);
            p.tasks.push_back({swept ? Kind::Swept : Kind::Sampled, f, w, 0, domain, count});
        }
    for (int w = 0; w <= 31; ++w) { // every integer of word length w: -2^w ... 2^w - 1
        uint64_t domain = 2ull << w;
        p.tasks.push_back({Kind::Integers, 7, w, 0, domain, reduced ? std::min(domain, kReducedCount) : domain});
    }
    for (int f = 0; f < kNumBinary; ++f)
        for (int a : kPairWordLengths)
            for (int b : kPairWordLengths)
                p.tasks.push_back({Kind::Pairs, f, a, b, 0, reduced ? kReducedPairs : kPairs});
    for (int t = 0; t < int(p.tasks.size()); ++t)
        for (uint64_t first = 0; first < p.tasks[size_t(t)].count; first += kShard) {
            uint64_t n = std::min(kShard, p.tasks[size_t(t)].count - first);
            p.shards.push_back({t, first, n});
            p.total += n;
        }
    return p;
}

uint64_t mix(uint64_t v) { return SplitMix64{v}.next(); }

// The i-th of the 2^31 normalized mantissas: [2^30, 2^31) then [-2^31, -2^30).
int32_t normalized_mantissa(uint64_t i) {
    return i < (1ull << 30) ? int32_t((1u << 30) + uint32_t(i)) : int32_t(0x80000000u + uint32_t(i - (1ull << 30)));
}

// The i-th argument of a one-argument task: every record of its domain in
// order when swept, else one record drawn from each of `count` equal strides.
zelo_t task_argument(const Task &t, uint64_t i) {
    uint64_t j = i;
    if (t.count < t.domain) {
        uint64_t stride = t.domain / t.count;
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

// ---------------------------------------------------------------- statistics

// Binade of an argument: the word length n its normalized record would have,
// 2^(n-1) <= x < 2^n or -2^n <= x < -2^(n-1); below zero for small records
// of word length 0. Slot kZeroSlot holds the argument 0.
constexpr int kBinadeLo = -31, kBinadeHi = 32;
constexpr int kSlots = kBinadeHi - kBinadeLo + 2;
constexpr int kZeroSlot = kSlots - 1;

int binade_slot(zelo_t z) {
    if (z.mant == 0) return kZeroSlot;
    int n = int(z.iwl) - __builtin_clrsb(z.mant);
    return std::clamp(n, kBinadeLo, kBinadeHi) - kBinadeLo;
}

std::string binade_name(int slot) {
    if (slot == kZeroSlot) return "0";
    return std::to_string(slot + kBinadeLo);
}

struct Stat {
    uint64_t count = 0, flagged = 0, wrong = 0;
    double max_abs = -1, max_ulp = -1, max_scaled = -1, max_rel = -1;
    zelo_t at_abs{}, at_ulp{}, at_scaled{}, at_rel{}; // arguments (first operands) of the maxima
    zelo_t b_abs{}, b_ulp{}, b_scaled{}, b_rel{};     // second operands (pairs)
    zelo_t res_abs{};                       // the result at the maximum absolute error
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

// Counts one result; the reference is computed only for results without an
// error bit, the only ones measured.
template <class Ref> void record(Stat &s, zelo_t a, zelo_t b, zelo_t y, Ref ref_of) {
    ++s.count;
    if (y.err != 0) {
        ++s.flagged;
        return;
    }
    double ref = ref_of();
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
    if (o.max_abs > s.max_abs) s.max_abs = o.max_abs, s.at_abs = o.at_abs, s.b_abs = o.b_abs, s.res_abs = o.res_abs;
    if (o.max_ulp > s.max_ulp) s.max_ulp = o.max_ulp, s.at_ulp = o.at_ulp, s.b_ulp = o.b_ulp;
    if (o.max_scaled > s.max_scaled) s.max_scaled = o.max_scaled, s.at_scaled = o.at_scaled, s.b_scaled = o.b_scaled;
    if (o.max_rel > s.max_rel) s.max_rel = o.max_rel, s.at_rel = o.at_rel, s.b_rel = o.b_rel;
}

using Slots = std::vector<Stat>; // kSlots per one-argument shard, 1 per pair shard

Slots run_shard(const Plan &p, const Plan::Shard &sh) {
    const Task &t = p.tasks[size_t(sh.task)];
    if (t.kind == Kind::Pairs) {
        Slots s(1);
        const Binary &fn = kBinary[t.fn];
        for (uint64_t i = sh.first; i < sh.first + sh.count; ++i) {
            uint64_t r = mix(i ^ (uint64_t(t.fn) << 40) ^ (uint64_t(t.wl) << 48) ^ (uint64_t(t.wl2) << 56));
            zelo_t a, b;
            int32_t ma = normalized_mantissa(r & 0x7fffffff);
            if (fn.positive_first) ma = int32_t((1u << 30) | uint32_t(r & 0x3fffffff));
            zelo_init_mask(&a, ma, uint16_t(t.wl));
            zelo_init_mask(&b, normalized_mantissa((r >> 32) & 0x7fffffff), uint16_t(t.wl2));
            record(s[0], a, b, fn.f(a, b), [&] { return fn.ref(value_of(a), value_of(b)); });
        }
        return s;
    }
    Slots s(kSlots);
    const Unary &fn = kUnary[t.fn];
    for (uint64_t i = sh.first; i < sh.first + sh.count; ++i) {
        zelo_t a = task_argument(t, i);
        record(s[size_t(binade_slot(a))], a, zelo_0, fn.f(a), [&] { return fn.ref(value_of(a)); });
    }
    return s;
}

// ---------------------------------------------------------------- state files

std::string hex_record(zelo_t z) {
    char b[40];
    std::snprintf(b, sizeof b, "%08" PRIx32 ":%u", uint32_t(z.mant), unsigned(z.iwl));
    return b;
}

bool parse_record(const std::string &s, zelo_t &z) {
    unsigned long m = 0;
    unsigned w = 0;
    if (std::sscanf(s.c_str(), "%lx:%u", &m, &w) != 2) return false;
    z = {int32_t(uint32_t(m)), uint16_t(w), 0};
    return true;
}

std::string shard_text(int id, const Slots &s) {
    std::string o = "shard " + std::to_string(id) + "\n";
    char b[64];
    for (size_t k = 0; k < s.size(); ++k) {
        const Stat &x = s[k];
        if (x.count == 0) continue;
        o += std::to_string(k) + ' ' + std::to_string(x.count) + ' ' + std::to_string(x.flagged) + ' ' +
             std::to_string(x.wrong);
        for (double v : {x.max_abs, x.max_ulp, x.max_scaled, x.max_rel}) {
            std::snprintf(b, sizeof b, " %a", v);
            o += b;
        }
        for (zelo_t z : {x.at_abs, x.b_abs, x.res_abs, x.at_ulp, x.b_ulp, x.at_scaled, x.b_scaled, x.at_rel, x.b_rel})
            o += ' ' + hex_record(z);
        o += '\n';
    }
    return o + "end\n";
}

bool parse_shard(const std::string &text, int id, size_t slots, Slots &s) {
    std::istringstream in(text);
    std::string word;
    int got = -1;
    if (!(in >> word >> got) || word != "shard" || got != id) return false;
    s.assign(slots, Stat{});
    while (in >> word) {
        if (word == "end") return true;
        size_t k = std::strtoul(word.c_str(), nullptr, 10);
        if (k >= slots) return false;
        Stat &x = s[k];
        std::string v[4], r[9];
        if (!(in >> x.count >> x.flagged >> x.wrong >> v[0] >> v[1] >> v[2] >> v[3])) return false;
        for (auto &e : r)
            if (!(in >> e)) return false;
        x.max_abs = std::strtod(v[0].c_str(), nullptr);
        x.max_ulp = std::strtod(v[1].c_str(), nullptr);
        x.max_scaled = std::strtod(v[2].c_str(), nullptr);
        x.max_rel = std::strtod(v[3].c_str(), nullptr);
        zelo_t *dst[9] = {&x.at_abs,    &x.b_abs,     &x.res_abs, &x.at_ulp, &x.b_ulp,
                          &x.at_scaled, &x.b_scaled, &x.at_rel,  &x.b_rel};
        for (int i = 0; i < 9; ++i)
            if (!parse_record(r[i], *dst[i])) return false;
    }
    return false;
}

bool read_file(const fs::path &p, std::string &out) {
    std::ifstream f(p, std::ios::binary);
    if (!f) return false;
    std::ostringstream ss;
    ss << f.rdbuf();
    out = ss.str();
    return true;
}

bool write_file(const fs::path &p, const std::string &text) {
    fs::path tmp = p;
    tmp += ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary);
        f << text;
        f.close();
        if (!f) return false;
    }
    std::error_code ec;
    fs::rename(tmp, p, ec);
    return !ec;
}

// What the state directory was made from: the plan and the results of the
// library on a fixed set of records, so a state made by another build of the
// library (or another plan) is refused instead of mixed in.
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
    std::snprintf(b, sizeof b, "zelo-sweep 1 %s shards %zu records %" PRIu64 " library %016" PRIx64 "\n",
                  p.reduced ? "reduced" : "full", p.shards.size(), p.total, h);
    return b;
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

private:
    static std::string clock(double s) {
        char b[32];
        long t = long(s + 0.5);
        std::snprintf(b, sizeof b, "%ld:%02ld:%02ld", t / 3600, t / 60 % 60, t % 60);
        return b;
    }
    uint64_t total_, already_;
    bool tty_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

fs::path shard_path(const fs::path &dir, int id) {
    char b[32];
    std::snprintf(b, sizeof b, "%05d", id);
    return dir / "shards" / b;
}

size_t slots_of(const Plan &p, int id) {
    return p.tasks[size_t(p.shards[size_t(id)].task)].kind == Kind::Pairs ? 1 : kSlots;
}

// Runs every shard that has no state file yet, at most max_shards of them;
// returns false on a write error.
bool run(const Plan &p, const fs::path &dir, int threads, long max_shards, double &seconds, uint64_t &ran) {
    std::vector<int> todo;
    uint64_t already = 0;
    for (int id = 0; id < int(p.shards.size()); ++id) {
        std::string text;
        Slots s;
        if (read_file(shard_path(dir, id), text) && parse_shard(text, id, slots_of(p, id), s))
            already += p.shards[size_t(id)].count;
        else
            todo.push_back(id);
    }
    if (max_shards >= 0 && long(todo.size()) > max_shards) todo.resize(size_t(max_shards));
    uint64_t work = 0;
    for (int id : todo) work += p.shards[size_t(id)].count;
    Progress progress(already + work, already);
    std::atomic<size_t> next{0};
    std::atomic<uint64_t> done{0};
    std::atomic<bool> failed{false};
    auto worker = [&] {
        for (size_t k; (k = next.fetch_add(1)) < todo.size() && !failed;) {
            int id = todo[k];
            Slots s = run_shard(p, p.shards[size_t(id)]);
            if (!write_file(shard_path(dir, id), shard_text(id, s))) failed = true;
            done += p.shards[size_t(id)].count;
        }
    };
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i) pool.emplace_back(worker);
    while (done < work && !failed) {
        progress.show(done);
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    for (auto &t : pool) t.join();
    progress.show(done, true);
    seconds = progress.seconds();
    ran = done;
    if (failed) std::fprintf(stderr, "zelo-sweep: cannot write into %s\n", (dir / "shards").string().c_str());
    return !failed;
}

// ---------------------------------------------------------------- reports

struct TaskResult {
    Slots slots; // per binade, or one for pairs
    Stat all;    // the whole task
};

bool collect(const Plan &p, const fs::path &dir, std::vector<TaskResult> &out) {
    out.assign(p.tasks.size(), TaskResult{});
    for (size_t t = 0; t < p.tasks.size(); ++t)
        out[t].slots.assign(p.tasks[t].kind == Kind::Pairs ? 1 : kSlots, Stat{});
    for (int id = 0; id < int(p.shards.size()); ++id) {
        std::string text;
        Slots s;
        if (!read_file(shard_path(dir, id), text) || !parse_shard(text, id, slots_of(p, id), s)) return false;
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

std::string share(uint64_t n, uint64_t of) {
    if (n == 0) return "0";
    char b[48];
    double pc = 100.0 * double(n) / double(of);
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

std::string binade_range(int slot) {
    if (slot == kZeroSlot) return "0";
    int n = slot + kBinadeLo;
    return "[2^" + std::to_string(n - 1) + ", 2^" + std::to_string(n) + ")";
}

// A function is good in a binade while its error stays within 2^-12 of
// max(1, |true value|). (The share off by more than 1 % is no test of it: near
// a zero of the function any error is a large share of the true value.)
constexpr double kGood = 1.0 / 4096;

bool good(const Stat &s) { return s.max_scaled <= kGood; }

std::string csv_text(const Plan &p, const std::vector<TaskResult> &res) {
    std::string o = "function,kind,iwl,iwl_b,binade,binade_range,records,flagged,wrong_unflagged,"
                    "max_abs_error,max_abs_at,max_abs_at_b,max_abs_result,max_ulp_error,max_ulp_at,max_ulp_at_b,"
                    "max_scaled_error,max_scaled_at,max_scaled_at_b,max_rel_error,max_rel_at,max_rel_at_b\n";
    char b[64];
    auto num = [&](double v) {
        if (v < 0) return std::string();
        std::snprintf(b, sizeof b, "%.6g", v);
        return std::string(b);
    };
    auto rec = [&](zelo_t z, bool have) { return have ? rec_text(z) : std::string(); };
    for (size_t t = 0; t < p.tasks.size(); ++t) {
        const Task &task = p.tasks[t];
        bool pair = task.kind == Kind::Pairs;
        const char *name = pair ? kBinary[task.fn].name : kUnary[task.fn].name;
        for (size_t k = 0; k < res[t].slots.size(); ++k) {
            const Stat &s = res[t].slots[k];
            if (s.count == 0) continue;
            bool m = s.max_abs >= 0;
            o += std::string(name) + ',' + kind_name(task.kind) + ',' + std::to_string(task.wl) + ',' +
                 (pair ? std::to_string(task.wl2) : "") + ',' + (pair ? "" : binade_name(int(k))) + ",\"" +
                 (pair ? "" : binade_range(int(k))) + "\"," + std::to_string(s.count) + ',' +
                 std::to_string(s.flagged) + ',' + std::to_string(s.wrong) + ',' + num(s.max_abs) + ",\"" +
                 rec(s.at_abs, m) + "\",\"" + rec(s.b_abs, m && pair) + "\",\"" + rec(s.res_abs, m) + "\"," +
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
        if (p.tasks[t].fn == fn && (p.tasks[t].kind == Kind::Swept || p.tasks[t].kind == Kind::Sampled))
            for (size_t k = 0; k + 1 < size_t(kSlots); ++k) merge(by[k], res[t].slots[k]);
    bool seen_good = false;
    for (int k = 0; k + 1 < kSlots; ++k) {
        if (by[size_t(k)].max_scaled < 0) continue; // nothing measured: no record, or all flagged
        if (good(by[size_t(k)])) seen_good = true;
        else if (seen_good) return binade_range(k);
    }
    return seen_good ? "never" : "everywhere";
}

// The measured maximum of a function over the arguments of its envelope line.
Stat envelope_measure(const Plan &p, const std::vector<TaskResult> &res, const zelo_tools::EnvelopeLine &e) {
    Stat m;
    for (size_t t = 0; t < p.tasks.size(); ++t) {
        const Task &task = p.tasks[t];
        if ((task.kind != Kind::Swept && task.kind != Kind::Sampled) ||
            std::strcmp(kUnary[task.fn].name, e.function) != 0)
            continue;
        for (int k = 0; k < kSlots; ++k) {
            bool in = k == kZeroSlot ? e.binade_lo <= zelo_tools::kAllSmall
                                     : k + kBinadeLo >= e.binade_lo && k + kBinadeLo <= e.binade_hi;
            if (in) merge(m, res[t].slots[size_t(k)]);
        }
    }
    return m;
}

bool envelope_holds(const Stat &m, const zelo_tools::EnvelopeLine &e) { return m.count > 0 && m.max_scaled <= e.bound; }

// The arguments of a line: binades up to n hold every record of word length n,
// -2^n <= x < 2^n.
std::string envelope_args(const zelo_tools::EnvelopeLine &e) {
    auto pow2 = [](int n) { return n >= 0 && n <= 16 ? std::to_string(1L << n) : "2^" + std::to_string(n); };
    std::string hi = pow2(e.binade_hi);
    if (e.binade_lo <= zelo_tools::kAllSmall) return "−" + hi + " ≤ x < " + hi;
    return pow2(e.binade_lo - 1) + " ≤ |x| < " + hi;
}

// Text for a Markdown table cell: its bars escaped.
std::string md_cell(const std::string &s) {
    std::string o;
    for (char c : s) o += c == '|' ? std::string("\\|") : std::string(1, c);
    return o;
}

std::string md_text(const Plan &p, const std::vector<TaskResult> &res, const std::string &how) {
    std::string o = "# zelo " ZELO_VERSION_TEXT " accuracy: the exhaustive sweep\n\n";
    o += p.reduced ? "**This is a reduced run (8192 records per word length), not the exhaustive table.**\n\n" : "";
    o += "This table is **exhaustive**: every one-argument function was evaluated on every normalized record "
         "of both signs at each word length marked *exhaustive* (2^31 records; at word length 0 every one of the "
         "2^32 mantissas, so small arguments with leading zeros are included), and on 2^24 evenly spread "
         "normalized records at every other word length 0 … 31. Each result is compared with double libm "
         "at the exact value of the argument record. `exp` was also evaluated on every integer of every word "
         "length, and `mul`, `div` and `pow` on 2^20 random pairs of normalized records per pair of word "
         "lengths.\n\n";
    o += "Regenerate it (this run: " + how + "):\n\n"
         "    cmake --preset release && cmake --build --preset release --target zelo-sweep\n"
         "    build/release/tools/zelo-sweep --state build/sweep --md docs/accuracy.md --csv docs/accuracy.csv\n\n"
         "The run is cut into shards kept in the state directory; run the same command again to resume an "
         "interrupted run. Every row per argument binade is in [accuracy.csv](accuracy.csv).\n\n";
    o += "Columns: *max abs* is the largest |zelo − libm| over results without an error bit, *ulp* the "
         "largest error in units of the result's last place (2^(iwl − 31) of the result), *scaled* the "
         "largest error divided by max(1, |true value|) (absolute below 1, relative above), *rel* the largest "
         "error divided by |true value| (large near a zero of the function), *at* the argument "
         "(its decimal value; the CSV has the records) where the scaled maximum occurs, *flagged* the share of results with an error bit, *wrong* "
         "the share of results off by more than 1 % of the true magnitude with no error bit. The binade of "
         "an argument is the word length n of its normalized record: 2^(n−1) ≤ x < 2^n or −2^n ≤ x < −2^(n−1), "
         "so the binades up to n hold every record of word length n. A function is "
         "*good* in a binade while its scaled error stays within 2^-12; "
         "*stops being good* names the first binade above a good one where that fails (binades whose every "
         "result carries an error bit are skipped; all word lengths "
         "together).\n\n";
    o += "## The envelope\n\nEach line: on normalized arguments in the range shown (every word length "
         "that holds them), every result without an error bit is within the bound times max(1, |true value|). "
         "The bounds are in tools/envelope.h, the header and the README; this run checks them.\n\n"
         "| function | arguments | bound | measured | at | holds | stops being good in |\n"
         "|---|---|--:|--:|---|---|---|\n";
    for (const auto &e : zelo_tools::kEnvelope) {
        Stat m = envelope_measure(p, res, e);
        int f = 0;
        while (f < kNumUnary && std::strcmp(kUnary[f].name, e.function) != 0) ++f;
        o += "| " + std::string(e.function) + " | " + md_cell(envelope_args(e)) + " | " + g(e.bound, 2) + " | " +
             g(m.max_scaled) + " | " + (m.max_scaled >= 0 ? value_text(m.at_scaled) : "–") + " | " +
             (envelope_holds(m, e) ? "yes" : "**no**") + " | " + (f < kNumUnary ? stops_being_good(p, res, f) : "") +
             " |\n";
    }
    o += "\n## One-argument functions\n\n";
    for (int f = 0; f < kNumUnary; ++f) {
        o += "### " + std::string(kUnary[f].name) + "\n\nStops being good in: " + stops_being_good(p, res, f) +
             ".\n\n| iwl | kind | records | max abs | ulp | scaled | rel | at | flagged | wrong |\n"
             "|--:|---|--:|--:|--:|--:|--:|---|--:|--:|\n";
        for (size_t t = 0; t < p.tasks.size(); ++t) {
            const Task &task = p.tasks[t];
            if (task.fn != f || (task.kind != Kind::Swept && task.kind != Kind::Sampled)) continue;
            const Stat &s = res[t].all;
            o += "| " + std::to_string(task.wl) + " | " + kind_name(task.kind) + " | " + std::to_string(s.count) +
                 " | " + g(s.max_abs) + " | " + g(s.max_ulp) + " | " + g(s.max_scaled) + " | " + g(s.max_rel) +
                 " | " + (s.max_abs >= 0 ? value_text(s.at_scaled) : "–") + " | " + share(s.flagged, s.count) +
                 " | " + share(s.wrong, s.count) + " |\n";
        }
        // Word length 0 holds every binade below 1; they are listed one by one.
        for (size_t t = 0; t < p.tasks.size(); ++t) {
            const Task &task = p.tasks[t];
            if (task.fn != f || task.wl != 0 || task.kind != Kind::Swept) continue;
            o += "\nWord length 0 by binade of the argument:\n\n| binade | records | max abs | ulp | scaled | rel | at | "
                 "flagged | wrong |\n|---|--:|--:|--:|--:|--:|---|--:|--:|\n";
            for (int k = kSlots - 1; k >= 0; --k) {
                const Stat &s = res[t].slots[size_t(k)];
                if (s.count == 0) continue;
                o += "| " + binade_range(k) + " | " + std::to_string(s.count) + " | " + g(s.max_abs) + " | " +
                     g(s.max_ulp) + " | " + g(s.max_scaled) + " | " + g(s.max_rel) + " | " +
                     (s.max_abs >= 0 ? value_text(s.at_scaled) : "–") + " | " + share(s.flagged, s.count) + " | " +
                     share(s.wrong, s.count) + " |\n";
            }
        }
        o += "\n";
    }
    o += "## exp at every integer\n\n| iwl | integers | max abs | ulp | scaled | at | flagged | wrong |\n"
         "|--:|--:|--:|--:|--:|---|--:|--:|\n";
    for (size_t t = 0; t < p.tasks.size(); ++t) {
        const Task &task = p.tasks[t];
        if (task.kind != Kind::Integers) continue;
        const Stat &s = res[t].all;
        o += "| " + std::to_string(task.wl) + " | " + std::to_string(s.count) + " | " + g(s.max_abs) + " | " +
             g(s.max_ulp) + " | " + g(s.max_scaled) + " | " + (s.max_abs >= 0 ? value_text(s.at_scaled) : "–") +
             " | " + share(s.flagged, s.count) + " | " + share(s.wrong, s.count) + " |\n";
    }
    o += "\n## Two-argument functions, sampled\n\n"
         "Normalized operands of both signs (pow: positive bases) at the word lengths shown, " +
         std::string(p.reduced ? "512" : "2^20") + " random pairs each. *at* is the pair of the scaled maximum.\n\n";
    for (int f = 0; f < kNumBinary; ++f) {
        o += "### " + std::string(kBinary[f].name) +
             "\n\n| iwl a | iwl b | max abs | ulp | scaled | at (a, b) | flagged | wrong |\n"
             "|--:|--:|--:|--:|--:|---|--:|--:|\n";
        for (size_t t = 0; t < p.tasks.size(); ++t) {
            const Task &task = p.tasks[t];
            if (task.kind != Kind::Pairs || task.fn != f) continue;
            const Stat &s = res[t].all;
            o += "| " + std::to_string(task.wl) + " | " + std::to_string(task.wl2) + " | " + g(s.max_abs) + " | " +
                 g(s.max_ulp) + " | " + g(s.max_scaled) + " | " +
                 (s.max_abs >= 0 ? value_text(s.at_scaled) + ", " + value_text(s.b_scaled) : "–") + " | " +
                 share(s.flagged, s.count) + " | " + share(s.wrong, s.count) + " |\n";
        }
        o += "\n";
    }
    return o;
}

const char kUsage[] =
    "Usage: zelo-sweep --state DIR [--threads N] [--reduced] [--max-shards N]\n"
    "                  [--md FILE] [--csv FILE]\n"
    "Measures the error of every elementary function of zelo against double libm:\n"
    "every normalized record at the word lengths of each function's main domain,\n"
    "2^24 records at the others, every integer for exp, and sampled pairs for\n"
    "mul, div and pow. Finished shards are kept in DIR/shards, so running the same\n"
    "command again resumes an interrupted run.\n"
    "  --state DIR      state directory (created if missing)\n"
    "  --threads N      worker threads, 1 ... 1024 (default: every core)\n"
    "  --reduced        8192 records per word length instead (a few seconds)\n"
    "  --max-shards N   stop after N more shards (exit status 3 if work is left)\n"
    "  --md FILE        write the Markdown table when the run is complete\n"
    "  --csv FILE       write the table per argument binade as CSV\n"
    "Exit status 4: the run is complete but a line of the envelope does not hold.\n";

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

} // namespace

int main(int argc, char **argv) {
    std::string state, md, csv;
    bool reduced = false;
    long threads = long(std::max(1u, std::thread::hardware_concurrency()));
    long max_shards = -1;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char * {
            if (++i == argc) usage_error(a + " needs a value");
            return argv[i];
        };
        if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--state") state = value();
        else if (a == "--md") md = value();
        else if (a == "--csv") csv = value();
        else if (a == "--threads") threads = std::clamp(number_arg(value(), "--threads"), 1L, 1024L);
        else if (a == "--max-shards") max_shards = number_arg(value(), "--max-shards");
        else if (a == "--reduced") reduced = true;
        else usage_error("unknown argument '" + a + "'");
    }
    if (state.empty()) usage_error("--state DIR is required");

    Plan plan = make_plan(reduced);
    fs::path dir(state);
    std::error_code ec;
    fs::create_directories(dir / "shards", ec);
    if (ec) {
        std::fprintf(stderr, "zelo-sweep: cannot create %s: %s\n", (dir / "shards").string().c_str(),
                     ec.message().c_str());
        return 1;
    }
    std::string fp = fingerprint(plan), old;
    if (read_file(dir / "manifest", old)) {
        if (old != fp) {
            std::fprintf(stderr,
                         "zelo-sweep: %s holds a run of another plan or library build:\n  %s"
                         "this one is\n  %sremove the directory or choose another one\n",
                         state.c_str(), old.c_str(), fp.c_str());
            return 1;
        }
    } else if (!write_file(dir / "manifest", fp)) {
        std::fprintf(stderr, "zelo-sweep: cannot write %s\n", (dir / "manifest").string().c_str());
        return 1;
    }

    double seconds = 0;
    uint64_t ran = 0;
    if (!run(plan, dir, int(threads), max_shards, seconds, ran)) return 1;
    std::fprintf(stderr, "zelo-sweep: %" PRIu64 " records in %.1f s on %ld threads\n", ran, seconds, threads);
    if (ran > 0) {
        double total = 0;
        long n = 0;
        if (std::ifstream f(dir / "elapsed"); f) f >> total >> n;
        write_file(dir / "elapsed", g(total + seconds, 10) + " " + std::to_string(std::max(n, threads)) + "\n");
    }

    std::vector<TaskResult> res;
    if (!collect(plan, dir, res)) {
        std::fprintf(stderr, "zelo-sweep: the run is not complete; run the same command again to resume\n");
        return 3;
    }
    // The wall time of the whole run, summed over resumptions, for the note on regenerating.
    std::string how = reduced ? "a few seconds" : "wall time not recorded";
    if (std::ifstream f(dir / "elapsed"); f) {
        double total = 0;
        long n = 0;
        if (f >> total >> n) how = g(total / 60, 3) + " minutes of wall time on " + std::to_string(n) + " threads";
    }
    int status = 0;
    for (const auto &e : zelo_tools::kEnvelope) {
        Stat m = envelope_measure(plan, res, e);
        if (!envelope_holds(m, e)) {
            std::fprintf(stderr, "zelo-sweep: the envelope of %s (%s) does not hold: %g at %s\n", e.function,
                         envelope_args(e).c_str(), m.max_scaled, value_text(m.at_scaled).c_str());
            status = 4;
        }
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
