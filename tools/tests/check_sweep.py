#!/usr/bin/env python3
"""zelo-sweep --reduced: stopped after a few shards and resumed, it writes the
same table as one uninterrupted run on one thread; the CSV holds every function
at every word length with its samples' end records, exp at every word length's
integers, every sampled pair and the log-uniform pairs, with the silent and
UNDERFLOW columns; a subset of the functions reuses the shards it shares; a
state directory of another plan is refused."""
import csv
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
import registry  # noqa: E402

SWEEP, OUT = os.path.abspath(sys.argv[1]), sys.argv[2]
UNARY = [f.name for f in registry.swept()]
SWEPT_TO = {f.name: f.sweep.args[0] for f in registry.swept()}
BINARY = [f.name for f in registry.paired()]
PAIR_WL = 10
PER_TASK = 8192
LOG_PAIRS = 4096
COLUMNS = ["silent", "underflow", "underflow_within_0_1pct", "binade_of"]

shutil.rmtree(OUT, ignore_errors=True)
a, b = os.path.join(OUT, "resumed"), os.path.join(OUT, "single")


def sweep(state, *args):
    return subprocess.run([SWEEP, "--state", state, "--reduced", *args], capture_output=True, text=True,
                          timeout=300)


p = sweep(a, "--max-shards", "37", "--threads", "3")
assert p.returncode == 3, (p.returncode, p.stderr)
assert len(os.listdir(os.path.join(a, "shards"))) == 37
p = sweep(a, "--md", os.path.join(OUT, "a.md"), "--csv", os.path.join(OUT, "a.csv"))
assert p.returncode == 0, p.stderr
p = sweep(b, "--threads", "1", "--md", os.path.join(OUT, "b.md"), "--csv", os.path.join(OUT, "b.csv"))
assert p.returncode == 0, p.stderr
for ext in ("csv", "md"):
    ta = open(os.path.join(OUT, "a." + ext), encoding="utf-8").read()
    tb = open(os.path.join(OUT, "b." + ext), encoding="utf-8").read()
    if ext == "md":  # only the wall time of the run differs
        ta, tb = ([l for l in t.splitlines() if not l.startswith("Regenerate")] for t in (ta, tb))
    assert ta == tb, "a resumed run differs from a single one (" + ext + ")"

reader = csv.DictReader(open(os.path.join(OUT, "a.csv"), encoding="utf-8"))
assert all(c in reader.fieldnames for c in COLUMNS), reader.fieldnames
rows = list(reader)
records = {}
for r in rows:
    key = (r["function"], r["kind"], int(r["iwl"]) if r["iwl"] else None)
    records[key] = records.get(key, 0) + int(r["records"])
    n, flagged, silent = int(r["records"]), int(r["flagged"]), int(r["silent"])
    underflow, within = int(r["underflow"]), int(r["underflow_within_0_1pct"])
    assert flagged + int(r["wrong_unflagged"]) <= n, r
    # A silent result has no error bit and is off by more than 1 %; UNDERFLOW is an error bit.
    assert silent <= min(n - flagged, int(r["wrong_unflagged"])) and within <= underflow <= flagged, r
    if r["max_abs_error"]:
        assert float(r["max_abs_error"]) >= 0 and r["max_abs_at"].startswith("{0x"), r
# In a reduced run nothing is exhaustive: the main domains are "reduced" samples.
# Every sample holds its binade's end records besides its draws: five at a word
# length above 0, among them -2^n (mantissa -2^31), 124 at word length 0; sin,
# cos and tan more still.
assert not any(r["kind"] == "exhaustive" for r in rows)
for f in UNARY:
    for w in range(32):
        kind = "reduced" if w <= SWEPT_TO[f] else "sampled"
        got = records.get((f, kind, w))
        assert got is not None and got >= PER_TASK + (5 if w else 124), (f, kind, w, got)
        if f not in ("sin", "cos", "tan"):
            assert got == PER_TASK + (5 if w else 124), (f, w, got)
ends = [r for r in rows if r["function"] == "atan" and r["iwl"] == "20" and r["binade"] == "19"]
assert len(ends) == 1 and ends[0]["records"] == "1", ends  # -2^19 held as mantissa -2^30 at word length 20
for f in ("sin", "cos", "tan"):
    assert records[(f, "sampled", 12)] >= PER_TASK + 5 + 2 * 32 * 5, f  # next to 64 multiples of pi/2
for w in range(32):
    assert records.get(("exp", "integers", w)) >= min(2 << w, PER_TASK), w
for f in BINARY:
    assert sum(1 for r in rows if r["function"] == f and r["kind"] == "pairs") == PAIR_WL * PAIR_WL, f
    lu = [r for r in rows if r["function"] == f and r["kind"] == "log-uniform"]
    assert sum(int(r["records"]) for r in lu) == LOG_PAIRS and all(r["binade_of"] == "true value" for r in lu), f

# Word length 0 is split by binade: half of all mantissas lie in [2^-1, 2^0).
top = [r for r in rows if r["function"] == "sin" and r["iwl"] == "0" and r["binade"] == "0"]
assert len(top) == 1 and abs(int(top[0]["records"]) - PER_TASK // 2) < PER_TASK // 16, top

# Facts from the header, not from the sweep: the square root has 16 significant
# bits, so its error stays below 2^16 units of a 31-bit result's last place and
# every negative argument (half of each word length) carries an error bit.
for r in rows:
    if r["function"] == "sqrt" and r["max_ulp_error"]:
        assert float(r["max_ulp_error"]) < 65536, r
sq = [r for r in rows if r["function"] == "sqrt" and r["iwl"] == "3"]
assert sum(int(r["flagged"]) for r in sq) >= PER_TASK // 2 - PER_TASK // 16, sq

md = open(os.path.join(OUT, "a.md"), encoding="utf-8").read()
assert "reduced run" in md and "exhaustive |" not in md
for f in UNARY + BINARY:
    assert "\n### " + f + "\n" in md, f
    assert "\n| " + f + " | " in md, f  # its row in the summary of silent results
assert "\n### mul on log-uniform operands\n" in md
assert "| silent | UNDERFLOW ≤ 0.1 % |" in md
for f in ("asin", "acos"):  # the envelope within their domain
    assert "\n| " + f + " | −1 ≤ x ≤ 1 | " in md, f
# Figures from samples are lower bounds: every measured maximum of this run is marked.
sin_rows = [l for l in md.split("\n### sin\n")[1].split("\n### ")[0].splitlines() if l.startswith("| 3 | reduced")]
assert len(sin_rows) == 1 and sin_rows[0].split(" | ")[3].startswith("≥"), sin_rows

# A subset of the functions in the same directory runs nothing new: its shards
# are named after their tasks.
p = sweep(a, "--functions", "atan,mul", "--md", os.path.join(OUT, "c.md"), "--csv", os.path.join(OUT, "c.csv"))
assert p.returncode == 0 and " 0 records in" in p.stderr, p.stderr
sub = {r["function"] for r in csv.DictReader(open(os.path.join(OUT, "c.csv"), encoding="utf-8"))}
assert sub == {"atan", "mul"}, sub

# A state directory made by another plan is refused, not mixed in.
p = subprocess.run([SWEEP, "--state", a], capture_output=True, text=True, timeout=60)
assert p.returncode == 1 and "another plan" in p.stderr, (p.returncode, p.stderr)
# Bad options exit with 2 before anything is written; an option where a value
# belongs is a forgotten value, not a directory named after it.
for args, message in ((["--state", "--plan"], "--state needs a value"), (["--bogus"], "unknown argument '--bogus'"),
                      (["--state", a, "--threads", "x"], "--threads needs a number"),
                      (["--plan"], "--state DIR is required")):
    p = subprocess.run([SWEEP, *args], capture_output=True, text=True, timeout=60, cwd=OUT)
    assert p.returncode == 2 and p.stderr.startswith("zelo-sweep: " + message + "\nUsage:"), (args, p.stderr)
assert not os.path.exists(os.path.join(OUT, "--plan"))
print(f"zelo-sweep reduced: {len(rows)} CSV rows, resumed run identical to a single one")
