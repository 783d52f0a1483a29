// Every exported function called from many threads at once over shared,
// read-only inputs gives the single-threaded results. The pointer-taking
// functions work on records private to each call. Run under ThreadSanitizer
// by the tsan preset.
#include "golden/vectors.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <latch>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 3;
constexpr int kInputsPerFunction = 400;

struct Work {
    const golden::Fn *fn;
    std::vector<uint64_t> in;    // kInputsPerFunction rows of strlen(fn->args) words
    std::vector<uint64_t> want;  // rows of golden::kMaxTokens words
};

uint64_t input_word(char kind, Rng &rng) {
    switch (kind) {
        case 'r': {
            zelo_t z = rng.record();
            if (rng.next() % 8 == 0) z.iwl = uint16_t(rng.next());
            return golden::pack(z);
        }
        case 'h': return rng.next() % 9;
        case 'd': return rng.next();
        default: return uint32_t(rng.next());   // 'i', 'l'
    }
}

void run(const Work &w, std::vector<uint64_t> &out) {
    size_t nargs = std::strlen(w.fn->args);
    out.assign(size_t(kInputsPerFunction) * golden::kMaxTokens, 0);
    for (int k = 0; k < kInputsPerFunction; ++k)
        w.fn->call(w.in.data() + size_t(k) * nargs, out.data() + size_t(k) * golden::kMaxTokens);
}

TEST(Threads, EveryFunctionMatchesSingleThreaded) {
    Rng rng(99);
    std::vector<Work> work;
    for (const golden::Fn &f : golden::kFunctions) {
        Work w{&f, {}, {}};
        for (int k = 0; k < kInputsPerFunction; ++k)
            for (const char *a = f.args; *a; ++a) w.in.push_back(input_word(*a, rng));
        run(w, w.want);
        work.push_back(std::move(w));
    }
    const std::vector<Work> &shared = work;   // read-only from here on

    std::vector<std::vector<int>> mismatches(kThreads, std::vector<int>(shared.size(), 0));
    std::latch start(kThreads);
    std::vector<std::thread> pool;
    for (int t = 0; t < kThreads; ++t) {
        pool.emplace_back([&, t] {
            start.arrive_and_wait();   // all threads enter the library together
            std::vector<uint64_t> out;
            for (int r = 0; r < kRounds; ++r)
                for (size_t j = 0; j < shared.size(); ++j) {
                    size_t i = (j + size_t(t) * 7) % shared.size();   // different orders per thread
                    run(shared[i], out);
                    if (out != shared[i].want) ++mismatches[size_t(t)][i];
                }
        });
    }
    for (auto &th : pool) th.join();
    for (int t = 0; t < kThreads; ++t)
        for (size_t i = 0; i < shared.size(); ++i)
            EXPECT_EQ(mismatches[size_t(t)][i], 0) << shared[i].fn->name << " in thread " << t;
}

}  // namespace
