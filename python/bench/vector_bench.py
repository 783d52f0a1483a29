"""ns per element of the ufunc inner loops (python/src/vector_loops.h) beside a
C loop of scalar calls of the same function (python/bench/cloops.c) and the
nearest numpy float64 ufunc, all with out=, in one run:

    /usr/bin/python3 vector_bench.py path/to/libzelo_vloops.so path/to/libzelo_cloops.so [elements] [repeats] [f,g,...]

(the target run-vector-bench of a build with ZELO_BUILD_BENCH does this).
Each figure is the best of the repeats (default 10^7 elements, best of 5),
measured in turns. The loops' and the C loop's results are compared bit for
bit first. Neither library needs the zelo package.
"""
import ctypes
import sys
import time

import numpy as np

from workload import NUMPY, float_inputs

BINARY = {"add", "sub", "mul", "div", "pow", "eq", "neq", "geq", "leq", "gtr", "lss"}
COMPARISONS = {"eq", "neq", "geq", "leq", "gtr", "lss"}


def best(fns, repeats):
    """The best time of each function, run in turns so that all see the same machine."""
    times = [1 << 62] * len(fns)
    for _ in range(repeats):
        for k, fn in enumerate(fns):
            t = time.perf_counter_ns()
            fn()
            times[k] = min(times[k], time.perf_counter_ns() - t)
    return times


def main():
    vl = ctypes.CDLL(sys.argv[1])
    cl = ctypes.CDLL(sys.argv[2])
    n = int(sys.argv[3]) if len(sys.argv) > 3 else 10 ** 7
    repeats = int(sys.argv[4]) if len(sys.argv) > 4 else 5
    vl.vloop_run.restype = ctypes.c_int
    vl.vloop_run.argtypes = [ctypes.c_char_p, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p,
                             ctypes.c_size_t, ctypes.c_size_t]
    vl.vloop_isa.restype = ctypes.c_char_p
    vl.vloop_from_double.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t]
    rng = np.random.default_rng(2026)
    isa = vl.vloop_isa().decode() or "none"
    print(f"{n} elements, out=, best of {repeats}; ns per element; vector paths: {isa}")
    print(f"{'function':8} {'loops':>7} {'C loop':>7} {'numpy':>7} {'/numpy':>7} {'/C':>6}")
    only = sys.argv[5].split(",") if len(sys.argv) > 5 else None
    for name, ref in NUMPY.items():
        if only and name not in only:
            continue
        x, y = float_inputs(name, n, rng)
        a, b = np.empty(n, np.uint64), np.empty(n, np.uint64)
        vl.vloop_from_double(x.ctypes.data, a.ctypes.data, n)
        vl.vloop_from_double(y.ctypes.data, b.ctypes.data, n)
        binary = name in BINARY
        out_size = 1 if name in COMPARISONS else 8
        out_v = np.empty(n * out_size, np.uint8)
        out_f = np.empty(n, bool if name in COMPARISONS else np.float64)
        pa, pb, pv = a.ctypes.data, b.ctypes.data if binary else None, out_v.ctypes.data
        cname = ("zelo_" + name).encode()

        def run_loop():
            vl.vloop_run(cname, pa, pb, pv, n, out_size)

        fns = [run_loop]
        cloop = getattr(cl, "cloop_" + name, None)
        if cloop is not None:
            cloop.restype = None
            cloop.argtypes = [ctypes.c_void_p] * 3 + [ctypes.c_size_t]
            out_c = np.empty(n, np.uint64)
            pc = out_c.ctypes.data
            run_loop()
            cloop(pa, b.ctypes.data, pc, n)
            assert out_v.tobytes() == out_c.tobytes(), name
            fns.append(lambda: cloop(pa, b.ctypes.data, pc, n))
        args = (x, y) if binary else (x,)
        fns.append(lambda: ref(*args, out=out_f))
        t = [v / n for v in best(fns, repeats)]
        t_v, t_f = t[0], t[-1]
        t_c = f"{t[1]:7.2f}" if cloop is not None else f"{'-':>7}"
        ratio_c = f"{t_v / t[1]:6.2f}" if cloop is not None else f"{'-':>6}"
        print(f"{name:8} {t_v:7.2f} {t_c} {t_f:7.2f} {t_v / t_f:7.2f} {ratio_c}")


if __name__ == "__main__":
    main()
