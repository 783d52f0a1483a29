// Firmware for the emulated golden vectors (bench/cortexm/golden): every
// exported function behind the golden vectors' one calling convention
// (tests/golden/vectors.h), run over a batch of inputs that the emulator
// writes into golden_in and reads back from golden_out.
#include "vectors.h"

namespace {
constexpr int kBatch = 4096;
}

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

}  // extern "C"
