#!/usr/bin/env python3
"""The accuracy page in a real browser (headless Chromium). A copy of the page
with one script added reports where every plot and panel was laid out and how
long every drawn line is; then a screenshot of the page itself, as it is, is
decoded and every plot's box must hold the colours of its lines. Last, the
page is driven as a reader drives it, over Chromium's DevTools pipe: each
function's link in the headlines is clicked, its section must then stand at
the top of the window with its plot drawn in the window's screenshot, and the
section's link back must return to the headlines.

usage: check_accuracy_browser.py ZELO_CALC OUT_DIR"""
import base64
import json
import os
import re
import shutil
import shlex
import struct
import subprocess
import sys
import time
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


class DevTools:
    """Chromium with its DevTools protocol on a pipe (file descriptors 3 and 4,
    messages ended by NUL): one page, driven by method calls."""

    def __init__(self, width, height):
        profile = os.path.join(OUT, "profile-devtools")
        shutil.rmtree(profile, ignore_errors=True)
        to_chrome, from_chrome = os.pipe(), os.pipe()
        cmd = ["chromium", "--headless", "--disable-gpu", "--disable-background-networking", "--no-first-run",
               "--disable-component-update", "--disable-sync", "--hide-scrollbars", "--user-data-dir=" + profile,
               "--remote-debugging-pipe", "--window-size=%d,%d" % (width, height)]
        if os.geteuid() == 0:
            cmd.append("--no-sandbox")
        shell = "exec %s 3<&%d 4>&%d" % (" ".join(shlex.quote(c) for c in cmd), to_chrome[0], from_chrome[1])
        self.proc = subprocess.Popen(["sh", "-c", shell], pass_fds=(to_chrome[0], from_chrome[1]),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_chrome[0])
        os.close(from_chrome[1])
        self.out, self.inp = to_chrome[1], from_chrome[0]
        self.buf, self.next_id, self.session = b"", 0, None
        target = self.call("Target.createTarget", url="about:blank")["targetId"]
        self.session = self.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]

    def call(self, method, **params):
        self.next_id += 1
        msg = {"id": self.next_id, "method": method, "params": params}
        if self.session:
            msg["sessionId"] = self.session
        os.write(self.out, json.dumps(msg).encode() + b"\0")
        deadline = time.monotonic() + 60
        while True:
            while b"\0" not in self.buf:
                assert time.monotonic() < deadline, "Chromium did not answer " + method
                data = os.read(self.inp, 1 << 20)
                assert data, "Chromium closed its DevTools pipe"
                self.buf += data
            raw, self.buf = self.buf.split(b"\0", 1)
            reply = json.loads(raw)
            if reply.get("id") == self.next_id:
                assert "error" not in reply, (method, reply["error"])
                return reply["result"]

    def js(self, expression):
        return self.call("Runtime.evaluate", expression=expression, returnByValue=True)["result"].get("value")

    def wait(self, expression, what):
        for _ in range(100):
            if self.js(expression):
                return
            time.sleep(0.1)
        raise AssertionError("timed out waiting for " + what)

    def close(self):
        self.proc.terminate()
        self.proc.wait(timeout=30)


VIEW_W, VIEW_H = WIDTH, 1100
browser = DevTools(VIEW_W, VIEW_H)
try:
    browser.call("Page.enable")
    browser.call("Page.navigate", url="file://" + page)
    browser.wait("document.readyState === 'complete' && document.querySelectorAll('svg.plot').length === %d"
                 % len(FUNCTIONS), "the page to load")
    for f in FUNCTIONS:
        # A reader clicks the function's link in the headlines ...
        browser.js("document.querySelector('#headline-table a[href=\"#%s\"]').click()" % f)
        browser.wait("location.hash === '#%s' && Math.abs(document.getElementById('%s').getBoundingClientRect().top) < 2"
                     % (f, f), f + "'s section at the top of the window")
        box = browser.js("(function () { var r = document.getElementById('plot-%s').getBoundingClientRect();"
                         " return [r.left, r.top, r.width, r.height]; })()" % f)
        assert box[1] >= 0 and box[1] + box[3] <= browser.js("innerHeight"), (f, box)  # the whole plot in the window
        # ... and sees its plot drawn: the window's pixels over the plot hold every series' colour.
        png = base64.b64decode(browser.call("Page.captureScreenshot", format="png")["data"])
        view = os.path.join(OUT, "link-%s.png" % f)
        open(view, "wb").write(png)
        vw, vh, vbpp, vrows = read_png(view)
        counts = [0] * len(COLORS)
        for y in range(int(box[1]), int(box[1] + box[3])):
            row = vrows[y]
            for x in range(int(box[0]), int(box[0] + box[2]), 2):
                px = row[x * vbpp:x * vbpp + 3]
                for k, c in enumerate(COLORS):
                    if abs(px[0] - c[0]) < 24 and abs(px[1] - c[1]) < 24 and abs(px[2] - c[2]) < 24:
                        counts[k] += 1
        assert all(n >= 20 for n in counts), (f, "after its link", counts)
        # The section's link back returns to the headlines.
        browser.js("document.querySelector('#%s p.back a[href=\"#headlines\"]').click()" % f)
        browser.wait("location.hash === '#headlines' && "
                     "Math.abs(document.getElementById('headlines').getBoundingClientRect().top) < 2",
                     f + "'s link back to the headlines")
finally:
    browser.close()
print(f"accuracy page in Chromium: {len(layout['plots'])} plots drawn, screenshot {w}x{h} at {shot}; "
      f"{len(FUNCTIONS)} section links followed and back, each plot drawn in the window ({OUT}/link-*.png)")
