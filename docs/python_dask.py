"""zelo records in Dask: the chunks of a dask.array run numpy's ufuncs on the
worker processes of a LocalCluster, and the result is bit for bit what one
process computes.

    PYTHONPATH=build/release/python /usr/bin/python3 docs/python_dask.py [records] [workers] [chunk]

Each chunk makes its own records from their indices on a worker, runs
np.sin(x) * 2 + x on them and sends back the SHA-256 of its result; one
process does the same chunk after chunk. The digests must agree (exit status
1 otherwise); the times of both are printed.
"""
import hashlib
import logging
import sys
import time

import dask
import dask.array as da
import numpy as np
from distributed import Client, LocalCluster

import zelo

def records(index):
    """Records made from their indices: mantissas spread over 32 bits, word lengths 0 ... 7."""
    r = np.empty(index.shape, zelo.dtype)
    spread = (index.astype(np.uint64) * np.uint64(0x9E3779B97F4A7C15)) >> np.uint64(32)
    r["mant"] = spread.astype(np.uint32).view(np.int32)
    r["iwl"] = index % 8
    r["err"] = 0
    return r


def pipeline(x):
    return np.sin(x) * 2 + x


def digest(block):
    return np.frombuffer(hashlib.sha256(np.ascontiguousarray(block).tobytes()).digest(), np.uint8)


def one_process(n, chunk):
    """The digests of every chunk's result, computed here chunk after chunk."""
    parts = []
    for start in range(0, n, chunk):
        index = np.arange(start, min(start + chunk, n), dtype=np.int64)
        parts.append(digest(pipeline(records(index))))
    return np.concatenate(parts)


def graph(n, chunk):
    """The same work as a dask.array graph: records, pipeline, one digest per chunk."""
    x = da.arange(n, chunks=chunk, dtype=np.int64).map_blocks(records, dtype=zelo.dtype)
    return pipeline(x).map_blocks(digest, chunks=(32,), dtype=np.uint8)


def cluster(workers):
    """A LocalCluster of worker processes, one thread each, on this machine only."""
    return LocalCluster(n_workers=workers, threads_per_worker=1, processes=True, host="127.0.0.1",
                        dashboard_address=None, silence_logs=logging.ERROR)


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 10**8
    workers = int(sys.argv[2]) if len(sys.argv) > 2 else 6
    chunk = int(sys.argv[3]) if len(sys.argv) > 3 else 10**6
    t = time.perf_counter()
    local = one_process(n, chunk)
    t_local = time.perf_counter() - t
    with dask.config.set({"distributed.comm.timeouts.connect": "60s"}), cluster(workers) as c, Client(c):
        graph(workers * chunk, chunk).compute()  # a smaller run first: the workers start up
        t = time.perf_counter()
        spread = graph(n, chunk).compute()
        t_dask = time.perf_counter() - t
    same = np.array_equal(local, spread)
    print(f"{n} records in chunks of {chunk}: one process {t_local:.2f} s, "
          f"{workers} Dask worker processes {t_dask:.2f} s (x{t_local / t_dask:.2f}); "
          f"results {'identical' if same else 'DIFFERENT'}")
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main())
