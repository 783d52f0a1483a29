#!/usr/bin/env python3
"""zelo-calc as a program: JSON read back, text output, stdin, exit statuses."""
import json
import math
import os
import random
import re
import subprocess
import sys
from fractions import Fraction

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
import registry  # noqa: E402

CALC = sys.argv[1]
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)


def run(args, stdin=None):
    p = subprocess.run([CALC] + args, input=stdin, capture_output=True, text=True, timeout=60)
    return p.returncode, p.stdout, p.stderr


def value_of(rec):
    mant = int(rec["mant"], 16)
    if mant >= 2**31:
        mant -= 2**32
    return Fraction(mant) * Fraction(2) ** (rec["iwl"] - 31)


# --steps (and -s): the trace with the steps inside the elementary functions.
for flag in ("--steps", "-s"):
    rc, out, err = run([flag, "sin(1.0)", "-1.5*2"])
    check(rc == 0, f"{flag} exit status {rc}: {err}")
    check("  zelo_sin({0x40000000, 1, 0}) = {0x35daa900, 1, 0}" in out, f"{flag}: no sin call line in {out!r}")
    check("      - octant 1\n" in out, f"{flag}: no octant step in {out!r}")
    check("      div({0x5124d29e, 6, 0}, {0x606e522e, 6, 0}) = {0x35daa900, 1, 0}" in out,
          f"{flag}: no final division in {out!r}")
rc, out, err = run(["--json", "--steps", "exp(10.5)"])
obj = json.loads(out)
steps = obj["trace"][-1]["steps"]
check(steps[0] == {"step": "frac", "args": [{"mant": "0x2a000000", "iwl": 5, "err": 0}],
                   "result": {"mant": "0x02000000", "iwl": 5, "err": 0}}, f"--json --steps first step {steps[0]}")
check(steps[-1]["result"] == obj["trace"][-1]["result"], f"--json --steps last step {steps[-1]}")

# --json --trace, parsed back: one object per expression.
rc, out, err = run(["--json", "--trace", "sin(1.0)", "1 < 2", "sqrt(-4)"])
check(rc == 0, f"--json exit status {rc}: {err}")
lines = out.splitlines()
check(len(lines) == 3, f"--json gave {len(lines)} lines")
objs = [json.loads(l) for l in lines]
sin = objs[0]
check(sin["expression"] == "sin(1.0)" and sin["ok"] is True and sin["type"] == "record", f"sin header {sin}")
check((sin["mant"], sin["iwl"], sin["err"]) == ("0x35daa900", 1, 0), f"sin record {sin}")
check(sin["mant_int"] == 0x35DAA900 and sin["errors"] == [], f"sin mant_int/errors {sin}")
exact = value_of(sin)
check(Fraction(sin["value"]) == exact, f"sin value {sin['value']} is not the record's exact value")
check(abs(sin["long_double"] - math.sin(1.0)) < 1e-15, f"sin long double {sin['long_double']}")
check(abs(sin["abs_error"] - abs(float(exact) - math.sin(1.0))) < 1e-12, f"sin abs_error {sin['abs_error']}")
check(abs(sin["ulp_error"] - (float(exact) - math.sin(1.0)) * 2**30) < 1e-3, f"sin ulp_error {sin['ulp_error']}")
calls = [t["call"] for t in sin["trace"]]
check(calls == ["zelo_init_d", "zelo_sin"], f"sin trace {calls}")
check(sin["trace"][1]["args"] == ["{0x40000000, 1, 0}"], f"sin trace args {sin['trace'][1]}")
check(sin["trace"][1]["result"] == {"mant": "0x35daa900", "iwl": 1, "err": 0}, f"sin trace result {sin['trace'][1]}")
cmp = objs[1]
check(cmp["type"] == "int" and cmp["int"] == 1 and cmp["long_double"] == 1, f"comparison {cmp}")
check([t["call"] for t in cmp["trace"]] == ["zelo_init_i", "zelo_init_i", "zelo_lss"], f"comparison trace {cmp}")
root = objs[2]
check((root["mant"], root["iwl"], root["err"], root["errors"]) == ("0x40000000", 2, 4, ["DOMAIN"]), f"sqrt(-4) {root}")
check(root["long_double"] is None and root["abs_error"] is None, f"sqrt(-4) reference {root}")

# A malformed expression in --json mode: an error object, the others still run.
rc, out, err = run(["--json", "2+", "1"])
check(rc == 1, f"malformed --json exit status {rc}")
objs = [json.loads(l) for l in out.splitlines()]
check(len(objs) == 2 and objs[0]["ok"] is False and objs[0]["column"] == 3, f"malformed --json {out}")
check(objs[0]["where"] == "argument 1" and "expected a number" in objs[0]["error"], f"malformed --json {out}")
check(objs[1]["ok"] is True and objs[1]["mant"] == "0x40000000", f"after malformed --json {out}")

# Reports are separated by one blank line; a failed expression leaves no gap.
rc, out, err = run(["1 +", "2", "3"])
check(rc == 1 and out.startswith("2\n") and out.count("\n\n") == 1 and "\n\n3\n" in out, f"separators: {out!r}")

# Text output of one expression.
rc, out, err = run(["sin(1.0)"])
check(rc == 0, f"text exit status {rc}")
check("= 0.8414709568023681640625\n" in out, f"text value: {out}")
check("{0x35daa900, 1, 0}" in out and "error bits: none" in out, f"text record: {out}")
check("long double  0.84147098480789650" in out, f"text long double: {out}")
check("30.07 units of the last place (2^-30), zelo below" in out, f"text error: {out}")

# --trace in text form names each call with operand and result records.
rc, out, err = run(["--trace", "1/3"])
check("  zelo_div({0x40000000, 1, 0}, {0x30000000, 3, 0}) = {" in out, f"text trace: {out}")

# Standard input: one expression per line, comments and blank lines skipped,
# a malformed line reported with line, column and caret, the next line read.
rc, out, err = run([], stdin="sin(1.0)\n# a comment\n\n1 +* 2\ncos(1.0)\n")
check(rc == 1, f"stdin exit status {rc}")
check("{0x35daa900, 1, 0}" in out and "{0x22945016, 1, 0}" in out, f"stdin results: {out}")
err_lines = err.splitlines()
check(len(err_lines) == 3, f"stdin error lines: {err!r}")
if len(err_lines) == 3:
    check(err_lines[0].startswith("zelo-calc: line 4, column 4: error: "), f"stdin error line: {err_lines[0]}")
    check(err_lines[1] == "    1 +* 2", f"stdin echo: {err_lines[1]!r}")
    check(err_lines[2] == "       ^", f"stdin caret: {err_lines[2]!r}")
rc, out, err = run([], stdin="1\n2\n")
check(rc == 0, f"stdin all good exit status {rc}")

# An argument starting with '-' is an expression; '--' ends the options.
rc, out, err = run(["-1.5*2"])
check(rc == 0 and "= -3\n" in out, f"negative expression: {rc} {out} {err}")
rc, out, err = run(["--", "--1"])
check(rc == 0 and "= 1\n" in out, f"after --: {rc} {out} {err}")

# After '--' even '-' is an expression: a parse error with its caret, exit 1.
rc, out, err = run(["--", "-"])
check(rc == 1 and err.splitlines()[1:] == ["    -", "     ^"], f"-- -: {rc} {err!r}")

# Bad input of every kind ends in one error with a caret, or a result, and
# exit 1 or 0: a NUL inside a line, nesting far beyond the limit, a long chain.
p = subprocess.run([CALC], input=b"1 +\0 2\n3\n", capture_output=True, timeout=60)
check(p.returncode == 1 and p.stderr.endswith(b"\n    1 +? 2\n       ^\n") and b"= 3\n" in p.stdout,
      f"NUL: {p.returncode} {p.stderr!r}")
for deep in ["(" * 10000 + "1" + ")" * 10000, "-" * 10000 + "1", "sin(" * 10000 + "1" + ")" * 10000]:
    rc, out, err = run(["--", deep])
    check(rc == 1 and len(err.splitlines()) == 3 and "nested deeper than" in err, f"deep {deep[:5]}: {rc} {err[:200]!r}")
rc, out, err = run(["+".join(["1"] * 20000)])
check(rc == 0 and "= 20000\n" in out, f"long chain: {rc} {err[:200]!r}")

# A byte that is not UTF-8 still gives a line of valid JSON, with U+FFFD for it.
p = subprocess.run([CALC, "--json"], input=b"1 + \xff\n", capture_output=True, timeout=60)
obj = json.loads(p.stdout.decode("utf-8"))
check(p.returncode == 1 and obj["expression"] == "1 + \ufffd" and obj["ok"] is False, f"not UTF-8: {p.stdout!r}")

# Random bytes, alone and among pieces of the language, give one line of strict
# JSON (UTF-8, no raw control characters) per expression, with and without a
# trace, from standard input and from arguments.
rng = random.Random(20261221)
pieces = [b"sin(", b"1.5", b"+", b"*", b"-", b")", b"{0x40000000, 1}", b"x = ", b"ans", b"pow(2, ", b",", b"0.1",
          b"\xff", b"\xc0\xaf", b"\xed\xa0\x80", b"\xf4\x90\x80\x80", b"\xcf\x80", b"\xe2\x82", b"\x00", b"\x1b[A",
          b"\"", b"\\", b"\t", b"\r"]
lines = []
for i in range(3000):
    if i % 2:
        line = bytes(rng.randrange(256) for _ in range(rng.randrange(1, 60)))
    else:
        line = b"".join(rng.choice(pieces) if rng.random() < 0.7 else bytes([rng.randrange(256)])
                        for _ in range(rng.randrange(1, 12)))
    lines.append(line.replace(b"\n", b""))
expected = sum(1 for l in lines if l.strip(b" \t\r") and not l.lstrip(b" \t\r").startswith(b"#"))
for args in (["--json"], ["--json", "--trace"], ["--json", "--steps"]):
    p = subprocess.run([CALC] + args, input=b"\n".join(lines) + b"\n", capture_output=True, timeout=120)
    out = p.stdout.split(b"\n")
    check(out[-1] == b"" and len(out) - 1 == expected, f"{args} random bytes: {len(out) - 1} lines for {expected}")
    bad = []
    for l in out[:-1]:
        try:
            obj = json.loads(l.decode("utf-8"), strict=True)
            check(isinstance(obj, dict) and isinstance(obj["ok"], bool), f"{args}: {obj!r}")
        except ValueError as e:
            bad.append((l[:80], str(e)))
    check(not bad, f"{args} random bytes: {len(bad)} of {len(out) - 1} lines are not JSON, e.g. {bad[:2]}")
argv_lines = [l.replace(b"\0", b"") for l in lines[:200] if l.replace(b"\0", b"")]
p = subprocess.run([CALC, "--json", "--"] + argv_lines, capture_output=True, timeout=120)
bad = 0
for l in p.stdout.splitlines():
    try:
        json.loads(l.decode("utf-8"))
    except ValueError:
        bad += 1
check(len(p.stdout.splitlines()) == len(argv_lines) and bad == 0, f"random arguments: {bad} lines not JSON")

# Variables and ans last across the arguments and across the lines of stdin.
rc, out, err = run(["x = 1.5@8", "x * 2", "ans + x"])
check(rc == 0 and "{0x00c00000, 8, 0}" in out and "= 3\n" in out and "= 4.5\n" in out, f"variables: {rc} {out} {err}")
rc, out, err = run([], stdin="y = 2\ny * y\nans\n")
check(rc == 0 and out.count("= 4\n") == 2, f"variables on stdin: {out!r} {err!r}")

# The bit view and the stated input conversion, in text and JSON.
rc, out, err = run(["1.5", "0.1"])
check("  bits         001.10000000000000000000000000000\n" in out, f"bits: {out}")
check("  input        0.1 is held as 0.09999999962747097015380859375 {0x06666666, 1, 0} (truncated toward zero)\n"
      in out, f"conversion: {out}")
rc, out, err = run(["--json", "1e400 + 1.5"])
obj = json.loads(out)
check(obj["bits"] == "01111111111111111111111111111111." and
      obj["inputs"] == [{"typed": "1e400", "held": "2147483647",
                         "record": {"mant": "0x7fffffff", "iwl": 31, "err": 1}}] and
      obj["inputs_left_out"] == 0, f"json inputs: {obj}")
rc, out, err = run(["--json", "0.1 < 1"])
obj = json.loads(out)
check(obj["type"] == "int" and [i["typed"] for i in obj["inputs"]] == ["0.1"], f"json inputs of an int: {obj}")

# Bad options exit with 2.
for args in (["--bogus"], ["--points", "5", "1"], ["--accuracy"], ["--accuracy", "d", "--points", "1"],
             ["--accuracy", "d", "1"], ["--points=x", "--accuracy", "d"], ["-"],
             ["--accuracy", "--json"], ["--accuracy", "-t"]):
    rc, out, err = run(args)
    check(rc == 2 and "zelo-calc:" in err, f"{args}: exit status {rc}, stderr {err!r}")
# An option right after --accuracy is a forgotten directory, not its name.
rc, out, err = run(["--accuracy", "--json"])
check(err.startswith("zelo-calc: --accuracy needs a directory\n"), f"--accuracy --json: {err!r}")

# --version: the header's version and whether line editing is built in.
rc, out, err = run(["--version"])
check(rc == 0 and re.fullmatch(r"zelo-calc \d+\.\d+\.\d+ \(line editing: (libedit|none)\)\n", out), f"--version: {out!r}")

# --help documents options, syntax and every function.
rc, out, err = run(["--help"])
check(rc == 0, f"--help exit status {rc}")
for word in ["--trace", "--json", "--accuracy", "--points", "zelo_init_d", "zelo_init_i", "zelo_init_mask",
             "pi", "min", "max", "Exit status", "ans", "1.5@8", "256 levels deep", "line editing"] + \
        registry.calc_names():
    check(word in out, f"--help does not mention {word}")

if failures:
    print("\n".join("FAIL: " + f for f in failures))
    sys.exit(1)
print("zelo-calc command line: all checks passed")
