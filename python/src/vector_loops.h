// Inner loops of the ufuncs over zelo records, with numpy's inner-loop
// signature. Each returns, for every element, exactly the record (or bool) of
// the exported C function of the same name: contiguous operands, and one
// broadcast operand (step 0), take a vector path where the machine has one
// (AVX2 on x86-64, chosen at run time), every other stride the scalar path.
//
// Elements are 8-byte zelo_t records (mant int32 at 0, iwl uint16 at 4, err
// uint16 at 6), at any alignment; comparisons write npy_bool (one byte, 0 or 1).
// Operands are args[0], args[1] (inputs) then the output; numpy's rules for
// overlap apply (an output may be an input, element for element).
#ifndef ZELO_PYTHON_VECTOR_LOOPS_H
#define ZELO_PYTHON_VECTOR_LOOPS_H

#if defined(ZELO_VEC_NO_NUMPY)
// Test drivers built without numpy's headers (a cross-compiled check): numpy's
// own definitions on every platform it supports.
#include <cstdint>
using npy_intp = std::intptr_t;
using npy_bool = unsigned char;
#else
#include <numpy/npy_common.h>
#endif

namespace zelo_vec {

// numpy's ufunc inner loop: args and steps as numpy passes them, dimensions[0]
// elements; data is unused.
using Loop = void (*)(char **args, const npy_intp *dimensions, const npy_intp *steps, void *data);

// The loop of an exported function by its name ("zelo_add", "zelo_lss",
// "zelo_floor" ...), the fastest this machine runs; nullptr for a function
// without one (those whose shape is not record -> record, two records -> record
// or two records -> bool).
Loop find(const char *function);

// The same loop without any vector path: the reference the tests hold the
// vector forms to, and the loop of machines without one.
Loop find_scalar(const char *function);

// The instruction set of find's vector paths: "avx2", or "" (scalar only).
const char *isa();

// Every name find knows, ending with nullptr.
const char *const *names();

}  // namespace zelo_vec

#endif
