// The inner loops of python/src/vector_loops.h behind a C interface for
// python/bench/vector_bench.py (ctypes), without the zelo package:
//   int vloop_run(const char *name, const void *a, const void *b, void *out, size_t n, size_t out_size)
// runs the loop find() gives over contiguous operands (b null for one-record
// functions; out_size 1 for the comparisons' bools, else 8) and returns 0, or -1 where
// there is no loop; vloop_isa() names the vector paths; vloop_from_double
// fills records with zelo_init_d.
#include "vector_loops.h"

#include <zelo.h>

#include <cstddef>

extern "C" {

__attribute__((visibility("default"))) int vloop_run(const char *name, const void *a, const void *b, void *out,
                                                     size_t n, size_t out_size) {
    zelo_vec::Loop loop = zelo_vec::find(name);
    if (!loop) return -1;
    bool unary = b == nullptr;
    npy_intp dims = npy_intp(n);
    npy_intp out_step = npy_intp(out_size);
    char *args[3] = {const_cast<char *>(static_cast<const char *>(a)), const_cast<char *>(static_cast<const char *>(b)),
                     static_cast<char *>(out)};
    npy_intp steps[3] = {8, 8, out_step};
    if (unary) {
        args[1] = static_cast<char *>(out);
        steps[1] = out_step;
    }
    loop(args, &dims, steps, nullptr);
    return 0;
}

__attribute__((visibility("default"))) const char *vloop_isa() { return zelo_vec::isa(); }

__attribute__((visibility("default"))) void vloop_from_double(const double *x, zelo_t *out, size_t n) {
    for (size_t i = 0; i < n; ++i) zelo_init_d(&out[i], x[i]);
}

}  // extern "C"
