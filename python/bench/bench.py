"""Time of one call of the ufunc zelo.<f>(a[, b], out=o) (numpy's own where it
has one: zelo.sin is np.sin) over 10^6 records against the same loop in C
(python/bench/cloops.c), for every one- and two-record function.

    /usr/bin/python3 bench.py path/to/libzelo_cloops.so [records] [repeats]

with the package on PYTHONPATH; the target run-python-bench of the bench preset
does both.

Both run on the same arrays; each figure is the best of the repeats. The
results of both are compared bit for bit first.
"""
import ctypes
import sys
import time

import numpy as np

import zelo


def inputs(name, n, rng):
    """Arguments in the range a user would pass (the library's fast paths included)."""
    u = rng.random(n)
    if name in ("sin", "cos", "tan"):
        x = u * 2 * np.pi
    elif name in ("exp", "sinh", "cosh", "tanh"):
        x = u * 20 - 10
    elif name in ("asin", "acos"):
        x = u * 2 - 1
    elif name in ("log", "log2", "log10", "sqrt", "pow"):
        x = u * 1000
    else:
        x = (u - 0.5) * 2000
    return zelo.from_float(x), zelo.from_float(rng.random(n) * 4 - 2 if name != "pow" else rng.random(n) * 3)


def best(python, c, repeats):
    """The best times of both, measured in turns so that both see the same machine."""
    t_py = t_c = None
    for _ in range(repeats):
        t = time.perf_counter_ns()
        python()
        t_py = min(t_py or 1 << 62, time.perf_counter_ns() - t)
        t = time.perf_counter_ns()
        c()
        t_c = min(t_c or 1 << 62, time.perf_counter_ns() - t)
    return t_py, t_c


def main():
    lib = ctypes.CDLL(sys.argv[1])
    n = int(sys.argv[2]) if len(sys.argv) > 2 else 10 ** 6
    repeats = int(sys.argv[3]) if len(sys.argv) > 3 else 15
    rng = np.random.default_rng(2026)
    print(f"{n} records, best of {repeats}; ns per record")
    print(f"{'function':10} {'python':>8} {'C':>8} {'ratio':>6}")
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
        t_py, t_c = best(lambda: fn(*args, out=out_py), lambda: loop(pa, pb, pc, n), repeats)
        ratios.append(t_py / t_c)
        print(f"{name:10} {t_py / n:8.2f} {t_c / n:8.2f} {t_py / t_c:6.3f}")
    print(f"ratio python/C: median {np.median(ratios):.3f}, max {max(ratios):.3f}")


if __name__ == "__main__":
    main()
