// Error survey: each function is sampled on an even grid along its plot axis
// with the argument held four ways; each result is compared with long double
// evaluated at the argument record's exact value.
#include "accuracy.h"
#include "calc.h"
#include "decimal.h"
#include "envelope.h"
#include "registry.h"

#include <unistd.h>
#include <zelo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zelo_calc {

namespace {

// How the argument axis is drawn and sampled (the registry's plot column):
// evenly in x, in log10 x (domains of positive arguments spanning decades), or
// in sign(x) * log10(1 + |x| / t), linear near 0 and logarithmic beyond t, for
// domains of both signs.
using zelo_registry::Axis;
constexpr double kSymLogT = 1.0 / 64;

// One plot of the page: a function of the registry with a plot, of one
// argument or of two with the other one fixed.
struct Sweep {
    const zelo_registry::Function *fn;
    const char *name;  // id and table name
    std::string label; // what is computed
    double lo, hi;     // argument domain
    Axis axis;
    const char *unit; // of the argument, for the axis label

    zelo_t fixed() const {
        zelo_t c;
        zelo_init_d(&c, fn->plot.operand);
        return c;
    }
    zelo_t f(zelo_t x) const {
        switch (fn->plot.fixed) {
        case zelo_registry::Fixed::second: return fn->r_rr(x, fixed());
        case zelo_registry::Fixed::first: return fn->r_rr(fixed(), x);
        case zelo_registry::Fixed::none: break;
        }
        return fn->r_r(x);
    }
    long double ref(long double x) const {
        const long double c = fn->plot.operand;
        switch (fn->plot.fixed) {
        case zelo_registry::Fixed::second: return fn->ref2(x, c);
        case zelo_registry::Fixed::first: return fn->ref2(c, x);
        case zelo_registry::Fixed::none: break;
        }
        return fn->ref(x);
    }
};

const std::vector<Sweep> kSweeps = [] {
    std::vector<Sweep> v;
    for (const auto &f : zelo_registry::kFunctions) {
        const auto &p = f.plot;
        if (!p.on) continue;
        std::string label = p.label ? p.label : f.name;
        if (!p.label) label.append("(x)");
        v.push_back({&f, f.name, label, p.lo, p.hi, p.axis, p.unit});
    }
    return v;
}();

double to_axis(Axis a, double x) {
    switch (a) {
    case Axis::Linear: return x;
    case Axis::Log: return std::log10(x);
    case Axis::SymLog: return std::copysign(std::log10(1 + std::fabs(x) / kSymLogT), x);
    }
    return x;
}

double from_axis(Axis a, double u) {
    switch (a) {
    case Axis::Linear: return u;
    case Axis::Log: return std::pow(10.0, u);
    case Axis::SymLog: return std::copysign(kSymLogT * (std::pow(10.0, std::fabs(u)) - 1), u);
    }
    return u;
}

// How the argument is held: as zelo_init_d builds it (0), that record
// normalized (-1), or at a fixed word length.
const int kWordLengths[] = {0, -1, 8, 16};
constexpr int kSeries = 4;
const char *const kColors[kSeries] = {"#1f6fb4", "#8e44ad", "#e0791a", "#2a9d3a"};
const char *const kDashes[kSeries] = {"none", "6,3", "2,2", "9,3,2,3"};

std::string series_name(int w) {
    return w == 0 ? "zelo_init_d" : w < 0 ? "normalized" : "iwl " + std::to_string(w);
}

// The record for x held as w says, or false if x does not fit.
bool make_argument(double x, int w, zelo_t &z) {
    if (w <= 0) {
        if (zelo_init_d(&z, x) != 0 || z.err != 0) return false;
        if (w < 0) zelo_min_iwl(&z);
        return true;
    }
    double scaled = std::ldexp(x, 31 - w);
    if (!(std::fabs(scaled) < 2147483648.0)) return false;
    zelo_init_mask(&z, int32_t(std::trunc(scaled)), uint16_t(w));
    return true;
}

constexpr int kColumns = 480;

// The three measures of a result's error.
enum Measure { Abs, Ulp, Rel };
constexpr int kMeasures = 3;
const char *const kMeasureLabel[kMeasures] = {"absolute error |zelo − true|",
                                              "error in units of the result's last place (ulp)",
                                              "relative error |zelo − true| / |true|"};
const char *const kMeasureId[kMeasures] = {"abs", "ulp", "rel"};

struct Series {
    int w = 0;
    long samples = 0, flagged = 0;
    long double max_err = -1, at_x = 0, ulps = 0, max_rel = -1;
    zelo_t at_result{};
    std::vector<double> envelope[kMeasures]; // maximum per plot column, -1 where empty
    std::vector<char> flags;                 // columns with a flagged sample
};

struct Result {
    const Sweep *sweep;
    Series series[kSeries];
    std::vector<double> bound; // the envelope's bound on |error| per column, -1 outside it
};

class Progress {
public:
    explicit Progress(long total) : total_(total), tty_(isatty(2)) {}
    void step(long done, const std::string &what) {
        if (!tty_) return;
        int pct = int(100 * done / total_);
        if (pct == last_ && what == what_) return;
        last_ = pct;
        what_ = what;
        int bar = pct * 40 / 100;
        std::fprintf(stderr, "\r[%s%s] %3d%%  %-22s", std::string(size_t(bar), '#').c_str(),
                     std::string(size_t(40 - bar), '.').c_str(), pct, what.c_str());
        std::fflush(stderr);
    }
    void done() {
        if (tty_) std::fprintf(stderr, "\r%*s\r", 72, "");
    }

private:
    long total_;
    bool tty_;
    int last_ = -1;
    std::string what_;
};

Result run_sweep(const Sweep &s, long points, Progress &progress, long &done) {
    Result r{&s, {}, {}};
    const double ulo = to_axis(s.axis, s.lo), uhi = to_axis(s.axis, s.hi);
    auto column = [&](double x) {
        return std::clamp(int((to_axis(s.axis, x) - ulo) / (uhi - ulo) * kColumns), 0, kColumns - 1);
    };
    for (int k = 0; k < kSeries; ++k) {
        Series &se = r.series[k];
        se.w = kWordLengths[k];
        for (auto &e : se.envelope) e.assign(kColumns, -1);
        se.flags.assign(kColumns, 0);
        std::string what = std::string(s.name) + ", " + series_name(se.w);
        for (long i = 0; i < points; ++i, ++done) {
            if ((i & 1023) == 0) progress.step(done, what);
            double x = from_axis(s.axis, ulo + (uhi - ulo) * double(i) / double(points - 1));
            zelo_t a;
            if (!make_argument(x, se.w, a)) continue;
            long double xv = record_value(a);
            zelo_t y = s.f(a);
            long double ref = s.ref(xv);
            ++se.samples;
            size_t col = size_t(column(double(xv)));
            if (y.err != 0 || !std::isfinite(ref)) {
                ++se.flagged;
                se.flags[col] = 1;
                continue;
            }
            long double e = std::fabs(record_value(y) - ref);
            long double u = e / record_ulp(y);
            long double rel = ref != 0 ? e / std::fabs(ref) : -1;
            if (e > se.max_err) {
                se.max_err = e;
                se.at_x = xv;
                se.at_result = y;
                se.ulps = u;
            }
            se.max_rel = std::max(se.max_rel, rel);
            double m[kMeasures] = {double(e), double(u), double(rel)};
            for (int j = 0; j < kMeasures; ++j)
                if (m[j] >= 0) se.envelope[j][col] = std::max(se.envelope[j][col], m[j]);
        }
    }
    // The envelope's bound in absolute terms, bound * max(1, |f(x)|), over its arguments.
    r.bound.assign(kColumns, -1);
    if (const auto *env = zelo_tools::envelope_of(s.name)) {
        double xlo = env->binade_lo <= zelo_tools::kAllSmall ? 0 : std::ldexp(1.0, env->binade_lo - 1);
        double xhi = std::ldexp(1.0, env->binade_hi);
        for (int c = 0; c < kColumns; ++c) {
            double x = from_axis(s.axis, ulo + (uhi - ulo) * (c + 0.5) / kColumns);
            if (std::fabs(x) < xlo || std::fabs(x) >= xhi) continue;
            r.bound[size_t(c)] = env->bound * std::max(1.0, double(std::fabs(s.ref(x))));
        }
    }
    return r;
}

std::string num(double v, int digits = 4) {
    char b[48];
    std::snprintf(b, sizeof b, "%.*g", digits, v);
    return b;
}

std::string esc(const std::string &s) {
    std::string o;
    for (char c : s) {
        if (c == '&') o += "&amp;";
        else if (c == '<') o += "&lt;";
        else if (c == '>') o += "&gt;";
        else if (c == '"') o += "&quot;";
        else o += c;
    }
    return o;
}

// Tick positions 1, 2 or 5 times a power of ten apart, about `want` of them.
std::vector<double> ticks(double lo, double hi, int want) {
    double raw = (hi - lo) / want;
    double p = std::pow(10.0, std::floor(std::log10(raw)));
    double step = raw / p < 1.5 ? p : raw / p < 3.5 ? 2 * p : raw / p < 7.5 ? 5 * p : 10 * p;
    std::vector<double> t;
    for (double v = std::ceil(lo / step) * step; v <= hi + step * 1e-9; v += step) t.push_back(std::fabs(v) < step * 1e-9 ? 0 : v);
    return t;
}

// Argument ticks as values: even steps on a linear axis, powers of ten (or of
// 2^4 when the decades are few) on the logarithmic ones.
std::vector<double> x_ticks(const Sweep &s) {
    if (s.axis == Axis::Linear) return ticks(s.lo, s.hi, 8);
    std::vector<double> t;
    if (s.axis == Axis::Log) {
        int d0 = int(std::ceil(std::log2(s.lo) / 4 - 1e-9)), d1 = int(std::floor(std::log2(s.hi) / 4 + 1e-9));
        for (int d = d0; d <= d1; ++d) t.push_back(std::ldexp(1.0, 4 * d));
        return t;
    }
    t.push_back(0);
    for (double v : {0.1, 1.0, 10.0})
        if (v <= s.hi) t.push_back(v), t.push_back(-v);
    for (double v : {0.03, 0.3, 3.0})
        if (v <= s.hi) t.push_back(v), t.push_back(-v);
    t.push_back(s.hi), t.push_back(s.lo);
    std::sort(t.begin(), t.end());
    return t;
}

std::string x_tick_label(const Sweep &s, double v) {
    if (s.axis != Axis::Log) return num(v, 6);
    int e = int(std::lround(std::log2(v)));
    return e == 0 ? "1" : "2^" + std::to_string(e);
}

std::string axis_note(Axis a) {
    switch (a) {
    case Axis::Linear: return "";
    case Axis::Log: return ", log scale";
    case Axis::SymLog: return ", symmetric log scale (linear within ±1/64)";
    }
    return "";
}

std::string power_label(int d) { return "1e" + std::to_string(d); }

// A marker of series k at (x, y): circle, square, triangle, cross.
std::string marker(int k, double x, double y) {
    std::string c = kColors[k];
    switch (k) {
    case 0:
        return "<circle cx=\"" + num(x, 6) + "\" cy=\"" + num(y, 6) + "\" r=\"2.6\" fill=\"none\" stroke=\"" + c + "\"/>";
    case 1:
        return "<rect x=\"" + num(x - 2.4, 6) + "\" y=\"" + num(y - 2.4, 6) +
               "\" width=\"4.8\" height=\"4.8\" fill=\"none\" stroke=\"" + c + "\"/>";
    case 2:
        return "<polygon points=\"" + num(x, 6) + "," + num(y - 3, 6) + " " + num(x + 3, 6) + "," + num(y + 2.5, 6) +
               " " + num(x - 3, 6) + "," + num(y + 2.5, 6) + "\" fill=\"none\" stroke=\"" + c + "\"/>";
    default:
        return "<path d=\"M" + num(x - 2.6, 6) + "," + num(y - 2.6, 6) + "L" + num(x + 2.6, 6) + "," + num(y + 2.6, 6) +
               "M" + num(x - 2.6, 6) + "," + num(y + 2.6, 6) + "L" + num(x + 2.6, 6) + "," + num(y - 2.6, 6) +
               "\" stroke=\"" + c + "\"/>";
    }
}

// One function: three panels (absolute, ulp, relative error, each on a log
// scale) over a shared argument axis, a strip of the flagged samples per
// series, and the envelope's bound in the absolute panel.
std::string plot_svg(const Result &r) {
    const Sweep &s = *r.sweep;
    const double W = 760, L = 78, Rm = 16, T = 62, PH = 150, GAP = 26, STRIP = 9;
    const double pw = W - L - Rm;
    const double strip_top = T + kMeasures * (PH + GAP) - GAP + 10;
    const double axis_y = strip_top + kSeries * STRIP + 4;
    const double H = axis_y + 44;
    const double ulo = to_axis(s.axis, s.lo), uhi = to_axis(s.axis, s.hi);
    auto X = [&](double x) { return L + (to_axis(s.axis, x) - ulo) / (uhi - ulo) * pw; };
    auto CX = [&](int c) { return L + (c + 0.5) / kColumns * pw; };
    std::string o;
    o += "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"plot\" id=\"plot-" + std::string(s.name) +
         "\" width=\"" + num(W) + "\" height=\"" + num(H) + "\" viewBox=\"0 0 " + num(W) + " " + num(H) +
         "\" role=\"img\" aria-label=\"error of " + esc(s.label) + "\">\n";
    o += "<title>absolute, ulp and relative error of " + esc(s.label) + " against the argument</title>\n";
    // Legend: one entry per series with its line and marker, then the bound.
    for (int k = 0; k < kSeries; ++k) {
        double lx = L + k * 128;
        o += "<line x1=\"" + num(lx) + "\" x2=\"" + num(lx + 26) + "\" y1=\"14\" y2=\"14\" stroke=\"" + kColors[k] +
             "\" stroke-width=\"1.6\" stroke-dasharray=\"" + kDashes[k] + "\"/>" + marker(k, lx + 13, 14) + "\n";
        o += "<text x=\"" + num(lx + 31) + "\" y=\"18\">" + esc(series_name(kWordLengths[k])) + "</text>\n";
    }
    o += "<line x1=\"" + num(L + 4 * 128) + "\" x2=\"" + num(L + 4 * 128 + 26) +
         "\" y1=\"14\" y2=\"14\" stroke=\"#000\" stroke-width=\"1.4\" stroke-dasharray=\"1,3\"/>\n";
    o += "<text x=\"" + num(L + 4 * 128 + 31) + "\" y=\"18\">envelope bound</text>\n";
    o += "<text x=\"" + num(L) + "\" y=\"40\">maximum per column of " + std::to_string(kColumns) +
         "; a sample with an error bit is a mark in its series' strip below</text>\n";
    for (int m = 0; m < kMeasures; ++m) {
        const double top = T + m * (PH + GAP);
        double emin = INFINITY, emax = 0;
        for (const auto &se : r.series)
            for (double e : se.envelope[m])
                if (e > 0) emin = std::min(emin, e), emax = std::max(emax, e);
        if (m == Abs)
            for (double b : r.bound)
                if (b > 0) emin = std::min(emin, b), emax = std::max(emax, b);
        int dlo = emax > 0 ? int(std::floor(std::log10(emin))) : -10;
        int dhi = emax > 0 ? int(std::ceil(std::log10(emax))) : -9;
        dlo = std::max(dlo, dhi - 16);
        if (dhi <= dlo) dhi = dlo + 1;
        auto Y = [&](double e) {
            double d = e > 0 ? std::log10(e) : dlo;
            d = std::clamp(d, double(dlo), double(dhi));
            return top + (dhi - d) / (dhi - dlo) * PH;
        };
        o += "<g class=\"panel\" id=\"panel-" + std::string(s.name) + "-" + kMeasureId[m] + "\">\n";
        o += "<rect x=\"" + num(L) + "\" y=\"" + num(top) + "\" width=\"" + num(pw) + "\" height=\"" + num(PH) +
             "\" fill=\"#fcfcfc\" stroke=\"#888\"/>\n";
        int dstep = (dhi - dlo) > 10 ? 3 : (dhi - dlo) > 5 ? 2 : 1;
        for (int d = dlo; d <= dhi; d += dstep) {
            double y = Y(std::pow(10.0, d));
            o += "<line x1=\"" + num(L) + "\" x2=\"" + num(L + pw) + "\" y1=\"" + num(y, 6) + "\" y2=\"" + num(y, 6) +
                 "\" stroke=\"#ddd\"/>\n";
            o += "<text x=\"" + num(L - 6) + "\" y=\"" + num(y + 4, 6) + "\" text-anchor=\"end\">" + power_label(d) +
                 (d == dlo ? " / 0" : "") + "</text>\n";
        }
        for (double t : x_ticks(s))
            o += "<line x1=\"" + num(X(t), 6) + "\" x2=\"" + num(X(t), 6) + "\" y1=\"" + num(top) + "\" y2=\"" +
                 num(top + PH) + "\" stroke=\"#eee\"/>\n";
        o += "<text x=\"" + num(L + 4) + "\" y=\"" + num(top - 5) + "\" class=\"ylabel\">" + esc(kMeasureLabel[m]) +
             ", log scale</text>\n";
        for (int k = 0; k < kSeries; ++k) {
            const Series &se = r.series[k];
            std::string pts, marks;
            int n = 0;
            for (int c = 0; c < kColumns; ++c) {
                double e = se.envelope[m][size_t(c)];
                if (e < 0) continue;
                if (!pts.empty()) pts += ' ';
                pts += num(CX(c), 6) + ',' + num(Y(e), 6);
                // Markers at staggered columns, so coinciding lines stay told apart.
                if ((c + k * 6) % 24 == 0) marks += marker(k, CX(c), Y(e)), ++n;
            }
            o += "<polyline class=\"series\" fill=\"none\" stroke=\"" + std::string(kColors[k]) +
                 "\" stroke-opacity=\"0.85\" stroke-width=\"1.2\" stroke-dasharray=\"" + kDashes[k] + "\" points=\"" +
                 pts + "\"/>\n" + marks + "\n";
        }
        if (m == Abs) {
            std::string pts;
            for (int c = 0; c < kColumns; ++c) {
                double b = r.bound[size_t(c)];
                if (b < 0) continue;
                if (!pts.empty()) pts += ' ';
                pts += num(CX(c), 6) + ',' + num(Y(b), 6);
            }
            if (!pts.empty())
                o += "<polyline class=\"bound\" fill=\"none\" stroke=\"#000\" stroke-width=\"1.4\" "
                     "stroke-dasharray=\"1,3\" points=\"" + pts + "\"/>\n";
        }
        o += "</g>\n";
    }
    // Flagged samples: one strip per series, a mark per column with an error bit.
    for (int k = 0; k < kSeries; ++k) {
        const Series &se = r.series[k];
        double y = strip_top + k * STRIP;
        o += "<g class=\"flags\"><rect x=\"" + num(L) + "\" y=\"" + num(y) + "\" width=\"" + num(pw) +
             "\" height=\"" + num(STRIP - 1) + "\" fill=\"#f6f6f6\"/>";
        for (int c = 0; c < kColumns; ++c)
            if (se.flags[size_t(c)])
                o += "<rect class=\"flag\" x=\"" + num(CX(c) - 0.8, 6) + "\" y=\"" + num(y + 1) +
                     "\" width=\"1.6\" height=\"" + num(STRIP - 3) + "\" fill=\"" + kColors[k] + "\"/>";
        o += "</g>\n";
    }
    o += "<text x=\"" + num(L - 6) + "\" y=\"" + num(strip_top + kSeries * STRIP / 2 + 4) +
         "\" text-anchor=\"end\">error bit</text>\n";
    for (double t : x_ticks(s))
        o += "<line x1=\"" + num(X(t), 6) + "\" x2=\"" + num(X(t), 6) + "\" y1=\"" + num(axis_y) + "\" y2=\"" +
             num(axis_y + 4) + "\" stroke=\"#888\"/><text x=\"" + num(X(t), 6) + "\" y=\"" + num(axis_y + 16) +
             "\" text-anchor=\"middle\">" + esc(x_tick_label(s, t)) + "</text>\n";
    o += "<text x=\"" + num(L + pw / 2) + "\" y=\"" + num(H - 6) + "\" text-anchor=\"middle\" class=\"xlabel\">x" +
         (*s.unit ? std::string(" (") + s.unit + ")" : std::string()) + esc(axis_note(s.axis)) + "</text>\n";
    o += "</svg>\n";
    return o;
}

struct Row {
    std::string function, domain, held, samples, max_err, at, result, ulps, rel, flagged;
};

std::vector<Row> table_rows(const std::vector<Result> &results) {
    std::vector<Row> rows;
    for (const auto &r : results)
        for (const auto &se : r.series) {
            Row row;
            row.function = r.sweep->label;
            row.domain = "["; // appended: g++ 12 -O3 warns (-Wrestrict) on "[" + num(...) here
            row.domain.append(num(r.sweep->lo)).append(", ").append(num(r.sweep->hi)).append("]");
            row.held = series_name(se.w);
            row.samples = std::to_string(se.samples);
            if (se.max_err < 0) {
                row.max_err = row.at = row.result = row.ulps = row.rel = "–";
            } else {
                row.max_err = num(double(se.max_err), 3);
                row.at = num(double(se.at_x), 8);
                row.result = record_text(se.at_result);
                row.ulps = num(double(se.ulps), 4);
                row.rel = se.max_rel < 0 ? "–" : num(double(se.max_rel), 3);
            }
            row.flagged = std::to_string(se.flagged);
            rows.push_back(row);
        }
    return rows;
}

const char kMethod[] =
    "Each function is sampled at arguments evenly spaced along its plot's x axis (in log x where the "
    "domain spans decades). The argument is held "
    "as zelo_init_d builds it (the smallest word length that holds it, with one bit of headroom), as that "
    "record normalized by zelo_min_iwl, or at a fixed word length of 8 or 16 bits, which leaves 23 or 15 "
    "fraction bits. Each result is compared with the same function "
    "computed in long double at the exact value of the argument record, so the conversion of the sample "
    "point does not count as error. The error in units of the last place is the absolute error divided "
    "by 2^(iwl − 31) of the result; the relative error divides it by the true value. Samples whose result "
    "carries an error bit (saturation, underflow, domain) are counted as flagged and left out of the maxima; "
    "the plots mark them in a strip below the panels. The dotted line is the envelope bound measured by "
    "the exhaustive sweep for normalized arguments (docs/accuracy.md).";

std::string page_html(const std::vector<Result> &results, long points) {
    std::string o;
    o += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n";
    o += "<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n<meta charset=\"UTF-8\"/>\n";
    o += "<title>zelo accuracy</title>\n<style>\n"
         "body { font-family: sans-serif; margin: 2em auto; max-width: 1000px; color: #222; }\n"
         "table { border-collapse: collapse; font-size: 0.9em; }\n"
         "th, td { border: 1px solid #ccc; padding: 0.2em 0.5em; text-align: right; }\n"
         "th { background: #f0f0f0; } td.l { text-align: left; }\n"
         "svg text { font-size: 11px; font-family: sans-serif; }\n"
         "svg text.ylabel, svg text.xlabel { font-size: 12px; font-weight: bold; }\n"
         "section { margin-top: 2em; }\n</style>\n</head>\n<body>\n";
    o += "<h1>zelo accuracy against long double</h1>\n<p>" + esc(kMethod) + " " + std::to_string(points) +
         " samples per function and word length.</p>\n";
    o += "<table id=\"summary\">\n<tr><th>function</th><th>domain</th><th>argument</th><th>samples</th>"
         "<th>max |error|</th><th>at x</th><th>result there</th><th>error there (ulp)</th>"
         "<th>max relative error</th><th>flagged</th></tr>\n";
    std::vector<Row> rows = table_rows(results);
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row &r = rows[i];
        o += "<tr>";
        if (i % kSeries == 0) {
            std::string id = results[i / kSeries].sweep->name;
            o += "<td class=\"l\" rowspan=\"" + std::to_string(kSeries) + "\"><a href=\"#" + id + "\">" + esc(r.function) + "</a></td>";
            o += "<td class=\"l\" rowspan=\"" + std::to_string(kSeries) + "\">" + esc(r.domain) + "</td>";
        }
        o += "<td class=\"l\">" + esc(r.held) + "</td><td>" + r.samples + "</td><td>" + esc(r.max_err) + "</td><td>" +
             esc(r.at) + "</td><td><code>" + esc(r.result) + "</code></td><td>" + esc(r.ulps) + "</td><td>" +
             esc(r.rel) + "</td><td>" + r.flagged + "</td></tr>\n";
    }
    o += "</table>\n";
    for (const auto &r : results) {
        o += "<section id=\"" + std::string(r.sweep->name) + "\">\n<h2>" + esc(r.sweep->label) + "</h2>\n";
        o += plot_svg(r);
        o += "</section>\n";
    }
    o += "</body>\n</html>\n";
    return o;
}

std::string table_md(const std::vector<Result> &results, long points) {
    std::string o = "# zelo accuracy against long double, sampled\n\n";
    o += "Generated by `zelo-calc --accuracy DIR`, which also draws the error plots of every function in "
         "`DIR/index.html`. The exhaustive table is docs/accuracy.md, made by zelo-sweep.\n\n";
    o += std::string(kMethod) + " " + std::to_string(points) + " samples per function and word length.\n\n";
    o += "| function | domain | argument | samples | max \\|error\\| | at x | result there | error there (ulp) | max relative error | flagged |\n";
    o += "|---|---|---|--:|--:|--:|---|--:|--:|--:|\n";
    for (const Row &r : table_rows(results))
        o += "| " + r.function + " | " + r.domain + " | " + r.held + " | " + r.samples + " | " + r.max_err + " | " +
             r.at + " | `" + r.result + "` | " + r.ulps + " | " + r.rel + " | " + r.flagged + " |\n";
    return o;
}

bool write_file(const std::filesystem::path &p, const std::string &text) {
    std::ofstream f(p, std::ios::binary);
    f << text;
    f.close();
    if (!f) {
        std::fprintf(stderr, "zelo-calc: cannot write %s\n", p.string().c_str());
        return false;
    }
    return true;
}

} // namespace

bool write_accuracy(const std::string &dir, long points) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "zelo-calc: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
        return false;
    }
    const long total = long(std::size(kSweeps)) * kSeries * points;
    Progress progress(total);
    long done = 0;
    std::vector<Result> results;
    for (const auto &s : kSweeps) results.push_back(run_sweep(s, points, progress, done));
    progress.done();
    std::filesystem::path d(dir);
    if (!write_file(d / "index.html", page_html(results, points))) return false;
    if (!write_file(d / "accuracy.md", table_md(results, points))) return false;
    std::fprintf(stderr, "zelo-calc: wrote %s and %s\n", (d / "index.html").string().c_str(),
                 (d / "accuracy.md").string().c_str());
    return true;
}

} // namespace zelo_calc
