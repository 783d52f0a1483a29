#!/usr/bin/env bash
# libFuzzer over the whole interface, over zelo-calc's parser and evaluator
# and over the C text functions, the three at once, each for a bounded time
# (default 60 s): a minute of wall time on two cores instead of three. The committed seeds
# stay untouched: new inputs go to scratch corpora in build/. Any property
# violation, sanitizer report or slow input ends the run with a non-zero status.
set -euo pipefail
seconds="${ZELO_FUZZ_SECONDS:-60}"
cmake --preset fuzz
cmake --build --preset fuzz
work=build/fuzz/corpus
mkdir -p "$work" build/fuzz/artifacts build/fuzz/calc_corpus build/fuzz/text_corpus
# the language's tokens and every function name of the calculator
{ cat fuzz/calc.dict; python3 tools/registry.py --calc-dict; } > build/fuzz/calc.dict
common=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1)
build/fuzz/fuzz/zelo_fuzz "${common[@]}" -artifact_prefix=build/fuzz/artifacts/ \
    "$work" fuzz/corpus > build/fuzz/zelo_fuzz.log 2>&1 &
interface=$!
build/fuzz/fuzz/zelo_calc_fuzz "${common[@]}" -dict=build/fuzz/calc.dict \
    -artifact_prefix=build/fuzz/artifacts/calc- build/fuzz/calc_corpus fuzz/calc_corpus \
    > build/fuzz/zelo_calc_fuzz.log 2>&1 &
calc=$!
build/fuzz/fuzz/zelo_text_fuzz "${common[@]}" -dict=fuzz/text.dict \
    -artifact_prefix=build/fuzz/artifacts/text- build/fuzz/text_corpus fuzz/text_corpus \
    > build/fuzz/zelo_text_fuzz.log 2>&1 &
text=$!
status=0
for run in "zelo_fuzz:$interface" "zelo_calc_fuzz:$calc" "zelo_text_fuzz:$text"; do
    name=${run%%:*}
    if wait "${run##*:}"; then
        echo "== ${name}: passed"; tail -n 12 "build/fuzz/${name}.log"
    else
        status=1
        echo "== ${name}: FAILED"; tail -n 60 "build/fuzz/${name}.log"
    fi
done
exit "$status"
