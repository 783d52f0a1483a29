#!/usr/bin/env bash
# The whole suite, the threads test included, under ThreadSanitizer.
set -euo pipefail
cmake --workflow --preset tsan
