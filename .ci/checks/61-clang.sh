#!/usr/bin/env bash
# The whole test suite built with clang.
set -euo pipefail
timeout 900 cmake --workflow --preset clang
