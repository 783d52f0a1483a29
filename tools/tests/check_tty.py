#!/usr/bin/env python3
"""zelo-calc at a terminal: a pseudo-terminal drives the prompt, the session
(variables, ans) and, where it is built with libedit, line editing and history.

usage: check_tty.py ZELO_CALC ON|OFF   (OFF: built without libedit)
"""
import os
import pty
import re
import select
import subprocess
import sys
import tempfile
import time

CALC, LIBEDIT = sys.argv[1], sys.argv[2] == "ON"
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)


class Terminal:
    def __init__(self, home):
        self.master, slave = pty.openpty()
        env = dict(os.environ, TERM="xterm", HOME=home, EDITRC=os.path.join(home, "editrc"))
        self.proc = subprocess.Popen([CALC], stdin=slave, stdout=slave, stderr=slave, env=env, close_fds=True)
        os.close(slave)
        self.seen = b""

    def read_until(self, pattern, timeout=20):
        """Reads until pattern (a regex on bytes) matches what arrived since the last match."""
        start = len(self.seen)
        deadline = time.time() + timeout
        while True:
            m = re.search(pattern, self.seen[start:])
            if m:
                return self.seen[start:start + m.end()]
            left = deadline - time.time()
            if left <= 0:
                return None
            r, _, _ = select.select([self.master], [], [], left)
            if not r:
                continue
            try:
                chunk = os.read(self.master, 4096)
            except OSError:
                return None
            if not chunk:
                return None
            self.seen += chunk

    def send(self, data):
        os.write(self.master, data)


def value_line(args):
    """The '= ...' line zelo-calc prints for one expression as an argument."""
    out = subprocess.run([CALC] + args, capture_output=True, text=True, timeout=60).stdout
    return [l for l in out.splitlines() if l.startswith("  = ")][-1].encode()


with tempfile.TemporaryDirectory() as home:
    open(os.path.join(home, "editrc"), "w").close()
    t = Terminal(home)
    check(t.read_until(rb"zelo> ") is not None, f"no prompt: {t.seen!r}")

    # A variable, a function of it and ans, as the same expressions give as arguments.
    t.send(b"x = 1.5@8\r")
    got = t.read_until(rb"zelo> ")
    check(got is not None and b"{0x00c00000, 8, 0}" in got, f"assignment: {got!r}")
    t.send(b"sin(x)\r")
    got = t.read_until(rb"zelo> ")
    want = value_line(["sin(1.5@8)"])
    check(got is not None and want in got, f"sin(x): want {want!r} in {got!r}")
    t.send(b"ans * 2\r")
    got = t.read_until(rb"zelo> ")
    want = value_line(["x = 1.5@8", "sin(x)", "ans * 2"])
    check(got is not None and want in got, f"ans: want {want!r} in {got!r}")

    # A malformed line: the error with its caret, and the prompt again.
    t.send(b"1 +\r")
    got = t.read_until(rb"zelo> ")
    check(got is not None and b"line 4, column 4: error" in got, f"error at the prompt: {got!r}")

    if LIBEDIT:
        # Line editing: Ctrl-A goes to the start of the line, so "2" becomes "1+2".
        t.send(b"2\x011+\r")
        got = t.read_until(rb"zelo> ")
        check(got is not None and b"\r\n  = 3\r\n" in got, f"Ctrl-A editing: {got!r}")
        # History: four lines back is "sin(x)".
        t.send(b"\x1b[A" * 4 + b"\r")
        got = t.read_until(rb"zelo> ")
        want = value_line(["sin(1.5@8)"])
        check(got is not None and want in got, f"history: want {want!r} in {got!r}")

    # Ctrl-D ends the session; the exit status counts the malformed line.
    t.send(b"\x04")
    try:
        rc = t.proc.wait(timeout=20)
    except subprocess.TimeoutExpired:
        t.proc.kill()
        rc = None
    check(rc == 1, f"exit status after Ctrl-D: {rc}")

    # The program says whether it has line editing, as the build found it.
    out = subprocess.run([CALC, "--version"], capture_output=True, text=True, timeout=60).stdout
    check(("line editing: libedit" in out) == LIBEDIT, f"--version: {out!r}")

if failures:
    print("\n".join("FAIL: " + f for f in failures))
    sys.exit(1)
print("zelo-calc at a terminal: all checks passed" + ("" if LIBEDIT else " (without line editing)"))
