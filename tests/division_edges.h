// The 64/32 quotient's edge operands, shared by the host's division test and
// the check of the quotient on the emulated cores (bench/cortexm/golden.cpp):
// divisors at every normalization shift (each power of two, its neighbours and
// its complement, 1 and 2^32 - 1 among them) with the dividends at the ends of
// the precondition n >> 32 < d: the largest, d 2^32 - 1; d (2^32 - 1), an
// upper word of d - 1 with the lower word's top bit alone, the smallest with
// an upper word, and small ones.
#ifndef ZELO_TESTS_DIVISION_EDGES_H
#define ZELO_TESTS_DIVISION_EDGES_H

#include <stdint.h>

#include <initializer_list>

// Calls f(n, d) for every edge pair.
template <class F>
void for_each_quotient_edge(F &&f) {
    for (unsigned k = 0; k < 32; ++k) {
        const uint32_t p = uint32_t{1} << k;
        for (uint32_t d : {p, p - 1u, p + 1u, ~p}) {
            if (d == 0) continue;
            const uint64_t top = uint64_t{d} << 32;
            for (uint64_t n : {top - 1u, top - d, top - (uint64_t{1} << 31), uint64_t{1} << 32,
                               uint64_t{d} - 1u, uint64_t{d}, uint64_t{0xffffffffu}})
                if ((n >> 32) < d) f(n, d);
        }
    }
}

#endif
