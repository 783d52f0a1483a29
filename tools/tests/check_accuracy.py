#!/usr/bin/env python3
"""zelo-calc --accuracy on a reduced sweep: the page is well-formed XHTML with
inline SVG, one plot per function with panels of absolute, ulp and relative
error, the envelope bound and flagged samples, no scripts or outside assets,
and a table."""
import os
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
# Absolute, ulp and relative error, each a panel with one line per word length;
# the envelope's bound in the absolute panel of every function that has one.
PANELS = ["abs", "ulp", "rel"]
WITH_BOUND = {f.name for f in registry.plotted() if f.envelope is not None}
for s in plots:
    name = s.get("id")[len("plot-"):]
    panels = s.findall(SVG + "g[@class='panel']")
    assert [g.get("id") for g in panels] == [f"panel-{name}-{p}" for p in PANELS], (name, panels)
    for g in panels:
        series = g.findall(SVG + "polyline[@class='series']")
        assert len(series) == WORD_LENGTHS, (g.get("id"), len(series))
        assert len({l.get("stroke-dasharray") for l in series}) == WORD_LENGTHS, g.get("id") + ": same dashes"
        assert any(l.get("points") for l in series), g.get("id") + " has no data"
    bounds = s.findall(".//" + SVG + "polyline[@class='bound']")
    assert len(bounds) == (1 if name in WITH_BOUND else 0), (name, len(bounds))
    assert len(s.findall(SVG + "g[@class='flags']")) == WORD_LENGTHS, name
    labels = [t.text or "" for t in s.iter(SVG + "text")]
    assert any("absolute error" in t for t in labels) and any("ulp" in t for t in labels), name
    assert any(t.startswith("x") for t in labels), name + " has no x axis label"
    for l in s.iter(SVG + "polyline"):
        for pt in (l.get("points") or "").split():
            x, y = (float(v) for v in pt.split(","))
            assert 0 <= x <= float(s.get("width")) and 0 <= y <= float(s.get("height")), (s.get("id"), pt)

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

sections = [e.get("id") for e in root.iter(XHTML + "section")]
assert sections == FUNCTIONS, sections

rows = root.find(".//" + XHTML + "table").findall(XHTML + "tr")
assert len(rows) == 1 + WORD_LENGTHS * len(FUNCTIONS), len(rows)

for e in root.iter():
    assert not e.tag.endswith("script"), "a script element"
    for attr in ("src", "href", "{http://www.w3.org/1999/xlink}href"):
        v = e.get(attr)
        assert v is None or v.startswith("#"), f"outside reference {attr}={v}"

md = open(os.path.join(OUT, "accuracy.md"), encoding="utf-8").read()
md_rows = [l for l in md.splitlines() if l.startswith("| ") and not l.startswith("| function")]
assert len(md_rows) == WORD_LENGTHS * len(FUNCTIONS), len(md_rows)
print(f"accuracy page: {len(plots)} plots, {len(rows) - 1} table rows, well-formed")
