"""zelo arrays in Dask: chunks run numpy's ufuncs on the worker processes of a
LocalCluster and give what one process gives, bit for bit (docs/python_dask.py
is the recipe; .ci/checks runs it on 10^8 records)."""
import os
import pathlib
import sys

import numpy as np
import pytest

import zelo

distributed = pytest.importorskip("distributed")
import dask.array as da  # noqa: E402

# The recipe's functions travel to the workers by reference: they import it too.
DOCS = str(pathlib.Path(__file__).resolve().parents[2] / "docs")
sys.path.insert(0, DOCS)
os.environ["PYTHONPATH"] = os.pathsep.join(p for p in (DOCS, os.environ.get("PYTHONPATH")) if p)
import python_dask as recipe  # noqa: E402

N, CHUNK = 3_000_000, 250_000


@pytest.fixture(scope="module")
def client():
    with recipe.cluster(2) as c, distributed.Client(c) as client:
        yield client


def test_chunks_on_worker_processes_equal_one_process(client):
    assert len(client.scheduler_info()["workers"]) == 2
    x = da.arange(N, chunks=CHUNK, dtype=np.int64).map_blocks(recipe.records, dtype=zelo.dtype)
    y = recipe.pipeline(x)
    assert y.dtype == zelo.dtype
    # the records travel back from the workers pickled
    got = y.compute()
    expected = recipe.pipeline(recipe.records(np.arange(N, dtype=np.int64)))
    assert got.dtype == zelo.dtype and got.tobytes() == expected.tobytes()
    assert np.array_equal(recipe.graph(N, CHUNK).compute(), recipe.one_process(N, CHUNK))


def test_records_sent_to_the_workers(client):
    # records made here, pickled to the workers and back
    a = recipe.records(np.arange(400_000, dtype=np.int64))
    x = da.from_array(a, chunks=50_000)
    assert np.abs(x).compute().tobytes() == np.abs(a).tobytes()


def test_a_reduction_folds_each_chunk_then_the_partial_sums(client):
    # Dask sums every chunk (a left fold in index order), then the chunks'
    # sums in chunk order: its result depends on the chunking
    a = recipe.records(np.arange(1_000_000, dtype=np.int64))
    x = da.from_array(a, chunks=100_000)
    got = x.sum(split_every=x.numblocks[0]).compute()
    partial = zelo.array([np.sum(a[k:k + 100_000]) for k in range(0, a.size, 100_000)])
    assert got.tobytes() == np.sum(partial).tobytes()
