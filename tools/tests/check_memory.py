#!/usr/bin/env python3
"""zelo-calc under an address-space limit: long lines fit in little memory, with
and without a trace, and a line that memory cannot hold gets its one-line error
while the lines around it are still evaluated.

usage: check_memory.py ZELO_CALC
"""
import json
import resource
import subprocess
import sys

CALC = sys.argv[1]
LIMIT = 40 << 20  # bytes of address space
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)


def limited():
    resource.setrlimit(resource.RLIMIT_AS, (LIMIT, LIMIT))


def run(args, stdin):
    return subprocess.run([CALC] + args, input=stdin, capture_output=True, timeout=120, preexec_fn=limited)


def terms(n):
    return "+".join(["1.5"] * n).encode()


# 3 * 10^5 terms need some 12 MB; 10^5 terms with --steps write their trace as
# it is made and hold none of it.
p = run([], terms(300000) + b"\n")
check(p.returncode == 0 and b"\n  = 450000\n" in p.stdout, f"3e5 terms: {p.returncode} {p.stderr[-300:]!r}")
for flag in ("--steps", "--json"):
    p = run([flag, "--trace"], terms(100000) + b"\n")
    tail = p.stdout[-400:]
    check(p.returncode == 0 and (b"450000" not in tail) and (b"150000" in tail),
          f"1e5 terms {flag} --trace: {p.returncode} {p.stderr[-300:]!r} {tail!r}")
    if flag == "--json" and p.returncode == 0:
        obj = json.loads(p.stdout)
        check(len(obj["trace"]) == 2 * 100000 - 1 and obj["value"] == "150000", f"1e5 terms --json: {obj['value']}")

# 2 * 10^6 terms do not fit: the one-line error, exit status 1, the next line evaluated.
big = terms(2000000)
p = run([], b"1+1\n" + big + b"\n2*3\n")
check(p.returncode == 1, f"out of memory: exit status {p.returncode}")
check(p.stderr == b"zelo-calc: line 2: error: out of memory for this %d-byte line\n" % len(big),
      f"out of memory: stderr {p.stderr[-300:]!r}")
check(b"\n  = 2\n" in p.stdout and b"\n  = 6\n" in p.stdout, f"out of memory: stdout {p.stdout[-300:]!r}")
# In --json (with a trace or not) every line stays a JSON object; the failed one says why.
for args in (["--json"], ["--json", "--trace"]):
    p = run(args, b"1+1\n" + big + b"\n2*3\n")
    try:
        objs = [json.loads(l) for l in p.stdout.decode("utf-8").splitlines()]
    except ValueError as e:
        objs = []
        check(False, f"{args}: not JSON lines ({e}): {p.stdout[-300:]!r}")
    if objs:
        check([o["ok"] for o in objs] == [True, False, True], f"{args}: {[o['ok'] for o in objs]}")
        check(objs[1]["where"] == "line 2" and objs[1]["error"].startswith("out of memory"), f"{args}: {objs[1]}")
    check(p.returncode == 1 and p.stderr.count(b"\n") == 1, f"{args}: {p.returncode} {p.stderr[-300:]!r}")

if failures:
    print("\n".join("FAIL: " + f for f in failures))
    sys.exit(1)
print("zelo-calc under a memory limit: all checks passed")
