#!/usr/bin/env bash
# zelo arrays in Dask on 10^8 records: the chunks run on a LocalCluster of
# worker processes and their results must equal one process's bit for bit
# (docs/python_dask.py compares SHA-256 digests of every chunk). Bounded in time.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset release
cmake --build --preset release --target zelo_python
workers=$(( $(nproc) < 6 ? $(nproc) : 6 ))
PYTHONPATH=build/release/python PYTHONDONTWRITEBYTECODE=1 \
    timeout 900 /usr/bin/python3 docs/python_dask.py 100000000 "${workers}"
