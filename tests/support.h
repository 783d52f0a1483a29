// Test helpers: record equality, readable printing (hex mantissa, error bits by
// name) and a record literal.
#ifndef ZELO_TESTS_SUPPORT_H
#define ZELO_TESTS_SUPPORT_H

#include "splitmix.h"

#include <zelo.h>
#include <zelo_text.hpp>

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

inline std::string err_names(unsigned err) { return zelo::error_names(err); }

inline std::string to_string(const zelo_t &z) {
    char b[96];
    std::snprintf(b, sizeof b, "{0x%08x, %u, %s} (%.12g)", uint32_t(z.mant), unsigned(z.iwl),
                  err_names(z.err).c_str(), zelo_tod(z));
    return b;
}

// GoogleTest picks this up through argument-dependent lookup on the global namespace.
inline void PrintTo(const zelo_t &z, std::ostream *os) { *os << to_string(z); }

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
