// Test helpers: record equality, readable printing (hex mantissa, error bits by
// name), a record literal, the error bits by name, the magnitude as the library
// takes it and one case-table driver per shape of function.
#ifndef ZELO_TESTS_SUPPORT_H
#define ZELO_TESTS_SUPPORT_H

#include "splitmix.h"

#include <zelo.h>
#include <zelo_text.hpp>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>

inline bool operator==(const zelo_t &a, const zelo_t &b) {
    return a.mant == b.mant && a.iwl == b.iwl && a.err == b.err;
}

// {mant, iwl, err} with the mantissa written as its 32-bit pattern.
constexpr zelo_t R(uint32_t mant, unsigned iwl, unsigned err = 0) {
    return zelo_t{int32_t(mant), uint16_t(iwl), uint16_t(err)};
}

// The error bits by name, for expected records: R(0x7fffffff, 31, OVF | DOM).
constexpr unsigned OVF = ZELO_ERR_OVERFLOW, UNF = ZELO_ERR_UNDERFLOW, DOM = ZELO_ERR_DOMAIN;

inline std::string err_names(unsigned err) { return zelo::error_names(err); }

inline std::string to_string(const zelo_t &z) {
    char b[96];
    std::snprintf(b, sizeof b, "{0x%08x, %u, %s} (%.12g)", uint32_t(z.mant), unsigned(z.iwl),
                  err_names(z.err).c_str(), zelo_tod(z));
    return b;
}

// GoogleTest picks this up through argument-dependent lookup on the global namespace.
inline void PrintTo(const zelo_t &z, std::ostream *os) { *os << to_string(z); }

// The magnitude as the library takes it: zelo_abs, except that a mantissa of
// -2^31 stands for its true magnitude, {2^30, iwl + 1}, or the largest mantissa
// at its own word length from 31 on.
inline zelo_t magnitude(zelo_t x) {
    if (uint32_t(x.mant) != 0x80000000u) return zelo_abs(x);
    return x.iwl < 31 ? R(0x40000000, x.iwl + 1u, x.err) : R(0x7fffffff, x.iwl, x.err);
}

// Case tables, one driver per shape of function: a row names the case, gives
// the arguments and the expected record; a failing row prints all of them.
struct Case { const char *name; zelo_t x, want; };             // zelo_t f(zelo_t)
struct Case2 { const char *name; zelo_t a, b, want; };         // zelo_t f(zelo_t, zelo_t)
template <class T>
struct SetCase { T arg; zelo_t want; };                        // int f(zelo_t *, T), returning 0

inline void expect_row(zelo_t (*f)(zelo_t), const char *fname, const Case &c) {
    EXPECT_EQ(f(c.x), c.want) << fname << ": " << c.name << "  x=" << to_string(c.x);
}
inline void expect_row(zelo_t (*f)(zelo_t, zelo_t), const char *fname, const Case2 &c) {
    EXPECT_EQ(f(c.a, c.b), c.want) << fname << ": " << c.name << "  a=" << to_string(c.a)
                                   << " b=" << to_string(c.b);
}
template <class A, class T>
void expect_row(int (*f)(zelo_t *, A), const char *fname, const SetCase<T> &c) {
    zelo_t z = R(0x12345678, 9, 0x10);   // every field overwritten
    EXPECT_EQ(f(&z, A(c.arg)), 0) << fname << "(" << c.arg << ")";
    EXPECT_EQ(z, c.want) << fname << "(" << c.arg << ")";
}
template <class F, class Row, size_t N>
void check_table(F f, const char *fname, const Row (&rows)[N]) {
    for (const Row &r : rows) expect_row(f, fname, r);
}

// Deterministic generator for property sweeps.
struct Rng : SplitMix64 {
    explicit Rng(uint64_t seed) : SplitMix64{seed} {}
    // A record with iwl 0..31, mantissa biased toward interesting patterns.
    zelo_t record() {
        uint64_t r = next();
        int32_t m;
        switch (r & 7) {
            case 0: m = int32_t(0x80000000u); break;
            case 1: m = int32_t(uint32_t(r >> 8) & 0xffu) - 128; break;        // tiny
            case 2: m = int32_t(uint32_t(r >> 16) | 0x40000000u); break;        // near top
            default: m = int32_t(uint32_t(r >> 32)); break;
        }
        return zelo_t{m, uint16_t((r >> 3) % 32), uint16_t((r >> 40) & 7)};
    }
    zelo_t normalized() {
        zelo_t z = record();
        zelo_min_iwl(&z);
        return z;
    }
};

#endif
