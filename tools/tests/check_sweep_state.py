#!/usr/bin/env python3
"""zelo-sweep's state directory under attack: a second run while one holds the
lock stops at once with one line; a FIFO, a link to /dev/zero, a huge file or a
damaged file in place of a shard is ignored (the shard runs again) and in place
of the manifest or the lock refused, never read or waited on; a manifest's run
lines with absurd wall times or thread counts are ignored and dropped; a
stopping signal keeps the wall time spent so far, and the run that resumes
reports the sum."""
import fcntl
import os
import re
import shutil
import signal
import subprocess
import sys
import time

SWEEP, OUT = os.path.abspath(sys.argv[1]), sys.argv[2]
# Two shards of 8316 and 8197 records: a run takes a fraction of a second.
PLAN = ["--reduced", "--functions", "sqrt", "--word-lengths", "0-1"]
SHARD = "sqrt-swept-00-000"
# A full plan of one function on one thread: a minute of work, cut into
# shards of a fraction of a second, for the runs that are interrupted.
LONG = ["--functions", "mul", "--threads", "1"]

shutil.rmtree(OUT, ignore_errors=True)
os.makedirs(OUT)


def sweep(state, *args, timeout=120):
    try:
        return subprocess.run([SWEEP, "--state", state, *args], capture_output=True, text=True, timeout=timeout,
                              stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        raise AssertionError(f"zelo-sweep {' '.join(args)} hung on {state}") from None


def fresh(name):
    d = os.path.join(OUT, name)
    os.makedirs(os.path.join(d, "shards"))
    return d


def read(path):
    return open(path, encoding="utf-8").read()


def regenerate_line(md):
    return next(line for line in read(md).splitlines() if line.startswith("Regenerate"))


def without_regenerate(md):
    return [line for line in read(md).splitlines() if not line.startswith("Regenerate")]


def until(what, cond, limit=60):
    end = time.monotonic() + limit
    while not cond():
        assert time.monotonic() < end, "gave up waiting for " + what
        time.sleep(0.02)


# The reference: one shard run, then the other; the page and the shards' files.
ref = fresh("ref")
p = sweep(ref, *PLAN, "--max-shards", "1")
assert p.returncode == 3, p.stderr
key = re.search(r"^runs 1 plan ([0-9a-f]{16}) ", read(os.path.join(ref, "manifest")), re.M).group(1)
fingerprint = read(os.path.join(ref, "manifest")).splitlines()[0]
p = sweep(ref, *PLAN, "--md", os.path.join(OUT, "ref.md"))
assert p.returncode == 0, p.stderr
good = read(os.path.join(ref, "shards", SHARD))
other = read(os.path.join(ref, "shards", "sqrt-swept-01-000"))
lines = good.splitlines(keepends=True)
assert len(lines) > 4 and re.fullmatch(r"end [0-9a-f]{16}\n", lines[-1]), lines[-1]


def sealed(body):
    """A shard's text with its closing line's check (FNV-1a of all before it), so that
    what is wrong with it is its content, not the check."""
    h = 0xcbf29ce484222325
    for c in body.encode():
        h = ((h ^ c) * 0x100000001b3) % (1 << 64)
    return f"{body}end {h:016x}\n"


body = "".join(lines[:-1])
assert sealed(body) == good


def shard_with_time(seconds, threads):
    return sealed(re.sub(r" seconds \S+ threads \S+\n", f" seconds {seconds} threads {threads}\n", body, count=1))


# ---- a shard's file that is not one: ignored with its reason, run again, replaced.
SHARD_FAULTS = [
    ("fifo", lambda f: os.mkfifo(f), "a FIFO, not a regular file"),
    ("link to /dev/zero", lambda f: os.symlink("/dev/zero", f), "a symbolic link to /dev/zero, not a regular file"),
    ("8 GiB", lambda f: open(f, "wb").truncate(8 << 30), "8589934592 bytes, more than such a file can be"),
    ("a slot line short", lambda f: open(f, "w").write(sealed("".join(lines[:2] + lines[3:-1]))),
     "its counts add up to"),
    ("truncated", lambda f: open(f, "w").write(good[:len(good) // 2]), "does not end with its closing line"),
    ("text after its end", lambda f: open(f, "w").write(good + "0 1 0 0 0 0 0\n"), "does not end with its closing line"),
    ("another shard's", lambda f: open(f, "w").write(other), "its first line is not that of this shard"),
    ("counts past the shard",
     lambda f: open(f, "w").write(sealed(re.sub(r"\n(\d+) (\d+) ", r"\n\1 99999999999 ", body, 1))),
     "counts do not hold together"),
    ("a damaged slot line", lambda f: open(f, "w").write(sealed(body.replace(":", "", 1))), "line 2 is damaged"),
    ("a figure changed in place", lambda f: open(f, "w").write(re.sub(r" 0x1\.", " 0x1.0", good, 1)),
     "its text does not match its closing line's check"),
    ("absurd time", lambda f: open(f, "w").write(shard_with_time("1e308", 1)), "its time, 1e308 s,"),
    ("absurd threads", lambda f: open(f, "w").write(shard_with_time("0.5", 9223372036854775807)),
     "its run's threads, 9223372036854775807, are not 1 ... 1024"),
]
for name, make, reason in SHARD_FAULTS:
    d = fresh("shard " + name)
    path = os.path.join(d, "shards", SHARD)
    make(path)
    md = os.path.join(d, "page.md")
    p = sweep(d, *PLAN, "--md", md)
    assert p.returncode == 0, (name, p.stderr)
    expected = f"zelo-sweep: ignoring {path}: "
    said = [line for line in p.stderr.splitlines() if line.startswith(expected)]
    assert len(said) == 1 and reason in said[0] and said[0].endswith("; the shard runs again"), (name, p.stderr)
    assert os.path.isfile(path) and not os.path.islink(path) and read(path).splitlines()[-1].startswith("end "), name
    assert without_regenerate(md) == without_regenerate(os.path.join(OUT, "ref.md")), name
# A shard of an earlier version closes with a bare "end": still read, not run again.
d = fresh("shard without check")
open(os.path.join(d, "shards", SHARD), "w").write(body + "end\n")
p = sweep(d, *PLAN, "--max-shards", "0")
assert p.returncode == 3 and "8197 left" in p.stderr and "ignoring" not in p.stderr, p.stderr

# A directory where a shard's file belongs cannot be replaced: the run says so and fails.
d = fresh("shard directory")
os.mkdir(os.path.join(d, "shards", SHARD))
p = sweep(d, *PLAN)
assert p.returncode == 1 and "a directory, not a regular file" in p.stderr, p.stderr
assert f"zelo-sweep: cannot write {os.path.join(d, 'shards', SHARD)}: Is a directory" in p.stderr, p.stderr

# ---- a manifest that is not one: refused before any work.
MANIFEST_FAULTS = [
    ("fifo", lambda f: os.mkfifo(f), "a FIFO, not a regular file"),
    ("link to /dev/zero", lambda f: os.symlink("/dev/zero", f), "a symbolic link to /dev/zero, not a regular file"),
    ("8 GiB", lambda f: open(f, "wb").truncate(8 << 30), "8589934592 bytes, more than such a file can be"),
]
for name, make, reason in MANIFEST_FAULTS:
    d = fresh("manifest " + name)
    make(os.path.join(d, "manifest"))
    p = sweep(d, *PLAN)
    assert p.returncode == 1 and p.stderr.startswith(f"zelo-sweep: cannot use {d}/manifest: {reason}") and \
        p.stderr.endswith("; remove the directory or choose another one\n") and p.stderr.count("\n") == 1, (name, p.stderr)
    assert os.listdir(os.path.join(d, "shards")) == [], name
# A manifest of binary garbage is another directory's; its text is shown without control characters.
d = fresh("manifest garbage")
open(os.path.join(d, "manifest"), "wb").write(b"\x1b[2J\x00\xff garbage\n")
p = sweep(d, *PLAN)
assert p.returncode == 1 and "holds a run of another plan or library build:\n  ?[2J?? garbage\n" in p.stderr, p.stderr

# ---- run lines that no run writes: ignored with their line, dropped when the manifest is written again.
BAD_RUNS = [
    (f"runs 1 plan {key} elapsed 1e308 threads 1 1 records 5", "elapsed 1e308 s is no wall time of a run"),
    (f"runs 1 plan {key} elapsed -3 threads 1 1 records 5", "elapsed -3 s is no wall time of a run"),
    (f"runs 1 plan {key} elapsed 5.000 threads 9223372036854775807 9223372036854775807 records 5",
     "threads 9223372036854775807 is not 1 ... 1024"),
    (f"runs 1 plan {key} elapsed 5.000 threads 4 2 records 5", "threads 4 to 2 is not 1 ... 1024"),
    (f"runs 0 plan {key} elapsed 5.000 threads 1 1 records 5", "a count of 0 runs"),
    (f"runs 1 plan {key} elapsed nan threads 1 1 records 5", "not the line of a run"),
    ("1.67e+306 minutes on 9223372036854775807 threads", "not the line of a run"),
]
d = fresh("manifest runs")
manifest = os.path.join(d, "manifest")
kept = f"runs 1 plan {key} elapsed 60.000 threads 3 3 records 8316"
open(manifest, "w").write("\n".join([fingerprint, *(line for line, _ in BAD_RUNS), kept]) + "\n")
md = os.path.join(d, "page.md")
p = sweep(d, *PLAN, "--threads", "2", "--md", md)
assert p.returncode == 0, p.stderr
for i, (_, reason) in enumerate(BAD_RUNS[:5]):
    assert f"zelo-sweep: {manifest}, line {i + 2}: ignored, {reason}\n" in p.stderr, (reason, p.stderr)
assert f"zelo-sweep: {manifest}: 2 more lines ignored\n" in p.stderr, p.stderr
after = read(manifest).splitlines()
assert after[:2] == [fingerprint, kept] and len(after) == 3 and after[2].startswith(f"runs 1 plan {key} "), after
assert "e+" not in regenerate_line(md) and "in 2 runs on 2 to 3 threads" in regenerate_line(md), regenerate_line(md)

# ---- the lock: held, a second run stops at once with one line and runs nothing; --plan still prints.
d = fresh("locked")
with open(os.path.join(d, "lock"), "w") as held:
    fcntl.flock(held, fcntl.LOCK_EX)
    held.write("4242\n")
    held.flush()
    p = sweep(d, *PLAN)
    assert p.returncode == 1 and p.stderr == (f"zelo-sweep: another run (pid 4242) is working in {d}; wait for it "
                                              "to end or choose another --state\n"), p.stderr
    assert not os.path.exists(os.path.join(d, "manifest")) and os.listdir(os.path.join(d, "shards")) == []
    p = sweep(d, *PLAN, "--plan")
    assert p.returncode == 0 and "another run (pid 4242) is working in" in p.stderr and "2 shards" in p.stderr
    assert not os.path.exists(os.path.join(d, "manifest"))
p = sweep(d, *PLAN)  # released
assert p.returncode == 0, p.stderr
for name, make in (("fifo", lambda f: os.mkfifo(f)), ("link", lambda f: os.symlink("/dev/zero", f))):
    d = fresh("lock " + name)
    make(os.path.join(d, "lock"))
    p = sweep(d, *PLAN)
    assert p.returncode == 1 and p.stderr.startswith(f"zelo-sweep: cannot lock {d}/lock: ") and \
        "not a regular file" in p.stderr, (name, p.stderr)
# What a killed run left half written goes; files of other names stay.
d = fresh("stale")
for name in (f"shards/{SHARD}.tmp.99999", "shards/x.tmp", "manifest.tmp.12", "notes.tmp", "shards/keep.tmp.x"):
    open(os.path.join(d, name), "w").write("half")
p = sweep(d, *PLAN)
assert p.returncode == 0, p.stderr
assert sorted(os.listdir(d)) == ["lock", "manifest", "notes.tmp", "shards"], os.listdir(d)
assert sorted(os.listdir(os.path.join(d, "shards"))) == ["keep.tmp.x", SHARD, "sqrt-swept-01-000"]

# ---- stopping signals: the run in progress holds the lock against a second one, stops
# within a moment of the signal, keeps its finished shards and its wall time; the run
# that resumes reports the sum of all of them.
d = fresh("interrupted")
manifest = os.path.join(d, "manifest")
elapsed = []
for sig in (signal.SIGINT, signal.SIGTERM):
    before = len(os.listdir(os.path.join(d, "shards")))
    run = subprocess.Popen([SWEEP, "--state", d, *LONG], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, text=True)
    try:
        until("the lock", lambda: os.path.exists(os.path.join(d, "lock")) and
              read(os.path.join(d, "lock")) == f"{run.pid}\n")
        p = sweep(d, *LONG)
        assert p.returncode == 1 and p.stderr == (f"zelo-sweep: another run (pid {run.pid}) is working in {d}; wait "
                                                  "for it to end or choose another --state\n"), p.stderr
        until("a finished shard", lambda: len([s for s in os.listdir(os.path.join(d, "shards")) if ".tmp" not in s])
              > before)
        run.send_signal(sig)
        err = run.communicate(timeout=30)[1]
    finally:
        if run.poll() is None:
            run.kill()
            run.wait()
    assert run.returncode == 128 + sig, (sig, run.returncode, err)
    assert "(interrupted; finished shards kept)\n" in err and "; run the same command again to resume\n" in err, err
    runs = read(manifest).splitlines()[1:]
    assert len(runs) == len(elapsed) + 1, runs
    elapsed.append(float(runs[-1].split()[5]))
    total = float(re.search(r"this plan so far: ([\d.]+) s of wall time in (\d+) runs?", err).group(1))
    assert elapsed[-1] > 0 and abs(total - sum(elapsed)) < 0.1, (elapsed, err)
    shards = os.listdir(os.path.join(d, "shards"))
    assert len(shards) > before and not any(".tmp" in s for s in shards), shards
p = sweep(d, "--functions", "mul", "--threads", "2", "--max-shards", "2")
assert p.returncode == 3, p.stderr
own = float(re.search(r" records in ([\d.]+) s on 2 threads\n", p.stderr).group(1))
m = re.search(r"this plan so far: ([\d.]+) s of wall time in 3 runs\n", p.stderr)
assert m and abs(float(m.group(1)) - (sum(elapsed) + own)) < 0.15, (elapsed, own, p.stderr)

# ---- the page's wall time is the sum of the plan's runs.
d = fresh("summed")
p = sweep(d, *PLAN, "--max-shards", "1", "--threads", "4")
assert p.returncode == 3, p.stderr
manifest = os.path.join(d, "manifest")
text = re.sub(r" elapsed [\d.]+ ", " elapsed 120.000 ", read(manifest))
open(manifest, "w").write(text)
md = os.path.join(d, "page.md")
p = sweep(d, *PLAN, "--threads", "1", "--md", md)
assert p.returncode == 0 and "this plan so far: 120.0 s of wall time in 2 runs\n" in p.stderr, p.stderr
assert regenerate_line(md) == "Regenerate it (this run: about 2 minutes of wall time in 2 runs on 1 to 4 threads):"
# A plan whose shards all came from another plan's runs says so instead.
p = sweep(d, "--reduced", "--functions", "sqrt", "--word-lengths", "1", "--md", md)
assert p.returncode == 0, p.stderr
assert regenerate_line(md) == "Regenerate it (this run: every shard came from runs of other plans):"

print(f"zelo-sweep state: {len(SHARD_FAULTS)} damaged shards, {len(MANIFEST_FAULTS) + 1} damaged manifests, "
      f"{len(BAD_RUNS)} bad run lines, the lock and 2 stopping signals handled")
