#!/usr/bin/env python3
"""The accuracy page in a real browser (headless Chromium). A copy of the page
with one script added reports where every plot and panel was laid out and how
long every drawn line is; then a screenshot of the page itself, as it is, is
decoded and every plot's box must hold the colours of its lines.

usage: check_accuracy_browser.py ZELO_CALC OUT_DIR"""
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
import registry  # noqa: E402

CALC, OUT = sys.argv[1], sys.argv[2]
FUNCTIONS = [f.name for f in registry.plotted()]
COLORS = [(0x1f, 0x6f, 0xb4), (0x8e, 0x44, 0xad), (0xe0, 0x79, 0x1a), (0x2a, 0x9d, 0x3a)]
WIDTH = 1100

shutil.rmtree(OUT, ignore_errors=True)
os.makedirs(OUT)
page_dir = os.path.join(OUT, "page")
p = subprocess.run([CALC, "--accuracy", page_dir, "--points", "4001"], capture_output=True, text=True, timeout=300)
assert p.returncode == 0, p.stderr
page = os.path.abspath(os.path.join(page_dir, "index.html"))


def chromium(*args):
    profile = os.path.join(OUT, "profile")
    shutil.rmtree(profile, ignore_errors=True)
    cmd = ["chromium", "--headless", "--disable-gpu", "--disable-background-networking", "--no-first-run",
           "--disable-component-update", "--disable-sync", "--hide-scrollbars", "--user-data-dir=" + profile,
           "--virtual-time-budget=10000"]
    if os.geteuid() == 0:
        cmd.append("--no-sandbox")  # Chromium refuses to run its sandbox as root
    p = subprocess.run(cmd + list(args), capture_output=True, text=True, timeout=300)
    assert p.returncode == 0, p.stderr[-2000:]
    return p.stdout


PROBE = """<script>
window.addEventListener('load', function () {
  var out = {height: document.documentElement.scrollHeight, plots: []};
  document.querySelectorAll('svg.plot').forEach(function (svg) {
    var r = svg.getBoundingClientRect();
    var plot = {id: svg.id, x: r.left + scrollX, y: r.top + scrollY, w: r.width, h: r.height, panels: []};
    svg.querySelectorAll('g.panel').forEach(function (g) {
      var b = g.getBBox();
      var lengths = [];
      g.querySelectorAll('polyline').forEach(function (l) { lengths.push(l.getTotalLength()); });
      plot.panels.push({id: g.id, w: b.width, h: b.height, lengths: lengths});
    });
    out.plots.push(plot);
  });
  var pre = document.createElement('pre');
  pre.id = 'probe';
  pre.textContent = JSON.stringify(out);
  document.body.appendChild(pre);
});
</script>"""
html = open(page, encoding="utf-8").read()
probe_page = os.path.abspath(os.path.join(page_dir, "probe.html"))
open(probe_page, "w", encoding="utf-8").write(html.replace("</body>", PROBE + "</body>"))
dom = chromium("--window-size=%d,1000" % WIDTH, "--dump-dom", "file://" + probe_page)
m = re.search(r'<pre id="probe">(.*?)</pre>', dom, re.S)
assert m, "the probe script did not run"
layout = json.loads(m.group(1).replace("&quot;", '"').replace("&amp;", "&"))
ids = [p["id"] for p in layout["plots"]]
assert ids == ["plot-" + f for f in FUNCTIONS], ids
for plot in layout["plots"]:
    assert plot["w"] >= 700 and plot["h"] >= 500, plot["id"] + " is not laid out"
    assert len(plot["panels"]) == 3, plot["id"]
    for panel in plot["panels"]:
        assert panel["w"] > 600 and panel["h"] > 100, panel["id"]
        assert sum(1 for n in panel["lengths"] if n > 0) >= 4, (panel["id"], panel["lengths"])

# The page itself, without the probe, down to its last plot.
height = int(layout["height"]) + 20
shot = os.path.join(OUT, "accuracy.png")
chromium("--window-size=%d,%d" % (WIDTH, height), "--screenshot=" + shot, "file://" + page)


def read_png(path):
    """8-bit RGB or RGBA, not interlaced: what Chromium writes."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat = 8, b""
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and ctype in (2, 6) and interlace == 0, (depth, ctype, interlace)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    bpp = 3 if ctype == 2 else 4
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return w, h, bpp, rows


w, h, bpp, rows = read_png(shot)
assert w == WIDTH and h >= layout["plots"][-1]["y"] + layout["plots"][-1]["h"], (w, h)
for plot in layout["plots"]:
    counts = [0] * len(COLORS)
    for y in range(int(plot["y"]), int(plot["y"] + plot["h"])):
        row = rows[y]
        for x in range(int(plot["x"]), int(plot["x"] + plot["w"])):
            px = row[x * bpp:x * bpp + 3]
            for k, c in enumerate(COLORS):
                if abs(px[0] - c[0]) < 24 and abs(px[1] - c[1]) < 24 and abs(px[2] - c[2]) < 24:
                    counts[k] += 1
    assert all(n >= 50 for n in counts), (plot["id"], counts)
print(f"accuracy page in Chromium: {len(layout['plots'])} plots drawn, screenshot {w}x{h} at {shot}")
