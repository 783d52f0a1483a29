#!/usr/bin/env bash
# The benchmarks, the instruction-count driver and the differential check build
# warnings-clean (they are not run here: timings mean nothing on a CI machine).
set -euo pipefail
cmake --preset bench
cmake --build --preset bench
