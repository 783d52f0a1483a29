"""Time of one call of the ufunc zelo.<f>(a[, b], out=o) (numpy's own where it
has one: zelo.sin is np.sin) over 10^7 records against the same loop in C
(python/bench/cloops.c) and against numpy's float64 ufunc of the same name on
the same values, for every one- and two-record function.

    /usr/bin/python3 bench.py path/to/libzelo_cloops.so [records] [repeats]

with the package on PYTHONPATH; the target run-python-bench of the bench preset
does both.

All three run in turns on the same arrays; each figure is the best of the
repeats. The results of the ufunc and the C loop are compared bit for bit first.
"""
import ctypes
import sys
import time

import numpy as np

import zelo
from workload import NUMPY, float_inputs


def inputs(name, n, rng):
    """The benchmark's arguments as records."""
    x, y = float_inputs(name, n, rng)
    return zelo.from_float(x), zelo.from_float(y)


def best(calls, repeats):
    """The best time of each call, measured in turns so that all see the same machine."""
    times = [1 << 62] * len(calls)
    for _ in range(repeats):
        for k, call in enumerate(calls):
            t = time.perf_counter_ns()
            call()
            times[k] = min(times[k], time.perf_counter_ns() - t)
    return times


def main():
    lib = ctypes.CDLL(sys.argv[1])
    n = int(sys.argv[2]) if len(sys.argv) > 2 else 10 ** 7
    repeats = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    rng = np.random.default_rng(2026)
    print(f"{n} records, best of {repeats}, out= given; ns per record; vector loops: {zelo.isa or 'none'}")
    print("| function | zelo ufunc | C loop of scalar calls | ufunc ÷ C loop | numpy float64 | ufunc ÷ float64 |")
    print("|---|--:|--:|--:|--:|--:|")
    ratios = []
    for name, shape in zelo.functions.items():
        if shape not in ("R_R", "R_RR"):
            continue
        a, b = inputs(name, n, rng)
        fn = getattr(zelo, name)
        args = (a,) if shape == "R_R" else (a, b)
        out_py, out_c = np.empty_like(a), np.empty_like(a)
        loop = getattr(lib, "cloop_" + name)
        loop.restype = None
        loop.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t]
        pa, pb, pc = a.ctypes.data, b.ctypes.data, out_c.ctypes.data
        fn(*args, out=out_py)
        loop(pa, pb, pc, n)
        assert out_py.tobytes() == out_c.tobytes(), name
        calls = [lambda: fn(*args, out=out_py), lambda: loop(pa, pb, pc, n)]
        f64 = NUMPY.get(name)
        if f64 is not None:
            fargs = tuple(zelo.to_float(x) for x in args)
            fout = np.empty(n)
            calls.append(lambda: f64(*fargs, out=fout))
        t = best(calls, repeats)
        t_py, t_c = t[0], t[1]
        ratios.append(t_py / t_c)
        f = f"{t[2] / n:.2f} | {t_py / t[2]:.2f}" if f64 is not None else "– | –"
        print(f"| `{name}` | {t_py / n:.2f} | {t_c / n:.2f} | {t_py / t_c:.2f} | {f} |")
    print(f"ratio python/C: median {np.median(ratios):.3f}, max {max(ratios):.3f}")


if __name__ == "__main__":
    main()
