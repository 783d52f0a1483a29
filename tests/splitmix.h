// splitmix64: the deterministic generator behind the test sweeps, the golden
// vectors, the benchmark input streams and the differential check. Plain
// integer steps, so every compiler and target draws the same sequence from the
// same seed.
#ifndef ZELO_TESTS_SPLITMIX_H
#define ZELO_TESTS_SPLITMIX_H

#include <cstdint>

struct SplitMix64 {
    uint64_t s;
    uint64_t next() {
        uint64_t z = (s += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
};

#endif
