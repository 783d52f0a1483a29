#!/usr/bin/env python3
"""zelo-calc --accuracy on a reduced sweep: the page is well-formed XHTML with
inline SVG, one plot per function, no scripts or outside assets, and a table."""
import os
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

CALC, OUT = sys.argv[1], sys.argv[2]
FUNCTIONS = ["sin", "cos", "tan", "atan", "asin", "acos", "exp", "log2", "log", "log10", "pow",
             "sinh", "cosh", "tanh", "sqrt", "div"]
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
for s in plots:
    lines = s.findall(SVG + "polyline")
    assert len(lines) == WORD_LENGTHS, (s.get("id"), len(lines))
    assert any(l.get("points") for l in lines), s.get("id") + " has no data"
    for l in lines:
        for pt in (l.get("points") or "").split():
            x, y = (float(v) for v in pt.split(","))
            assert 0 <= x <= float(s.get("width")) and 0 <= y <= float(s.get("height")), (s.get("id"), pt)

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
