"""Every golden vector of tests/golden/vectors.txt, recomputed through the Python package.

The file is read when the tests run (ZELO_GOLDEN_VECTORS names it; by default the
copy in this source tree), one section per exported name; each section is checked
with one vectorized call. What Python cannot reach is left out: the answers for a
null pointer and whether zelo_min_iwl returns its argument.
"""
import collections
import os
import pathlib

import numpy as np
import pytest

import zelo

VECTORS = pathlib.Path(os.environ.get("ZELO_GOLDEN_VECTORS")
                       or pathlib.Path(__file__).resolve().parents[2] / "tests/golden/vectors.txt")

Section = collections.namedtuple("Section", "args results lines inputs outputs")


def read_sections(path):
    sections = {}
    current = None
    for lineno, line in enumerate(path.read_text().splitlines(), 1):
        if not line or line.startswith("#"):
            continue
        if line.startswith("@"):
            _, name, args, results = line.split()
            current = sections.setdefault(name[len("zelo_"):],
                                          Section(args.strip("-"), results, [], [], []))
            continue
        left, right = line.split("=")
        current.lines.append(lineno)
        current.inputs.append([int(t, 16) for t in left.split()])
        current.outputs.append([int(t, 16) for t in right.split()])
    return sections


SECTIONS = read_sections(VECTORS)


def column(words, kind):
    """One column of hex words as the array the Python package uses for that kind."""
    w = np.array(words, dtype=np.uint64)
    if kind == "r":
        r = np.zeros(len(w), zelo.dtype)
        r["mant"] = (w >> np.uint64(32)).astype(np.uint32).view(np.int32)
        r["iwl"] = (w >> np.uint64(16)).astype(np.uint16)
        r["err"] = w.astype(np.uint16)
        return r
    if kind in "il":
        return w.astype(np.uint32).view(np.int32).astype(np.int64 if kind == "l" else np.int32)
    if kind == "d":
        return w.view(np.float64)
    assert kind == "h"
    return w.astype(np.uint16)


def as_array(value):
    """A result of the package as an array: a Number as a 0-d zelo array."""
    return np.asarray(value)


def assert_same(got, expected, kind, section, rows, what):
    got = as_array(got)
    if kind == "r":
        same = ((got["mant"] == expected["mant"]) & (got["iwl"] == expected["iwl"])
                & (got["err"] == expected["err"]))
    elif kind == "d":
        same = got.view(np.uint64) == expected.view(np.uint64)
    else:
        same = got.astype(np.int64) == expected.astype(np.int64)
    bad = np.flatnonzero(~same)
    lines = [f"line {section.lines[rows[k]]}: expected {expected[k]}, got {got[k]}" for k in bad[:10]]
    assert bad.size == 0, f"{what}: {bad.size} mismatches\n" + "\n".join(lines)


def test_every_name_has_vectors():
    names = set(zelo.functions) | set(zelo.constants)
    assert names == set(SECTIONS), "sections and exported names differ"


@pytest.mark.parametrize("name", sorted(zelo.constants))
def test_constant(name):
    section = SECTIONS[name]
    assert_same(zelo.constants[name], column([section.outputs[0][0]], "r")[:1].reshape(()), "r", section, [0], name)


@pytest.mark.parametrize("name", sorted(zelo.functions))
def test_function(name):
    section = SECTIONS[name]
    fn = getattr(zelo, name)
    n = len(section.lines)
    ins = [column([v[k] for v in section.inputs], kind) for k, kind in enumerate(section.args)]
    outs = [column([v[k] for v in section.outputs], kind) for k, kind in enumerate(section.results)]
    rows = np.arange(n)

    if section.results == "iri":
        # int f(zelo_t *, ...): status, record, status for a null pointer. The
        # package returns the record and raises ValueError where the status is
        # nonzero, after writing the (unchanged) records into out.
        status, expected = outs[0], outs[1]
        ok = status == 0
        if not ins:  # zelo_init: no inputs, one vector
            assert_same(fn(), expected[:1].reshape(()), "r", section, rows, name)
            return
        assert_same(fn(*[a[ok] for a in ins]), expected[ok], "r", section, rows[ok], name)
        if not ok.all():
            assert (status[~ok] == -1).all()
            out = np.zeros(int((~ok).sum()), zelo.dtype)
            with pytest.raises(ValueError):
                fn(*[a[~ok] for a in ins], out=out)
            assert_same(out, expected[~ok], "r", section, rows[~ok], name + " (refused)")
        return

    got = fn(*ins)
    if section.results == "ri":  # zelo_min_iwl: the record, and whether it returned its argument
        got = (got,)
    elif section.results == "rrr":  # zelo_modf: fraction, integer part, fraction without one
        assert_same(got[0], outs[2], "r", section, rows, name + " (no integer part)")
    elif len(section.results) == 1:
        got = (got,)
    for k, value in enumerate(got):
        assert_same(value, outs[k], section.results[k], section, rows, f"{name} result {k + 1}")
