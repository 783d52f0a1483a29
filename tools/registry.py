#!/usr/bin/env python3
"""The function registry (include/zelo_registry.h) for Python readers: the rows
of ZELO_REGISTRY and ZELO_STREAMS, parsed from the header's text.

    import registry
    for f in registry.functions(): f.name, f.shape, f.envelope, ...

A column is None for NONE, a number or string for a literal, an identifier as
a string, and a Tag(tag, args) for TAG(args).

Run as a script, it prints the tokens of zelo-calc's function names for
libFuzzer's dictionary (--calc-dict).
"""
import collections
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HEADER = os.path.join(ROOT, "include", "zelo_registry.h")

COLUMNS = ["shape", "name", "calc", "ref", "domain", "stream", "sweep", "envelope", "plot", "x86", "miss", "m0"]
Function = collections.namedtuple("Function", COLUMNS)
Stream = collections.namedtuple("Stream", ["name", "draw"])
Tag = collections.namedtuple("Tag", ["tag", "args"])

ALL_SMALL = -31  # the lower binade of BELOW(hi, bound): every argument below 2^hi


def _split(text):
    """Top-level comma-separated parts of text, honouring brackets and strings."""
    parts, depth, cur, i = [], 0, "", 0
    while i < len(text):
        c = text[i]
        if c == '"':
            j = text.index('"', i + 1)
            cur += text[i:j + 1]
            i = j + 1
            continue
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        if c == "," and depth == 0:
            parts.append(cur.strip())
            cur = ""
        else:
            cur += c
        i += 1
    if cur.strip():
        parts.append(cur.strip())
    return parts


def _value(text):
    if text == "NONE":
        return None
    m = re.fullmatch(r"([A-Z_]+)\((.*)\)", text, re.S)
    if m:
        return Tag(m.group(1), [_value(a) for a in _split(m.group(2))] if m.group(1) != "EXPR" else [m.group(2)])
    if text.startswith('"'):
        return text[1:-1]
    if re.fullmatch(r"-?0x[0-9a-fA-F.]+p[+-]?[0-9]+", text):  # 0x1p-30
        return float.fromhex(text)
    m = re.fullmatch(r"(-?[0-9.e+-]+)\s*/\s*([0-9.e+-]+)", text)
    if m:  # 1.0 / 65536
        return float(m.group(1)) / float(m.group(2))
    try:
        return int(text)
    except ValueError:
        pass
    try:
        return float(text)
    except ValueError:
        return text


def _calls(macro, text):
    """The argument lists of the calls of the macro's visitor in its definition."""
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S).replace("\\\n", " ")
    m = re.search(r"#define " + macro + r"\((\w)\)(.*)", text)
    if not m:
        raise ValueError(macro + " not found in " + HEADER)
    visitor, body = m.group(1), m.group(2)
    calls, i = [], 0
    while True:
        i = body.find(visitor + "(", i)
        if i < 0:
            return calls
        depth, j = 0, i + len(visitor)
        while True:
            if body[j] == '"':
                j = body.index('"', j + 1)
            elif body[j] == "(":
                depth += 1
            elif body[j] == ")":
                depth -= 1
                if depth == 0:
                    break
            j += 1
        calls.append(_split(body[i + len(visitor) + 1:j]))
        i = j


def _text():
    with open(HEADER, encoding="utf-8") as f:
        return f.read()


def functions():
    """Every row of ZELO_REGISTRY, in order."""
    rows = []
    for args in _calls("ZELO_REGISTRY", _text()):
        if len(args) != len(COLUMNS):
            raise ValueError(f"{HEADER}: a row with {len(args)} columns: {args[:2]}")
        rows.append(Function(*[_value(a) for a in args]))
    return rows


def streams():
    """Every row of ZELO_STREAMS, in order."""
    return [Stream(a[0], _value(a[1])) for a in _calls("ZELO_STREAMS", _text())]


def draw(stream, u, coin):
    """A value of the stream for u uniform in [0, 1) and a fair coin (a bool)."""
    tag, (lo, span) = stream.draw
    if tag == "UNIFORM":
        return lo + span * u
    m = lo * span ** u
    return -m if tag == "SIGNED_LOG" and coin else m


def swept():
    """The one-argument functions of zelo-sweep, in its order."""
    return [f for f in functions() if isinstance(f.sweep, Tag) and f.sweep.tag == "SWEEP"]


def paired():
    """The two-argument functions of zelo-sweep, in its order."""
    return [f for f in functions() if isinstance(f.sweep, Tag) and f.sweep.tag == "PAIRS"]


def plotted():
    """The functions of zelo-calc's accuracy page, in its order."""
    return [f for f in functions() if f.plot is not None]


def calc_names():
    """zelo-calc's function names, in its order."""
    return [f.calc for f in functions() if f.calc is not None]


def envelope(f):
    """(binade_lo, binade_hi, bound) of a function's envelope, or None."""
    if f.envelope is None:
        return None
    if f.envelope.tag == "BELOW":
        return (ALL_SMALL,) + tuple(f.envelope.args)
    return tuple(f.envelope.args)


if __name__ == "__main__":
    if sys.argv[1:] == ["--calc-dict"]:
        for name in calc_names():
            print(f'"{name}("')
    else:
        sys.exit("usage: registry.py --calc-dict")
