// Firmware for the emulated golden vectors (bench/cortexm/golden): every
// exported function behind the golden vectors' one calling convention
// (tests/golden/vectors.h), run over a batch of inputs that the emulator
// writes into golden_in and reads back from golden_out; and the 64/32 quotient
// primitive checked on the core itself.
#include "vectors.h"

#include "core/primitives.h"
#include "division_edges.h"

namespace {
constexpr int kBatch = 4096;

// xorshift32: the quotient check's operands, from its seed.
uint32_t next(uint32_t &x) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

// A divisor of one of eight shapes: top bit set, random length, at most 255,
// a power of two, within 255 of 2^32 - 1, either upper-half boundary 0x?fff /
// 0x?000 with a random low half, a low half of 0 or 0xffff, and bit 30 the top
// bit (a record's mantissa).
uint32_t divisor(uint32_t &x) {
    const uint32_t w = next(x), v = next(x);
    uint32_t d = 0;
    switch (w & 7u) {
    case 0: d = v | 0x80000000u; break;
    case 1: d = v >> ((w >> 3) & 31u); break;
    case 2: d = v & 0xffu; break;
    case 3: d = uint32_t{1} << ((w >> 3) & 31u); break;
    case 4: d = 0xffffffffu - (v & 0xffu); break;
    case 5: d = ((w & 8u) ? (v | 0x7fff0000u) : (v & 0x8000ffffu)) >> ((w >> 4) & 15u); break;
    case 6: d = ((v & 0xffff0000u) | ((w & 8u) ? 0xffffu : 0u)) >> ((w >> 4) & 31u); break;
    default: d = (v >> 1) | 0x40000000u; break;
    }
    return d == 0 ? 1u : d;
}

// A dividend below d 2^32 for d: a quotient of random length times d plus a
// remainder of 0, d - 1 or random; or an upper word just below d.
uint64_t dividend(uint32_t &x, uint32_t d) {
    const uint32_t w = next(x), v = next(x), u = next(x);
    if ((w & 3u) == 0) {
        const uint32_t hi = d - 1u - (d > 4u ? (v & 3u) : 0u);
        const uint32_t lo = (w & 4u) ? 0xffffffffu : (w & 8u) ? 0u : u;
        return uint64_t{hi} << 32 | lo;
    }
    const uint32_t q = v >> ((w >> 2) & 31u);
    const uint32_t r = (w & 0x80u) ? 0u : (w & 0x100u) ? d - 1u : u % d;
    return uint64_t{q} * d + r;
}
}  // namespace

extern "C" {

uint64_t golden_in[kBatch * golden::kMaxTokens];
uint64_t golden_out[kBatch * golden::kMaxTokens];
volatile int golden_fn;   // index into kFunctions
volatile int golden_n;    // inputs in this batch

// The number of entries, for the emulator to check it reads the same table.
extern const int golden_count = int(sizeof golden::kFunctions / sizeof golden::kFunctions[0]);

__attribute__((used, noinline)) void golden_run(void) {
    const golden::Fn &f = golden::kFunctions[golden_fn];
    for (int i = 0; i < golden_n; ++i)
        f.call(&golden_in[i * golden::kMaxTokens], &golden_out[i * golden::kMaxTokens]);
}

// The quotient without a divide (udiv64_32_recip: on Cortex-M0 its Thumb-1
// form, on Cortex-M4 the portable one) and the one this core's library uses
// (udiv64_32), against shift and subtract: first the edge operands of
// tests/division_edges.h, then quotient_pairs random pairs from quotient_seed.
// Leaves the number of differences in quotient_bad and the first of them in
// quotient_n, quotient_d and quotient_got (recip, udiv64_32).
volatile uint32_t quotient_seed = 1, quotient_pairs;
volatile uint32_t quotient_bad, quotient_d, quotient_got[2];
volatile uint64_t quotient_n;

namespace {
uint32_t quotient_check(uint64_t n, uint32_t d, uint32_t bad) {
    const uint32_t want = zelo::detail::udiv64_32_bitwise(n, d);
    const uint32_t rec = zelo::detail::udiv64_32_recip(n, d);
    const uint32_t sel = zelo::detail::udiv64_32(n, d);
    if (rec == want && sel == want) return bad;
    if (bad == 0) {
        quotient_n = n;
        quotient_d = d;
        quotient_got[0] = rec;
        quotient_got[1] = sel;
    }
    return bad + 1;
}
}  // namespace

__attribute__((used, noinline)) void golden_quotient(void) {
    uint32_t bad = 0;
    for_each_quotient_edge([&bad](uint64_t n, uint32_t d) { bad = quotient_check(n, d, bad); });
    uint32_t x = quotient_seed | 1u;
    for (uint32_t i = 0, count = quotient_pairs; i < count; ++i) {
        const uint32_t d = divisor(x);
        bad = quotient_check(dividend(x, d), d, bad);
    }
    quotient_bad = bad;
}

}  // extern "C"
