#!/usr/bin/env bash
# The Cortex-M builds in the emulator: every golden vector of every function on
# the cortex-m0 and cortex-m4 builds (bench/cortexm/golden); then the cycle
# counter's timing model against hand-counted loops, and a reduced run of
# bench/cortexm/run (every function and peer on M0 and M4, two arguments each)
# whose emulated results must equal the debug build's from the test run.
# About 30 s once the cortex-m0 and cortex-m4 builds exist (62-baremetal makes
# them).
set -euo pipefail
cd "$(dirname "$0")/../.."
bench/cortexm/golden
bench/cortexm/test_model.py
host=build/debug/libzelo.so
if [ -e "${host}" ]; then
    bench/cortexm/run --args 2 --verify "${host}"
else
    echo "no ${host} (cmake --workflow --preset test): emulated results not compared"
    bench/cortexm/run --args 2
fi
