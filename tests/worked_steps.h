// Helpers shared by the tests that replay an algorithm step by step with the
// exported core operations: a record of named intermediates, its comparison
// with the expected steps, and the magnitude the elementary functions take.
#ifndef ZELO_TESTS_WORKED_STEPS_H
#define ZELO_TESTS_WORKED_STEPS_H

#include "support.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// Named intermediates of one evaluation, in the order they were computed.
struct StepTrace {
    std::vector<std::pair<std::string, zelo_t>> steps;
    void put(const char *name, zelo_t r) { steps.emplace_back(name, r); }
    const zelo_t *get(const char *name) const {
        for (const auto &s : steps)
            if (s.first == name) return &s.second;
        return nullptr;
    }
};
inline void note(StepTrace *t, const char *name, zelo_t r) { if (t) t->put(name, r); }

struct Step { const char *name; zelo_t want; };

inline void check_steps(const char *example, const StepTrace &t, const std::vector<Step> &want) {
    for (const auto &s : want) {
        const zelo_t *got = t.get(s.name);
        if (!got) {
            ADD_FAILURE() << example << ": step " << s.name << " not reached";
            continue;
        }
        EXPECT_EQ(*got, s.want) << example << ": step " << s.name;
    }
}

// The magnitude as the library takes it: zelo_abs, except that a mantissa of
// -2^31 stands for its true magnitude, {2^30, iwl + 1}, or the largest mantissa
// at its own word length from 31 on.
inline zelo_t magnitude(zelo_t x) {
    if (uint32_t(x.mant) != 0x80000000u) return zelo_abs(x);
    return x.iwl < 31 ? R(0x40000000, x.iwl + 1u, x.err) : R(0x7fffffff, x.iwl, x.err);
}

#endif
