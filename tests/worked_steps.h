// Helpers shared by the tests that replay an algorithm step by step with the
// exported core operations: a record of named intermediates, its comparison
// with the expected steps, the products and quotients as the elementary
// functions take them, and the magnitude they take.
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

// A step of an elementary function's evaluation that the exported product or
// quotient r = op(a, b) stands for: the functions take their inner products and
// quotients without the UNDERFLOW that zelo_mul and zelo_div add for their own
// loss to the format's resolution, so that bit goes unless an operand carried
// it. Each model states its function's own UNDERFLOW rule apart.
inline zelo_t unchecked(zelo_t r, zelo_t a, zelo_t b) {
    if (((a.err | b.err) & UNF) == 0) r.err = uint16_t(r.err & ~UNF);
    return r;
}
inline zelo_t step_mul(zelo_t a, zelo_t b) { return unchecked(zelo_mul(a, b), a, b); }
inline zelo_t step_div(zelo_t a, zelo_t b) { return unchecked(zelo_div(a, b), a, b); }

// The magnitude as the library takes it: zelo_abs, except that a mantissa of
// -2^31 stands for its true magnitude, {2^30, iwl + 1}, or the largest mantissa
// at its own word length from 31 on.
inline zelo_t magnitude(zelo_t x) {
    if (uint32_t(x.mant) != 0x80000000u) return zelo_abs(x);
    return x.iwl < 31 ? R(0x40000000, x.iwl + 1u, x.err) : R(0x7fffffff, x.iwl, x.err);
}

#endif
