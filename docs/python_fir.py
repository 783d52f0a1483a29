"""A 31-tap low-pass FIR filter in zelo fixed point against the same filter in
float64, and the error of the fixed-point output plotted (docs/python_fir.png).

    PYTHONPATH=build/debug/python /usr/bin/python3 docs/python_fir.py [output.png]
"""
import pathlib
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import zelo  # noqa: E402

# The signal: 50 Hz plus 1.2 kHz interference and noise, sampled at 8 kHz.
fs, n = 8000, 800
t = np.arange(n) / fs
rng = np.random.default_rng(7)
signal = 0.6 * np.sin(2 * np.pi * 50 * t) + 0.3 * np.sin(2 * np.pi * 1200 * t) + 0.05 * rng.standard_normal(n)

# Windowed-sinc low-pass, cut-off 300 Hz, designed in float64.
taps = 31
k = np.arange(taps) - (taps - 1) / 2
h = np.sinc(2 * 300 / fs * k) * np.hamming(taps)
h /= h.sum()

# The firmware's view: samples and coefficients as records, and the filter as
# the firmware computes it, one multiply-accumulate per tap on whole arrays.
x = zelo.from_float(signal)
coef = zelo.from_float(h)
delay = np.concatenate([np.full(taps - 1, zelo.zero), x])  # the delay line starts at zero
acc = zelo.mul(coef[0], x)
product = np.empty_like(acc)
for j in range(1, taps):
    zelo.mul(coef[j], delay[taps - 1 - j:taps - 1 - j + n], out=product)
    zelo.add(acc, product, out=acc)
y_fixed = zelo.to_float(acc)

# The float64 model of the same filter, from the same (already quantized) inputs,
# so the difference is the error of the fixed-point arithmetic alone.
y_float = np.convolve(zelo.to_float(x), zelo.to_float(coef))[:n]
error = y_fixed - y_float
assert not zelo.errtstset(acc).any(), "no overflow or other error bit on the way"
print(f"max |error| {np.abs(error).max():.3g}, rms {np.sqrt(np.mean(error ** 2)):.3g}"
      f" (2^{np.log2(np.abs(error).max()):.1f})")

fig, (top, bottom) = plt.subplots(2, 1, figsize=(8, 6), sharex=True)
top.plot(t * 1000, signal, color="0.75", lw=0.8, label="input")
top.plot(t * 1000, y_float, lw=1.5, label="FIR, float64")
top.plot(t * 1000, y_fixed, "--", lw=1.2, label="FIR, zelo fixed point")
top.set_ylabel("value")
top.legend(loc="upper right", fontsize=8)
top.set_title("31-tap low-pass FIR (300 Hz at 8 kHz): zelo against float64")
bottom.plot(t * 1000, error, lw=0.8, color="C3")
bottom.set_ylabel("zelo - float64")
bottom.set_xlabel("time (ms)")
bottom.ticklabel_format(axis="y", style="sci", scilimits=(0, 0))
fig.tight_layout()
out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).with_name("python_fir.png")
fig.savefig(out, dpi=100)
print(f"wrote {out}")
