#!/usr/bin/env bash
# libFuzzer over the whole interface for a bounded time (default 60 s). The
# committed seeds stay untouched: new inputs go to a scratch corpus in build/.
# Any property violation or sanitizer report ends the run with a non-zero status.
set -euo pipefail
seconds="${ZELO_FUZZ_SECONDS:-60}"
cmake --preset fuzz
cmake --build --preset fuzz
work=build/fuzz/corpus
mkdir -p "$work" build/fuzz/artifacts
build/fuzz/fuzz/zelo_fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix=build/fuzz/artifacts/ "$work" fuzz/corpus
