#!/usr/bin/env bash
# libFuzzer over the whole interface, then over zelo-calc's parser and
# evaluator, then over the C text functions, each for a bounded time (default
# 60 s each). The committed seeds
# stay untouched: new inputs go to scratch corpora in build/. Any property
# violation, sanitizer report or slow input ends the run with a non-zero status.
set -euo pipefail
seconds="${ZELO_FUZZ_SECONDS:-60}"
cmake --preset fuzz
cmake --build --preset fuzz
work=build/fuzz/corpus
mkdir -p "$work" build/fuzz/artifacts
build/fuzz/fuzz/zelo_fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix=build/fuzz/artifacts/ "$work" fuzz/corpus
mkdir -p build/fuzz/calc_corpus
# the language's tokens and every function name of the calculator
{ cat fuzz/calc.dict; python3 tools/registry.py --calc-dict; } > build/fuzz/calc.dict
build/fuzz/fuzz/zelo_calc_fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -dict=build/fuzz/calc.dict -print_final_stats=1 -artifact_prefix=build/fuzz/artifacts/calc- \
    build/fuzz/calc_corpus fuzz/calc_corpus
mkdir -p build/fuzz/text_corpus
build/fuzz/fuzz/zelo_text_fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -dict=fuzz/text.dict -print_final_stats=1 -artifact_prefix=build/fuzz/artifacts/text- \
    build/fuzz/text_corpus fuzz/text_corpus
