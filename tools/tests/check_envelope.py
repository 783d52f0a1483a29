#!/usr/bin/env python3
"""The accuracy envelope of the registry (include/zelo_registry.h) against the
committed sweep (docs/accuracy.csv), the way zelo-sweep checks it on its run:
over the one-argument rows whose argument binade lies in a line's range, the
largest scaled error of the results without an error bit is within the bound.
Then the envelope lines of zelo.h and of README.md's accuracy table: every
function of the registry's envelope has one, with the registry's range and
bound."""
import csv
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import registry  # noqa: E402

ROOT = registry.ROOT
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def pow2(n, integer):
    return str(1 << n) if integer and 0 <= n <= 16 else f"2^{n}"


def range_text(f):
    """The arguments of a function's envelope line as the documents write them
    (ASCII): its binades, within the function's domain."""
    lo, hi, _ = registry.envelope(f)
    if f.domain == "NONNEG" and lo == registry.ALL_SMALL and hi == 31:
        return "x >= 0"
    if f.domain == "UNIT" and lo == registry.ALL_SMALL and hi >= 1:
        return "-1 <= x <= 1"
    if f.domain == "POSITIVE":
        return f"{pow2(lo - 1, False)} <= x < {pow2(hi, False)}"
    if f.domain == "REALS" and lo == registry.ALL_SMALL:
        return f"-{pow2(hi, True)} <= x < {pow2(hi, True)}"
    return f"the binades {lo} ... {hi}"  # no document form yet: the check below fails and says so


ENVELOPED = [f for f in registry.functions() if f.envelope is not None]

# The registry's lines hold on the committed sweep.
rows = list(csv.DictReader(open(os.path.join(ROOT, "docs", "accuracy.csv"), encoding="utf-8")))
for f in ENVELOPED:
    lo, hi, bound = registry.envelope(f)
    worst, at, records = -1.0, None, 0
    for r in rows:
        if r["function"] != f.name or r["kind"] not in ("exhaustive", "sampled", "reduced"):
            continue
        b = r["binade"]
        inside = lo <= registry.ALL_SMALL if b == "zero" else lo <= int(b) <= hi
        if not inside or int(r["records"]) == 0:
            continue
        records += int(r["records"])
        if r["max_scaled_error"] and float(r["max_scaled_error"]) > worst:
            worst, at = float(r["max_scaled_error"]), r["max_scaled_at"]
    check(records > 0, f"{f.name}: docs/accuracy.csv has no records in its envelope's range")
    check(worst <= bound, f"{f.name}: docs/accuracy.csv measures {worst:g} at {at}, above the envelope's {bound:g}")


def ascii(text):
    return text.replace("≤", "<=").replace("≥", ">=").replace("−", "-").replace("\\|", "|")


# zelo.h: "name  RANGE: within BOUND" in the envelope comment.
header = open(os.path.join(ROOT, "include", "zelo.h"), encoding="utf-8").read()
block = header[header.index("/* Accuracy envelope"):]
block = block[:block.index("*/")]
for f in ENVELOPED:
    m = re.search(r"^ \*   " + re.escape(f.name) + r" +(.*?): within ([0-9.e+-]+)", block, re.M)
    check(m is not None, f"zelo.h has no envelope line 'within ...' for {f.name}")
    if m:
        check(m.group(1) == range_text(f), f"zelo.h: {f.name} for '{m.group(1)}', the registry for '{range_text(f)}'")
        check(float(m.group(2)) == registry.envelope(f)[2],
              f"zelo.h: {f.name} within {m.group(2)}, the registry {registry.envelope(f)[2]:g}")

# README.md: "| `zelo_name` | BOUND | RANGE ... | beyond |".
readme = open(os.path.join(ROOT, "README.md"), encoding="utf-8").read()
for f in ENVELOPED:
    m = re.search(r"^\| `zelo_" + re.escape(f.name) + r"` \| ([0-9.e+-]+) \| (.*?) \|(?!\|)", readme, re.M)
    check(m is not None, f"README.md has no accuracy row for zelo_{f.name}")
    if m:
        check(ascii(m.group(2)).startswith(range_text(f)),
              f"README.md: zelo_{f.name} for '{m.group(2)}', the registry for '{range_text(f)}'")
        check(float(m.group(1)) == registry.envelope(f)[2],
              f"README.md: zelo_{f.name} within {m.group(1)}, the registry {registry.envelope(f)[2]:g}")

if failures:
    print("\n".join("FAIL: " + f for f in failures))
    sys.exit(1)
print(f"envelope: {len(ENVELOPED)} lines hold on docs/accuracy.csv and match zelo.h and README.md")
