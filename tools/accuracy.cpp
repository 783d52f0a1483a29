// Error survey: each function is sampled on an even grid over its domain with
// the argument held at three word lengths; each result is compared with long
// double evaluated at the argument record's exact value.
#include "accuracy.h"
#include "calc.h"
#include "decimal.h"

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

struct Sweep {
    const char *name;   // id and table name
    const char *label;  // what is computed
    double lo, hi;      // argument domain
    zelo_t (*f)(zelo_t);
    long double (*ref)(long double);
};

zelo_t pow_25(zelo_t x) {
    zelo_t y;
    zelo_init_d(&y, 2.5);
    return zelo_pow(x, y);
}
zelo_t recip(zelo_t x) { return zelo_div(zelo_1, x); }

const Sweep kSweeps[] = {
    {"sin", "sin(x)", -10, 10, zelo_sin, [](long double x) { return std::sin(x); }},
    {"cos", "cos(x)", -10, 10, zelo_cos, [](long double x) { return std::cos(x); }},
    {"tan", "tan(x)", -1.5, 1.5, zelo_tan, [](long double x) { return std::tan(x); }},
    {"atan", "atan(x)", -16, 16, zelo_atan, [](long double x) { return std::atan(x); }},
    {"asin", "asin(x)", -1, 1, zelo_asin, [](long double x) { return std::asin(x); }},
    {"acos", "acos(x)", -1, 1, zelo_acos, [](long double x) { return std::acos(x); }},
    {"exp", "exp(x)", -20, 20, zelo_exp, [](long double x) { return std::exp(x); }},
    {"log2", "log2(x)", 1.0 / 64, 64, zelo_log2, [](long double x) { return std::log2(x); }},
    {"log", "log(x)", 1.0 / 64, 64, zelo_log, [](long double x) { return std::log(x); }},
    {"log10", "log10(x)", 1.0 / 64, 64, zelo_log10, [](long double x) { return std::log10(x); }},
    {"pow", "pow(x, 2.5)", 1.0 / 16, 16, pow_25, [](long double x) { return std::pow(x, 2.5L); }},
    {"sinh", "sinh(x)", -10, 10, zelo_sinh, [](long double x) { return std::sinh(x); }},
    {"cosh", "cosh(x)", -10, 10, zelo_cosh, [](long double x) { return std::cosh(x); }},
    {"tanh", "tanh(x)", -8, 8, zelo_tanh, [](long double x) { return std::tanh(x); }},
    {"sqrt", "sqrt(x)", 0, 64, zelo_sqrt, [](long double x) { return std::sqrt(x); }},
    {"div", "1 / x", 1.0 / 16, 16, recip, [](long double x) { return 1 / x; }},
};

// How the argument is held: as zelo_init_d builds it (0), that record
// normalized (-1), or at a fixed word length.
const int kWordLengths[] = {0, -1, 8, 16};
constexpr int kSeries = 4;
const char *const kColors[kSeries] = {"#1f6fb4", "#8e44ad", "#e0791a", "#2a9d3a"};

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

struct Series {
    int w = 0;
    long samples = 0, flagged = 0;
    long double max_err = -1, at_x = 0, ulps = 0;
    zelo_t at_result{};
    std::vector<double> envelope; // max |error| per plot column, -1 where empty
};

struct Result {
    const Sweep *sweep;
    Series series[kSeries];
};

constexpr int kColumns = 480;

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
    Result r{&s, {}};
    for (int k = 0; k < kSeries; ++k) {
        Series &se = r.series[k];
        se.w = kWordLengths[k];
        se.envelope.assign(kColumns, -1);
        std::string what = std::string(s.name) + ", " + series_name(se.w);
        for (long i = 0; i < points; ++i, ++done) {
            if ((i & 1023) == 0) progress.step(done, what);
            double x = s.lo + (s.hi - s.lo) * double(i) / double(points - 1);
            zelo_t a;
            if (!make_argument(x, se.w, a)) continue;
            long double xv = record_value(a);
            zelo_t y = s.f(a);
            long double ref = s.ref(xv);
            ++se.samples;
            if (y.err != 0 || !std::isfinite(ref)) {
                ++se.flagged;
                continue;
            }
            long double e = std::fabs(record_value(y) - ref);
            if (e > se.max_err) {
                se.max_err = e;
                se.at_x = xv;
                se.at_result = y;
                se.ulps = e / record_ulp(y);
            }
            int col = int((xv - s.lo) / (s.hi - s.lo) * kColumns);
            col = std::clamp(col, 0, kColumns - 1);
            se.envelope[size_t(col)] = std::max(se.envelope[size_t(col)], double(e));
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

std::string power_label(int d) { return "1e" + std::to_string(d); }

std::string plot_svg(const Result &r) {
    const double W = 720, H = 290, L = 64, Rm = 16, T = 48, B = 44;
    const double pw = W - L - Rm, ph = H - T - B;
    double emin = INFINITY, emax = 0;
    for (const auto &se : r.series)
        for (double e : se.envelope)
            if (e > 0) emin = std::min(emin, e), emax = std::max(emax, e);
    int dlo = emax > 0 ? int(std::floor(std::log10(emin))) : -10;
    int dhi = emax > 0 ? int(std::ceil(std::log10(emax))) : -9;
    dlo = std::max(dlo, dhi - 20);
    if (dhi <= dlo) dhi = dlo + 1;
    const Sweep &s = *r.sweep;
    auto X = [&](double x) { return L + (x - s.lo) / (s.hi - s.lo) * pw; };
    auto Y = [&](double e) {
        double d = e > 0 ? std::log10(e) : dlo;
        d = std::clamp(d, double(dlo), double(dhi));
        return T + (dhi - d) / (dhi - dlo) * ph;
    };
    std::string o;
    o += "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"plot\" id=\"plot-" + std::string(s.name) +
         "\" width=\"" + num(W) + "\" height=\"" + num(H) + "\" viewBox=\"0 0 " + num(W) + " " + num(H) +
         "\" role=\"img\" aria-label=\"absolute error of " + esc(s.label) + "\">\n";
    o += "<title>absolute error of " + esc(s.label) + " against the argument</title>\n";
    o += "<rect x=\"" + num(L) + "\" y=\"" + num(T) + "\" width=\"" + num(pw) + "\" height=\"" + num(ph) +
         "\" fill=\"#fcfcfc\" stroke=\"#888\"/>\n";
    // Decades of the error axis.
    int dstep = (dhi - dlo) > 16 ? 3 : (dhi - dlo) > 8 ? 2 : 1;
    for (int d = dlo; d <= dhi; d += dstep) {
        double y = Y(std::pow(10.0, d));
        o += "<line x1=\"" + num(L) + "\" x2=\"" + num(L + pw) + "\" y1=\"" + num(y, 6) + "\" y2=\"" + num(y, 6) +
             "\" stroke=\"#ddd\"/>\n";
        o += "<text x=\"" + num(L - 6) + "\" y=\"" + num(y + 4, 6) + "\" text-anchor=\"end\">" + power_label(d) +
             (d == dlo ? " / 0" : "") + "</text>\n";
    }
    for (double t : ticks(s.lo, s.hi, 8)) {
        double x = X(t);
        o += "<line x1=\"" + num(x, 6) + "\" x2=\"" + num(x, 6) + "\" y1=\"" + num(T) + "\" y2=\"" + num(T + ph) +
             "\" stroke=\"#eee\"/>\n";
        o += "<text x=\"" + num(x, 6) + "\" y=\"" + num(T + ph + 16) + "\" text-anchor=\"middle\">" + num(t, 6) +
             "</text>\n";
    }
    o += "<text x=\"" + num(L + pw / 2) + "\" y=\"" + num(H - 6) + "\" text-anchor=\"middle\">x</text>\n";
    o += "<text x=\"" + num(L) + "\" y=\"" + num(T - 30) + "\">|zelo − long double| of " + esc(s.label) +
         " (log scale, maximum per column)</text>\n";
    for (int k = 0; k < kSeries; ++k) {
        const Series &se = r.series[k];
        std::string pts;
        for (int c = 0; c < kColumns; ++c) {
            double e = se.envelope[size_t(c)];
            if (e < 0) continue;
            double x = L + (c + 0.5) / kColumns * pw;
            if (!pts.empty()) pts += ' ';
            pts += num(x, 6);
            pts += ',';
            pts += num(Y(e), 6);
        }
        o += "<polyline class=\"series\" fill=\"none\" stroke=\"" + std::string(kColors[k]) +
             "\" stroke-width=\"1.2\" points=\"" + pts + "\"/>\n";
        double lx = L + k * 110;
        o += "<line x1=\"" + num(lx) + "\" x2=\"" + num(lx + 18) + "\" y1=\"" + num(T - 14) + "\" y2=\"" +
             num(T - 14) + "\" stroke=\"" + kColors[k] + "\" stroke-width=\"3\"/>\n";
        o += "<text x=\"" + num(lx + 22) + "\" y=\"" + num(T - 10) + "\">" + esc(series_name(se.w)) + "</text>\n";
    }
    o += "</svg>\n";
    return o;
}

struct Row {
    std::string function, domain, held, samples, max_err, at, result, ulps, flagged;
};

std::vector<Row> table_rows(const std::vector<Result> &results) {
    std::vector<Row> rows;
    for (const auto &r : results)
        for (const auto &se : r.series) {
            Row row;
            row.function = r.sweep->label;
            row.domain = "[" + num(r.sweep->lo) + ", " + num(r.sweep->hi) + "]";
            row.held = series_name(se.w);
            row.samples = std::to_string(se.samples);
            if (se.max_err < 0) {
                row.max_err = row.at = row.result = row.ulps = "–";
            } else {
                row.max_err = num(double(se.max_err), 3);
                row.at = num(double(se.at_x), 8);
                row.result = record_text(se.at_result);
                row.ulps = num(double(se.ulps), 4);
            }
            row.flagged = std::to_string(se.flagged);
            rows.push_back(row);
        }
    return rows;
}

const char kMethod[] =
    "Each function is sampled at evenly spaced arguments over the domain shown. The argument is held "
    "as zelo_init_d builds it (the smallest word length that holds it, with one bit of headroom), as that "
    "record normalized by zelo_min_iwl, or at a fixed word length of 8 or 16 bits, which leaves 23 or 15 "
    "fraction bits. Each result is compared with the same function "
    "computed in long double at the exact value of the argument record, so the conversion of the sample "
    "point does not count as error. The error in units of the last place is the absolute error divided "
    "by 2^(iwl − 31) of the result at the worst argument. Samples whose result carries an error bit "
    "(saturation, underflow, domain) are counted as flagged and left out of the maximum.";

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
         "section { margin-top: 2em; }\n</style>\n</head>\n<body>\n";
    o += "<h1>zelo accuracy against long double</h1>\n<p>" + esc(kMethod) + " " + std::to_string(points) +
         " samples per function and word length.</p>\n";
    o += "<table id=\"summary\">\n<tr><th>function</th><th>domain</th><th>argument</th><th>samples</th>"
         "<th>max |error|</th><th>at x</th><th>result there</th><th>error there (ulp)</th><th>flagged</th></tr>\n";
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
             r.flagged + "</td></tr>\n";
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
    std::string o = "# zelo accuracy against long double\n\n";
    o += "Generated by `zelo-calc --accuracy DIR`, which also draws one error plot per function in "
         "`DIR/index.html`.\n\n";
    o += std::string(kMethod) + " " + std::to_string(points) + " samples per function and word length.\n\n";
    o += "| function | domain | argument | samples | max \\|error\\| | at x | result there | error there (ulp) | flagged |\n";
    o += "|---|---|---|--:|--:|--:|---|--:|--:|\n";
    for (const Row &r : table_rows(results))
        o += "| " + r.function + " | " + r.domain + " | " + r.held + " | " + r.samples + " | " + r.max_err + " | " +
             r.at + " | `" + r.result + "` | " + r.ulps + " | " + r.flagged + " |\n";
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
