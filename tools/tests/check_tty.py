#!/usr/bin/env python3
"""zelo-calc at a terminal: a pseudo-terminal drives the prompt, the session
(variables, ans), Ctrl-C and Ctrl-D and, where it is built with libedit, line
editing, Tab completion and the history file across sessions.

usage: check_tty.py ZELO_CALC ON|OFF   (OFF: built without libedit)
"""
import fcntl
import os
import pty
import re
import select
import subprocess
import sys
import tempfile
import termios
import time

CALC, LIBEDIT = sys.argv[1], sys.argv[2] == "ON"
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)


def controlling_terminal():
    os.setsid()
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)


class Terminal:
    def __init__(self, home, **extra):
        self.master, slave = pty.openpty()
        env = dict(os.environ, TERM="xterm", HOME=home, EDITRC=os.path.join(home, "editrc"))
        env.pop("XDG_STATE_HOME", None)
        env.update(extra)
        # The terminal is the program's controlling terminal, so that Ctrl-C is SIGINT.
        self.proc = subprocess.Popen([CALC], stdin=slave, stdout=slave, stderr=slave, env=env, close_fds=True,
                                     preexec_fn=controlling_terminal)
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

    def end(self, what):
        """Ctrl-D; the exit status, or None (a failure) if the program does not leave."""
        time.sleep(0.2)  # as a person would: after the prompt has settled
        self.send(b"\x04")
        try:
            return self.proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.read_until(rb"$^", timeout=1)
            check(False, f"{what}: still running after Ctrl-D; the terminal shows {self.seen[-300:]!r}")
            self.proc.kill()
            self.proc.wait()
            return None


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

    # Ctrl-C abandons the line being typed: a fresh prompt, the program goes
    # on, and the abandoned line is no line (the next error says line 6 or 7).
    t.send(b"sin(x")
    time.sleep(0.2)
    t.send(b"\x03")
    got = t.read_until(rb"zelo> ")
    check(got is not None and t.proc.poll() is None, f"Ctrl-C: {got!r}, exit status {t.proc.poll()}")
    t.send(b"2 *\r")
    got = t.read_until(rb"zelo> ")
    line = 7 if LIBEDIT else 5
    check(got is not None and b"line %d, column 4: error" % line in got, f"after Ctrl-C: {got!r}")

    if LIBEDIT:
        # Tab completes function names (with their '('), constants and variables.
        t.send(b"sq\t4)\r")
        got = t.read_until(rb"zelo> ")
        check(got is not None and b"\r\n  = 2\r\n" in got, f"Tab completion: {got!r}")
        t.send(b"at\t\t")
        got = t.read_until(rb"atan2\(")
        check(got is not None and b"atan(" in got, f"Tab listing: {got!r}")
        t.send(b"2(1, \x78\t)\r")
        want = value_line(["atan2(1, 1.5@8)"])
        got = t.read_until(re.escape(want))
        check(got is not None and want in got, f"completed variable: want {want!r} in {got!r}")

    # Ctrl-D ends the session; the exit status counts the malformed lines.
    rc = t.end("first session")
    check(rc == 1, f"exit status after Ctrl-D: {rc}")

    if LIBEDIT:
        # The history lasts from one session to the next: ~/.zelo_history, or
        # $XDG_STATE_HOME/zelo/history, readable by its owner only.
        path = os.path.join(home, ".zelo_history")
        check(os.path.exists(path) and os.stat(path).st_mode & 0o077 == 0, f"history file {path}")
        t = Terminal(home)
        check(t.read_until(rb"zelo> ") is not None, "no prompt in the second session")
        t.send(b"\x1b[A" * 2 + b"\r")  # two back, before atan2(1, x): sqrt(4)
        got = t.read_until(rb"zelo> ")
        check(got is not None and b"\r\n  = 2\r\n" in got, f"history of the first session: {got!r}")
        t.end("second session")
        state = os.path.join(home, "state")
        t = Terminal(home, XDG_STATE_HOME=state)
        check(t.read_until(rb"zelo> ") is not None, "no prompt with XDG_STATE_HOME")
        t.send(b"2^10\r")
        t.read_until(rb"zelo> ")
        t.end("session with XDG_STATE_HOME")
        try:
            saved = open(os.path.join(state, "zelo", "history"), "rb").read()
        except OSError as e:
            saved = repr(e).encode()
        check(b"2^10" in saved, f"$XDG_STATE_HOME/zelo/history: {saved!r}")

    # The program says whether it has line editing, as the build found it.
    out = subprocess.run([CALC, "--version"], capture_output=True, text=True, timeout=60).stdout
    check(("line editing: libedit" in out) == LIBEDIT, f"--version: {out!r}")

if failures:
    print("\n".join("FAIL: " + f for f in failures))
    sys.exit(1)
print("zelo-calc at a terminal: all checks passed" + ("" if LIBEDIT else " (without line editing)"))
