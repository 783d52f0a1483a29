#!/usr/bin/env python3
"""zelo-calc --accuracy on a reduced sweep: the page is well-formed XHTML with
inline SVG, one plot per function with panels of absolute, ulp and relative
error, each with the envelope bound and the good level, and flagged samples;
a headline and a line of advice per function, every link leading to an
element of the page, no scripts or outside assets, and the tables."""
import math
import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
import registry  # noqa: E402

CALC, OUT = sys.argv[1], sys.argv[2]
FUNCTIONS = [f.name for f in registry.plotted()]
WORD_LENGTHS = 4
XHTML = "{http://www.w3.org/1999/xhtml}"
SVG = "{http://www.w3.org/2000/svg}"

shutil.rmtree(OUT, ignore_errors=True)
p = subprocess.run([CALC, "--accuracy", OUT, "--points", "101"], capture_output=True, text=True, timeout=120)
assert p.returncode == 0, p.stderr
page = os.path.join(OUT, "index.html")

tree = ET.parse(page)  # raises on anything that is not well-formed XML
root = tree.getroot()
assert root.tag == XHTML + "html", root.tag

plots = root.findall(".//" + SVG + "svg")
ids = sorted(s.get("id") for s in plots)
assert ids == sorted("plot-" + f for f in FUNCTIONS), ids
# Absolute, ulp and relative error, each a panel with one line per word length,
# the good level and, for every function that has one, the envelope's bound.
PANELS = ["abs", "ulp", "rel"]
WITH_BOUND = {f.name for f in registry.plotted() if f.envelope is not None}


def path_points(d):
    """The points of an SVG path of M and L commands."""
    return [(float(x), float(y)) for x, y in re.findall(r"[ML]([-0-9.e]+),([-0-9.e]+)", d or "")]


for s in plots:
    name = s.get("id")[len("plot-"):]
    panels = s.findall(SVG + "g[@class='panel']")
    assert [g.get("id") for g in panels] == [f"panel-{name}-{p}" for p in PANELS], (name, panels)
    for g in panels:
        series = g.findall(SVG + "polyline[@class='series']")
        assert len(series) == WORD_LENGTHS, (g.get("id"), len(series))
        assert len({l.get("stroke-dasharray") for l in series}) == WORD_LENGTHS, g.get("id") + ": same dashes"
        assert any(l.get("points") for l in series), g.get("id") + " has no data"
        for kind in ("bound", "good"):
            lines = g.findall(SVG + f"path[@class='{kind}']")
            want = 0 if kind == "bound" and name not in WITH_BOUND else 1
            assert len(lines) == want, (g.get("id"), kind, len(lines))
            for l in lines:
                assert len(path_points(l.get("d"))) >= 2, (g.get("id"), kind)
                clip = l.get("clip-path")
                assert clip == f"url(#clip-{g.get('id')})" and g.find(SVG + "clipPath").get("id") == clip[5:-1], clip
    assert len(s.findall(SVG + "g[@class='flags']")) == WORD_LENGTHS, name
    labels = [t.text or "" for t in s.iter(SVG + "text")]
    assert any("absolute error" in t for t in labels) and any("ulp" in t for t in labels), name
    assert any(t.startswith("x") for t in labels), name + " has no x axis label"
    points = [tuple(float(v) for v in pt.split(",")) for l in s.iter(SVG + "polyline")
              for pt in (l.get("points") or "").split()]
    points += [pt for l in s.iter(SVG + "path") for pt in path_points(l.get("d"))]
    for x, y in points:
        assert 0 <= x <= float(s.get("width")) and 0 <= y <= float(s.get("height")), (s.get("id"), x, y)

# Samples with an error bit are marks, not gaps (asin flags nearly every
# argument held at word length 16).
asin = next(s for s in plots if s.get("id") == "plot-asin")
assert asin.findall(".//" + SVG + "rect[@class='flag']"), "asin shows no flagged samples"

# Domains that span decades are drawn on a log scale.
def axis(f):
    return f.plot.args[2] if f.plot.tag == "PLOT" else f.plot.args[3]


for name in [f.name for f in registry.plotted() if axis(f) in ("Log", "SymLog")]:
    svg = next(s for s in plots if s.get("id") == "plot-" + name)
    assert any("log scale" in (t.text or "") and (t.text or "").startswith("x") for t in svg.iter(SVG + "text")), name

sections = [e for e in root.iter(XHTML + "section")]
assert [e.get("id") for e in sections] == FUNCTIONS, [e.get("id") for e in sections]


def text(e):
    return "".join(e.itertext())


# Each section: its heading links to itself, a headline, a line of advice, and
# links back to the tables.
by_name = {f.name: f for f in registry.plotted()}
for sec in sections:
    name = sec.get("id")
    assert sec.find(XHTML + "h2/" + XHTML + "a").get("href") == "#" + name, name
    head = sec.find(XHTML + f"p[@id='headline-{name}']")
    adv = sec.find(XHTML + f"p[@id='advice-{name}']")
    assert head is not None and adv is not None, name
    # The headline's correct bits and worst record hold the envelope's bound.
    h = text(head)
    m = re.search(r"normalized: ([0-9.]+) correct bits \(error up to ([0-9.e+-]+) ", h)
    assert m and "worst record " + name + "(" in h, (name, h)
    if name in WITH_BOUND:
        bound = registry.envelope(by_name[name])[2]
        assert float(m.group(2)) <= bound * 1.001 and float(m.group(1)) >= -math.log2(bound) - 0.01, (name, h)
        assert "bound " + f"{bound:.2g}" in h, (name, h)
    a = text(adv)
    assert ("zelo_min_iwl" in a or "hardly matters" in a), (name, a)
    back = [l.get("href") for l in sec.find(XHTML + "p[@class='back']").iter(XHTML + "a")]
    assert back == ["#headlines", "#series"], (name, back)

# The headlines: one row per function, linked to its section.
table = root.find(".//" + XHTML + "table[@id='headline-table']")
rows = table.findall(XHTML + "tr")
assert [r.find(XHTML + "td/" + XHTML + "a").get("href") for r in rows[1:]] == ["#" + f for f in FUNCTIONS]

rows = root.find(".//" + XHTML + "table[@id='summary']").findall(XHTML + "tr")
assert len(rows) == 1 + WORD_LENGTHS * len(FUNCTIONS), len(rows)

ids = {e.get("id") for e in root.iter() if e.get("id")}
for e in root.iter():
    assert not e.tag.endswith("script"), "a script element"
    for attr in ("src", "href", "{http://www.w3.org/1999/xlink}href"):
        v = e.get(attr)
        assert v is None or v.startswith("#"), f"outside reference {attr}={v}"
        assert v is None or v[1:] in ids, f"link to a missing element {attr}={v}"

md = open(os.path.join(OUT, "accuracy.md"), encoding="utf-8").read()
heads, series = md.split("\n## Where each function is good\n")[1].split("\n## Every series\n")
md_rows = [l for l in series.splitlines() if l.startswith("| ") and not l.startswith("| function")]
assert len(md_rows) == WORD_LENGTHS * len(FUNCTIONS), len(md_rows)
md_heads = [l for l in heads.splitlines() if l.startswith("| ") and not l.startswith("| function")]
assert len(md_heads) == len(FUNCTIONS) and all(l.count(" | ") == 6 for l in md_heads), md_heads
print(f"accuracy page: {len(plots)} plots, {len(rows) - 1} table rows, well-formed")
