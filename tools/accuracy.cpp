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
// The scale in to_axis and from_axis alike, which keeps them inverse to each other. axis_note
// spells the same value out as ±1/64 in the axis label, so a change here has to be carried over
// there.
constexpr double kSymLogT = 1.0 / 64;

// One plot of the page: a function of the registry with a plot, of one
// argument or of two with the other one fixed.
struct Sweep {
    // Points into the registry's table rather than holding a copy, so that table has to outlive
    // the sweeps.
    const zelo_registry::Function *fn;
    const char *name;  // id and table name
    std::string label; // what is computed
    double lo, hi;     // argument domain
    Axis axis;
    const char *unit; // of the argument, for the axis label

    // Builds the constant operand anew with zelo_init_d for each evaluation. ref takes the same
    // operand as the registry's double, so an operand the record holds exactly adds nothing to the
    // measured error.
    zelo_t fixed() const {
        zelo_t c;
        zelo_init_d(&c, fn->plot.operand);
        return c;
    }
    // The plotted argument takes the side that the registry leaves open: with Fixed::second the
    // call is r_rr(x, c), with Fixed::first it is r_rr(c, x). Only Fixed::none falls through to
    // the one-argument pointer r_r, so the registry entry has to fill the pointer that matches its
    // kind.
    zelo_t f(zelo_t x) const {
        switch (fn->plot.fixed) {
        case zelo_registry::Fixed::second: return fn->r_rr(x, fixed());
        case zelo_registry::Fixed::first: return fn->r_rr(fixed(), x);
        case zelo_registry::Fixed::none: break;
        }
        return fn->r_r(x);
    }
    // Has to put the operand on the same side as f does; for a function such as a quotient or a
    // power, a mismatch would measure the distance between two different functions.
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

// Built once, in registry order, from the entries whose plot is switched on. That order carries
// through to the results, the tables and the page's sections. Without a label of its own an entry
// is shown as its name followed by (x).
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

// Maps an argument to its position on the drawn axis. Log needs x > 0. SymLog is odd and
// continuous through 0: x = 1/64 gives log10(2) = 0.301, x = 1 gives log10(65) = 1.813 and x = -1
// gives -1.813.
double to_axis(Axis a, double x) {
    switch (a) {
    case Axis::Linear: return x;
    case Axis::Log: return std::log10(x);
    case Axis::SymLog: return std::copysign(std::log10(1 + std::fabs(x) / kSymLogT), x);
    }
    return x;
}

// The inverse of to_axis, used to turn evenly spaced axis positions into arguments. For SymLog, u
// = 1.813 gives (65 - 1) / 64 = 1, and copysign puts the sign back after the magnitude is computed
// from |u|.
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
// Has to equal the number of entries in kWordLengths, kColors and kDashes, which share one index.
// The positions matter as well: the headlines and the advice read series 0 as zelo_init_d's
// record, 1 as the normalized one, and 2 and 3 as the fixed word lengths.
constexpr int kSeries = 4;
const char *const kColors[kSeries] = {"#1f6fb4", "#8e44ad", "#e0791a", "#2a9d3a"};
const char *const kDashes[kSeries] = {"none", "6,3", "2,2", "9,3,2,3"};

// Follows the coding of kWordLengths: 0 and negative values are ways of building the record,
// positive ones are word lengths. The result labels the legend, the progress line, the tables and
// the advice.
std::string series_name(int w) {
    return w == 0 ? "zelo_init_d" : w < 0 ? "normalized" : "iwl " + std::to_string(w);
}

// The record for x held as w says, or false if x does not fit.
bool make_argument(double x, int w, zelo_t &z) {
    if (w <= 0) {
        // Both the return code and the record's own error bits have to be clear, so a sample that
        // is already damaged by its conversion does not count against the function under test.
        if (zelo_init_d(&z, x) != 0 || z.err != 0) return false;
        if (w < 0) zelo_min_iwl(&z);
        return true;
    }
    // The mantissa of x at word length w, whose last place is worth 2^(w - 31). For x = 1.5 this
    // is 1.5 * 2^23 = 12582912 at w = 8 and 1.5 * 2^15 = 49152 at w = 16.
    double scaled = std::ldexp(x, 31 - w);
    // Written as a negated comparison so that a NaN is refused too. The bound keeps the cast to
    // int32_t below in range; at w = 8 it admits |x| < 256.
    if (!(std::fabs(scaled) < 2147483648.0)) return false;
    // Truncation can move the argument noticeably: at w = 16, x = 0.00001 scales to 0.33 and
    // becomes mantissa 0. This does not show up as error, because run_sweep evaluates the
    // reference at the record's value and not at x.
    zelo_init_mask(&z, int32_t(std::trunc(scaled)), uint16_t(w));
    return true;
}

// The resolution of the maxima and of the drawing at once: run_sweep bins samples into this many
// columns and plot_svg gives each one 666 / 480, about 1.39 units of width.
constexpr int kColumns = 480;

// docs/accuracy.md calls a function good while its error stays within 2^-12 of
// max(1, |true value|).
constexpr double kGood = 1.0 / 4096;

// The three measures of a result's error.
enum Measure { Abs, Ulp, Rel };
// Matches the enumerators of Measure, whose values index the labels, the ids, the envelopes, the
// lines and the local array m in run_sweep. A new measure has to be added in the same position in
// each of them.
constexpr int kMeasures = 3;
const char *const kMeasureLabel[kMeasures] = {"absolute error |zelo − true|",
                                              "error in units of the result's last place (ulp)",
                                              "relative error |zelo − true| / |true|"};
const char *const kMeasureId[kMeasures] = {"abs", "ulp", "rel"};

// The sample with the largest scaled error |zelo - true| / max(1, |true|) of a
// set of samples: its argument and result records and its errors.
struct Worst {
    // Counts the samples offered to add, not those that set a new maximum. A count of 0 goes with
    // scaled = -1, the sign that the other fields hold no sample.
    long samples = 0;
    long double scaled = -1, abs = 0, ulps = 0, x = 0, ref = 0;
    zelo_t arg{}, result{};
    // Scaling makes the error absolute below 1 and relative above: an error of 0.5 at a true value
    // of 1000 counts as 0.0005, so an error of 0.001 at a true value of 0.1 outranks it.
    void add(zelo_t a, long double xv, zelo_t y, long double ref_, long double e, long double u) {
        ++samples;
        long double sc = e / std::max(1.0L, std::fabs(ref_));
        // Ties keep the earlier sample. Since scaled starts at -1, a first sample with no error at
        // all is still recorded, which lets headline_of tell an exact function from one without
        // samples.
        if (sc <= scaled) return;
        scaled = sc, abs = e, ulps = u, x = xv, ref = ref_, arg = a, result = y;
    }
};

// What one way of holding the argument gave over one sweep. samples counts the arguments that
// could be built and includes the flagged ones, so samples - flagged = inside.samples +
// beyond.samples.
struct Series {
    int w = 0;
    long samples = 0, flagged = 0;
    // The maxima of the plain absolute and relative error, kept apart from the scaled maxima in
    // Worst because they may fall on different arguments. -1 means that no sample has been
    // measured, which table_rows turns into a dash.
    long double max_err = -1, at_x = 0, ulps = 0, ref_at = 0, max_rel = -1, rel_at = 0;
    zelo_t at_result{};
    Worst inside, beyond; // over the arguments of the envelope line (all of them without one), and the rest
    std::vector<double> envelope[kMeasures]; // maximum per plot column, -1 where empty
    std::vector<char> flags;                 // columns with a flagged sample
};

// The lines drawn beside the samples in every panel: the envelope's bound, over
// the arguments it speaks for, and the level where a function stops being good.
enum LineKind { Bound, Good };
// LineKind's values index the class, dash, colour and label tables as well as Result::lines, so
// they have to stay in step with this count.
constexpr int kLines = 2;
const char *const kLineClass[kLines] = {"bound", "good"};
const char *const kLineDash[kLines] = {"1,3", "8,4"};
const char *const kLineColor[kLines] = {"#000", "#c0392b"};
const char *const kLineLabel[kLines] = {"envelope bound", "good: 2^-12 of max(1, |true|)"};

// Ties a sweep to its measurements. sweep points into kSweeps, which lives as long as the program.
// env is null for a function without an envelope line; then the whole domain counts as inside and
// no bound is drawn.
struct Result {
    const Sweep *sweep;
    const zelo_tools::EnvelopeLine *env;
    Series series[kSeries];
    std::vector<double> lines[kLines][kMeasures]; // per column in each measure, -1 where undefined
};

// One unit in the last place of the normalized record of v, or -1 beyond the format.
double normalized_ulp(double v) {
    // Finds the least word length n with |v| < 2^n. For v = 5 this is n = 3 and a unit of 2^-28; v
    // = 1 needs n = 1, as the comparison is strict, and v = 0 gives 2^-31. A NaN, an infinity or
    // |v| >= 2^31 passes no comparison and ends at -1.
    for (int n = 0; n <= 31; ++n)
        if (std::fabs(v) < std::ldexp(1.0, n)) return std::ldexp(1.0, n - 31);
    return -1;
}

// Draws one line on standard error and rewrites it in place with a carriage return. When standard
// error is not a terminal it prints nothing, so logs and pipes stay free of control characters.
class Progress {
public:
    explicit Progress(long total) : total_(total), tty_(isatty(2)) {}
    void step(long done, const std::string &what) {
        if (!tty_) return;
        int pct = int(100 * done / total_);
        // Redraws only when the percentage or the label has changed, which keeps terminal output
        // from slowing the sweep.
        if (pct == last_ && what == what_) return;
        last_ = pct;
        what_ = what;
        // Scales the percentage to a bar of 40 cells: 50 % gives 20 filled cells and 20 dots.
        int bar = pct * 40 / 100;
        std::fprintf(stderr, "\r[%s%s] %3d%%  %-22s", std::string(size_t(bar), '#').c_str(),
                     std::string(size_t(40 - bar), '.').c_str(), pct, what.c_str());
        std::fflush(stderr);
    }
    void done() {
        // Overwrites the line with 72 blanks and returns to its start. The bar, the percentage and
        // a padded label of 22 characters take 71.
        if (tty_) std::fprintf(stderr, "\r%*s\r", 72, "");
    }

private:
    long total_;
    bool tty_;
    int last_ = -1;
    std::string what_;
};

// Measures one function in the four series, then computes the comparison lines. points has to be
// at least 2, because the grid divides by points - 1. done runs on across calls, so the progress
// covers the whole survey and not one sweep.
Result run_sweep(const Sweep &s, long points, Progress &progress, long &done) {
    Result r{&s, zelo_tools::envelope_of(s.name), {}, {}};
    const double ulo = to_axis(s.axis, s.lo), uhi = to_axis(s.axis, s.hi);
    // The clamp is needed at the upper end, where the fraction is 1 and the product is 480, one
    // past the last column. Callers pass the record's value, which may lie slightly outside the
    // domain after conversion.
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
            // Even steps along the axis rather than in x, so each decade of a Log axis gets the
            // same share of samples. i = 0 lands on lo and i = points - 1 on hi, up to rounding.
            double x = from_axis(s.axis, ulo + (uhi - ulo) * double(i) / double(points - 1));
            zelo_t a;
            // A sample that does not fit is left out of samples, yet done still advances in the
            // loop header, so the progress reaches its total.
            if (!make_argument(x, se.w, a)) continue;
            long double xv = record_value(a);
            zelo_t y = s.f(a);
            long double ref = s.ref(xv);
            ++se.samples;
            size_t col = size_t(column(double(xv)));
            // A sample whose true value is infinite or undefined is counted with the flagged ones
            // even if the result carries no bit, since no error can be formed from it. Leaving
            // here also keeps such values out of the maxima and the Worst records.
            if (y.err != 0 || !std::isfinite(ref)) {
                ++se.flagged;
                se.flags[col] = 1;
                continue;
            }
            long double e = std::fabs(record_value(y) - ref);
            // Uses the unit of the result's own record, which may not be normalized. The lines
            // further down use the unit of the true value's normalized record instead.
            long double u = e / record_ulp(y);
            // A true value of 0 has no relative error. The -1 keeps it out of max_rel here and,
            // through the m[j] >= 0 test, out of the column maxima.
            long double rel = ref != 0 ? e / std::fabs(ref) : -1;
            if (e > se.max_err) {
                se.max_err = e;
                se.at_x = xv;
                se.at_result = y;
                se.ulps = u;
                se.ref_at = ref;
            }
            if (rel > se.max_rel) se.max_rel = rel, se.rel_at = xv;
            (!r.env || zelo_tools::covers(*r.env, xv) ? se.inside : se.beyond).add(a, xv, y, ref, e, u);
            double m[kMeasures] = {double(e), double(u), double(rel)};
            for (int j = 0; j < kMeasures; ++j)
                if (m[j] >= 0) se.envelope[j][col] = std::max(se.envelope[j][col], m[j]);
        }
    }
    // The lines in each measure at the middle of every column: c * max(1, |f(x)|)
    // as an absolute error, in units of the last place of f(x)'s normalized
    // record, and relative to |f(x)|; the bound only over the envelope's arguments.
    for (auto &line : r.lines)
        for (auto &m : line) m.assign(kColumns, -1);
    // Worked example for the good level: f(x) = 16 gives an absolute line of 16 / 4096 = 2^-8. The
    // last place of 16 normalized is 2^-26, so the ulp line is 2^18, and the relative line is
    // 2^-12. At f(x) = 0.25 the absolute line is 2^-12 and the relative one 2^-10.
    for (int c = 0; c < kColumns; ++c) {
        double x = from_axis(s.axis, ulo + (uhi - ulo) * (c + 0.5) / kColumns);
        double v = double(s.ref(x)), ulp = normalized_ulp(v);
        // Columns where the function is undefined or its value exceeds the format keep -1 in all
        // measures, which breaks the drawn line there.
        if (!std::isfinite(v) || ulp < 0) continue;
        for (int l = 0; l < kLines; ++l) {
            // Also guards the next statement, which reads r.env->bound for this kind of line.
            if (l == Bound && (!r.env || !zelo_tools::covers(*r.env, x))) continue;
            double a = (l == Bound ? r.env->bound : kGood) * std::max(1.0, std::fabs(v));
            r.lines[l][Abs][size_t(c)] = a;
            r.lines[l][Ulp][size_t(c)] = a / ulp;
            if (v != 0) r.lines[l][Rel][size_t(c)] = a / std::fabs(v);
        }
    }
    return r;
}

// The digits are significant ones, so %g turns to exponent form once the number needs more of
// them: 12346 at the default of 4 becomes 1.235e+04. Coordinates that vary along a plot are
// therefore printed with 6.
std::string num(double v, int digits = 4) {
    char b[48];
    std::snprintf(b, sizeof b, "%.*g", digits, v);
    return b;
}

// Works character by character, so an ampersand it has produced is not escaped again. The quote is
// included because labels also go into attribute values.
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
    // Rounds the raw spacing to 1, 2, 5 or 10 times the power of ten below it. From -10 to 10 with
    // want = 8 the raw spacing is 2.5, which becomes 2 and yields 11 ticks. hi has to exceed lo
    // for the logarithm to exist.
    double raw = (hi - lo) / want;
    double p = std::pow(10.0, std::floor(std::log10(raw)));
    double step = raw / p < 1.5 ? p : raw / p < 3.5 ? 2 * p : raw / p < 7.5 ? 5 * p : 10 * p;
    std::vector<double> t;
    // The slack of a billionth of a step keeps the last tick when repeated addition overshoots hi
    // slightly, and turns a residue near 0 into a true 0 so that its label does not read like
    // 1e-17.
    for (double v = std::ceil(lo / step) * step; v <= hi + step * 1e-9; v += step) t.push_back(std::fabs(v) < step * 1e-9 ? 0 : v);
    return t;
}

// The exponents k of the powers 2^k in [2^k0, 2^k1] that are multiples of the
// least step from 1, 2, 3, 4, 6, 8 leaving at most `most` of them.
std::vector<int> power_steps(int k0, int k1, int most) {
    // For -4 to 30 with at most 12, step 1 gives 35 exponents, step 2 gives 18 and step 3 gives
    // the 12 from -3 to 30, so 3 is taken. Using multiples of the step keeps 2^0 among the ticks
    // whenever the range holds it.
    for (int step : {1, 2, 3, 4, 6, 8, 12}) {
        std::vector<int> k;
        for (int e = k0; e <= k1; ++e)
            if (e % step == 0) k.push_back(e);
        if (int(k.size()) <= most) return k;
    }
    // If even steps of 12 leave too many, the two ends alone are marked.
    return {k0, k1};
}

// Argument ticks as values: even steps on a linear axis, powers of 2 on the
// logarithmic ones (on the symmetric one from 2^-4 out, with 0 and the ends).
std::vector<double> x_ticks(const Sweep &s) {
    if (s.axis == Axis::Linear) return ticks(s.lo, s.hi, 8);
    std::vector<double> t;
    if (s.axis == Axis::Log) {
        // The 1e-9 absorbs rounding in log2, so that a domain ending exactly on a power of 2 keeps
        // the tick at its end.
        for (int k : power_steps(int(std::ceil(std::log2(s.lo) - 1e-9)), int(std::floor(std::log2(s.hi) + 1e-9)), 12))
            t.push_back(std::ldexp(1.0, k));
        return t;
    }
    t.push_back(0);
    for (int k : power_steps(-4, int(std::floor(std::log2(s.hi) + 1e-9)), 5)) t.push_back(std::ldexp(1.0, k));
    // The domain's end gets a tick even when it falls between the chosen powers. The 0 pushed
    // first ensures that back() has an element to read.
    if (t.back() < s.hi) t.push_back(s.hi);
    // The count is taken before the loop because the loop appends to the same vector. It starts at
    // 1 so that 0 is not doubled. The negative side mirrors the positive one and does not read
    // s.lo, so it suits a domain symmetric about 0.
    const size_t positive = t.size();
    for (size_t i = 1; i < positive; ++i) t.push_back(-t[i]);
    std::sort(t.begin(), t.end());
    return t;
}

// A power of 2 far from 1 as 2^k, any other value as a decimal.
std::string x_tick_label(double v) {
    int e = 0;
    // frexp returns 0.5 exactly for a power of 2, whose exponent is then e - 1. So 2048 is
    // labelled 2^11 and 1/16 is 2^-4, while 1024 and 0.125 stay decimals. A value of 0 gives m = 0
    // and prints as 0.
    double m = std::frexp(std::fabs(v), &e);
    if (m == 0.5 && (e - 1 > 10 || e - 1 < -3)) return std::string(v < 0 ? "−" : "") + "2^" + std::to_string(e - 1);
    return num(v, 6);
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
    // The legend and the curves draw through this same function, so their shapes agree. k also
    // indexes kColors and has to stay below kSeries.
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
// series, and in every panel the envelope's bound and the good level.
std::string plot_svg(const Result &r) {
    const Sweep &s = *r.sweep;
    // The vertical layout follows from these sizes: panels start at 80, 256 and 432, the strips of
    // flagged samples at 592 and the argument axis at 632, for a total height of 676. A fourth
    // measure or series moves the lower parts down by itself.
    const double W = 760, L = 78, Rm = 16, T = 80, PH = 150, GAP = 26, STRIP = 9;
    const double pw = W - L - Rm;
    const double strip_top = T + kMeasures * (PH + GAP) - GAP + 10;
    const double axis_y = strip_top + kSeries * STRIP + 4;
    const double H = axis_y + 44;
    const double ulo = to_axis(s.axis, s.lo), uhi = to_axis(s.axis, s.hi);
    auto X = [&](double x) { return L + (to_axis(s.axis, x) - ulo) / (uhi - ulo) * pw; };
    // The centre of a column, the same point at which run_sweep evaluates the lines, so samples
    // and lines share their horizontal positions.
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
    for (int l = 0; l < kLines; ++l) {
        double lx = L + l * 256;
        o += "<line x1=\"" + num(lx) + "\" x2=\"" + num(lx + 26) + "\" y1=\"34\" y2=\"34\" stroke=\"" +
             kLineColor[l] + "\" stroke-width=\"1.4\" stroke-dasharray=\"" + kLineDash[l] + "\"/>\n";
        o += "<text x=\"" + num(lx + 31) + "\" y=\"38\">" + esc(kLineLabel[l]) + "</text>\n";
    }
    o += "<text x=\"" + num(L) + "\" y=\"58\">maximum per column of " + std::to_string(kColumns) +
         "; a sample with an error bit is a mark in its series' strip below</text>\n";
    for (int m = 0; m < kMeasures; ++m) {
        const double top = T + m * (PH + GAP);
        // Only positive errors set the range, since 0 has no logarithm and -1 marks an empty
        // column. If nothing positive turns up, emax stays 0 and the fixed decades -10 to -9 are
        // used below.
        double emin = INFINITY, emax = 0;
        for (const auto &se : r.series)
            for (double e : se.envelope[m])
                if (e > 0) emin = std::min(emin, e), emax = std::max(emax, e);
        // Each line's lowest point is in range; above the samples it is cut off.
        for (const auto &line : r.lines) {
            double lmin = INFINITY;
            for (double b : line[m])
                if (b > 0) lmin = std::min(lmin, b);
            if (std::isfinite(lmin)) emin = std::min(emin, lmin), emax = std::max(emax, lmin);
        }
        int dlo = emax > 0 ? int(std::floor(std::log10(emin))) : -10;
        int dhi = emax > 0 ? int(std::ceil(std::log10(emax))) : -9;
        // Shows at most 16 decades and cuts off the small end, so that a few tiny errors do not
        // flatten the rest of the curve.
        dlo = std::max(dlo, dhi - 16);
        // An exact power of ten as the sole value makes floor and ceil equal; the extra decade
        // keeps Y from dividing by 0.
        if (dhi <= dlo) dhi = dlo + 1;
        // SVG's y grows downwards, hence dhi - d: the largest decade lies at the top. An error of
        // 0 is drawn on the bottom edge, which is why the lowest grid label also reads 0.
        auto Y = [&](double e) {
            double d = e > 0 ? std::log10(e) : dlo;
            d = std::clamp(d, double(dlo), double(dhi));
            return top + (dhi - d) / (dhi - dlo) * PH;
        };
        const std::string panel = "panel-" + std::string(s.name) + "-" + kMeasureId[m];
        o += "<g class=\"panel\" id=\"" + panel + "\">\n";
        o += "<clipPath id=\"clip-" + panel + "\"><rect x=\"" + num(L) + "\" y=\"" + num(top) + "\" width=\"" +
             num(pw) + "\" height=\"" + num(PH) + "\"/></clipPath>\n";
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
                // An empty column is skipped without ending the polyline, so the curve bridges it
                // with a straight segment. The bound and the good level below are broken at gaps
                // instead.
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
        // The lines, in runs of defined columns; beyond the panel's range they
        // leave it (clipped) rather than lie on its edge.
        for (int l = 0; l < kLines; ++l) {
            // Lets a line run a tenth of a decade past the panel, where the clip path hides it. Y
            // would clamp it onto the frame and make it look like a real value there. The caller
            // has already ruled out b <= 0, so the logarithm exists.
            auto LY = [&](double e) {
                double d = std::log10(e);
                return top + (dhi - std::clamp(d, dlo - 0.1, dhi + 0.1)) / (dhi - dlo) * PH;
            };
            std::string d;
            bool open = false;
            for (int c = 0; c < kColumns; ++c) {
                double b = r.lines[l][m][size_t(c)];
                // Closing the run makes the next defined column start with a move instead of a
                // line, so nothing is drawn across arguments the line does not speak for.
                if (b <= 0) {
                    open = false;
                    continue;
                }
                d.append(open ? "L" : "M").append(num(CX(c), 6)).append(",").append(num(LY(b), 6));
                open = true;
            }
            if (!d.empty())
                o += "<path class=\"" + std::string(kLineClass[l]) + "\" clip-path=\"url(#clip-" + panel +
                     ")\" fill=\"none\" stroke=\"" + kLineColor[l] + "\" stroke-width=\"1.4\" stroke-dasharray=\"" +
                     kLineDash[l] + "\" d=\"" + d + "\"/>\n";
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
             "\" text-anchor=\"middle\">" + esc(x_tick_label(t)) + "</text>\n";
    o += "<text x=\"" + num(L + pw / 2) + "\" y=\"" + num(H - 6) + "\" text-anchor=\"middle\" class=\"xlabel\">x" +
         (*s.unit ? std::string(" (") + s.unit + ")" : std::string()) + esc(axis_note(s.axis)) + "</text>\n";
    o += "</svg>\n";
    return o;
}

// ---------------------------------------------------------------- headlines

std::string bits(long double scaled) { return scaled > 0 ? num(double(-std::log2(scaled)), 3) : "every"; }

// "sin({0x5c4b1b8c, 3}) = {0x2fbd4c12, 1} at x = 7.1228564, true 0.7468…"
std::string record_call(const Sweep &s, const Worst &w) {
    // Shows the call with its operands in the order that f used, the fixed one as a plain number
    // and the plotted one as its record, so that the worst case can be repeated.
    std::string arg = record_text(w.arg);
    std::string call = s.fn->plot.fixed == zelo_registry::Fixed::second  ? std::string(s.fn->name) + "(" + arg + ", " + num(s.fn->plot.operand) + ")"
                       : s.fn->plot.fixed == zelo_registry::Fixed::first ? std::string(s.fn->name) + "(" + num(s.fn->plot.operand) + ", " + arg + ")"
                                                                         : std::string(s.fn->name) + "(" + arg + ")";
    return call + " = " + record_text(w.result) + " at x = " + num(double(w.x), 8) + ", true value " +
           num(double(w.ref), 8);
}

std::string range_of(const Result &r) { return r.env ? zelo_tools::envelope_range(*r.env) : "the plotted domain"; }

// What the normalized series measures over the envelope's arguments, or over
// the whole domain for a function without an envelope line.
struct Headline {
    std::string range, bits, scaled, bound, worst, ulps;
};

Headline headline_of(const Result &r) {
    // Reads the normalized series, and within it the samples inside the envelope's arguments,
    // because that is the condition under which the envelope bound applies.
    const Worst &w = r.series[1].inside;
    // These are the texts for a series without a measurable sample. The dash left in scaled is
    // also the signal by which headline() picks its short sentence.
    Headline h{r.env ? range_of(r) : "the plotted domain (no envelope line)", "–", "–",
               r.env ? num(r.env->bound, 2) : "–", "no sample without an error bit", "–"};
    if (w.samples == 0) return h;
    // The correct bits are -log2 of the scaled error: 2^-12 gives 12, and an error of 0 gives the
    // word "every".
    h.bits = bits(w.scaled);
    h.scaled = num(double(w.scaled), 3);
    h.ulps = num(double(w.ulps), 3);
    h.worst = w.scaled > 0 ? record_call(*r.sweep, w) + ", off by " + num(double(w.abs), 3) + " = " + h.ulps + " ulp"
                           : "every sample exact";
    return h;
}

std::string headline(const Result &r) {
    Headline h = headline_of(r);
    std::string o = "Over " + h.range + ", normalized: ";
    if (h.scaled == "–") return o + h.worst + ".";
    return o + h.bits + " correct bits (error up to " + h.scaled + " × max(1, |true|)" +
           (r.env ? ", bound " + h.bound : std::string()) + "); worst record " + h.worst + ".";
}

// How many times the normalized series' error a series' error reaches at the
// same arguments: the largest ratio of their column maxima, over the columns
// where it exceeds the normalized headline (the worst scaled error over the
// envelope's arguments, times max(1, |f(x)|)), so that it matters there.
struct Ratio {
    // The starting value 1 means that no column was worse than the normalized series. It also
    // makes the first candidate count only if its ratio exceeds 1.
    double times = 1, at = 0;
};
Ratio ratio_to_normalized(const Result &r, int k) {
    const Series &se = r.series[k], &normalized = r.series[1];
    const Sweep &s = *r.sweep;
    Ratio best;
    // scaled is -1 when the normalized series has no sample inside; raising it to 0 keeps the
    // threshold below from turning negative.
    const double headline = double(std::max(normalized.inside.scaled, 0.0L));
    for (int c = 0; c < kColumns; ++c) {
        double e = se.envelope[Abs][size_t(c)], n = normalized.envelope[Abs][size_t(c)];
        // Recovers max(1, |f(x)|) from the good line, which holds that value times kGood:
        // 0.00390625 * 4096 = 16. An undefined column comes out negative and is rejected in the
        // next statement.
        double magnitude = r.lines[Good][Abs][size_t(c)] / kGood; // max(1, |f(x)|), -1 where undefined
        // Ratios between two tiny errors are ignored. With a headline of 1e-6 and a magnitude of
        // 8, column maxima up to 8e-6 do not count; a maximum of 4e-5 against a normalized 1e-5
        // gives 4. Columns where the normalized error is 0 are skipped, as they have no ratio.
        if (e <= 0 || n <= 0 || magnitude <= 0 || e <= headline * magnitude || e / n <= best.times) continue;
        const double ulo = to_axis(s.axis, s.lo), uhi = to_axis(s.axis, s.hi);
        best = {e / n, from_axis(s.axis, ulo + (uhi - ulo) * (c + 0.5) / kColumns)};
    }
    return best;
}

// Chooses enough digits for the integer part, so 234.6 prints as 235 and not in exponent form;
// below 10 two digits remain, as in 2.3.
std::string times(double k) { return num(k, k >= 10 ? int(std::log10(k)) + 1 : 2); }

// One line of advice, from the page's own curves: how the argument should be
// held, and what lies beyond the envelope.
std::string advice(const Result &r) {
    const std::string range = range_of(r);
    std::string o;
    Ratio k = ratio_to_normalized(r, 0);
    // Takes the worse of the two fixed word lengths, so the advice names the larger loss; on a tie
    // the first one is named.
    int fixed = ratio_to_normalized(r, 3).times > ratio_to_normalized(r, 2).times ? 3 : 2;
    Ratio f = ratio_to_normalized(r, fixed);
    // zelo_init_d's record is judged first, and a fixed word length is mentioned only when that
    // record stays below twice the normalized error. A ratio of 4 is reported as 2 bits fewer.
    if (k.times >= 2)
        o = "Normalize x with zelo_min_iwl before the call: as zelo_init_d holds it, with a bit of headroom, the error "
            "reaches " + times(k.times) + " times the normalized one at the same arguments (" +
            num(std::log2(k.times), 2) + " bits fewer, near x = " + num(k.at, 4) + ": the zelo_init_d curve).";
    else if (f.times >= 2)
        o = "zelo_init_d's record does as well as a normalized one here, a fixed word length does not: at " +
            series_name(r.series[fixed].w) + " the error reaches " + times(f.times) + " times the normalized one (near x = " +
            num(f.at, 4) + "); keep x normalized (zelo_min_iwl).";
    else
        o = "How x is held hardly matters here: the curves stay within a factor of 2 of the normalized one.";
    // Holds samples only when there is an envelope, since without one run_sweep counts every
    // argument as inside. The sentence is left out if those samples were exact.
    const Worst &b = r.series[1].beyond;
    if (r.env && b.samples > 0 && b.scaled > 0)
        o += " Beyond " + range + " the error grows to " + num(double(b.scaled), 2) + " × max(1, |true|) (" +
             bits(b.scaled) + " bits, at x = " + num(double(b.x), 6) + ") before results carry an error bit.";
    return o;
}

// ---------------------------------------------------------------- tables

struct Row {
    std::string function, domain, held, samples, flagged, inside, inside_bits, max_err, at, ref, result, ulps, rel, rel_at;
};

std::string domain_text(const Sweep &s) {
    auto end = [](double v) { return x_tick_label(v); };
    std::string d = "["; // appended: g++ 12 -O3 warns (-Wrestrict) on "[" + num(...) here
    return d.append(end(s.lo)).append(", ").append(end(s.hi)).append("]");
}

// Emits kSeries consecutive rows per result, in the order of kWordLengths. page_html relies on
// this when it maps a row number back to its function.
std::vector<Row> table_rows(const std::vector<Result> &results) {
    std::vector<Row> rows;
    for (const auto &r : results)
        for (const auto &se : r.series) {
            Row row;
            row.function = r.sweep->label;
            row.domain = domain_text(*r.sweep);
            row.held = series_name(se.w);
            row.samples = std::to_string(se.samples);
            row.flagged = std::to_string(se.flagged);
            row.inside = se.inside.scaled < 0 ? "–" : num(double(se.inside.scaled), 3);
            row.inside_bits = se.inside.scaled < 0 ? "–" : bits(se.inside.scaled);
            // No sample was free of flags, so there is no error to report and the maxima become
            // dashes; the counts of samples and flagged ones still stand.
            if (se.max_err < 0) {
                row.max_err = row.at = row.ref = row.result = row.ulps = row.rel = row.rel_at = "–";
            } else {
                row.max_err = num(double(se.max_err), 3);
                row.at = num(double(se.at_x), 8);
                row.ref = num(double(se.ref_at), 4);
                row.result = record_text(se.at_result);
                row.ulps = num(double(se.ulps), 4);
                // The relative error can be missing although an absolute one exists, namely when
                // the true value was 0 at each measured sample.
                row.rel = se.max_rel < 0 ? "–" : num(double(se.max_rel), 3);
                row.rel_at = se.max_rel < 0 ? "–" : num(double(se.rel_at), 6);
            }
            rows.push_back(row);
        }
    return rows;
}

// Shared by the page and the Markdown file. Blank lines separate its paragraphs: page_html splits
// the text there, while Markdown takes it as it is. The word lengths and the good level are
// written out here, so changing kWordLengths or kGood means editing this text too.
const char kMethod[] =
    "Each function is sampled at arguments evenly spaced along its plot's x axis (in log x where the "
    "domain spans decades), over a domain that reaches where its results stop being free of error bits. "
    "The argument is held "
    "as zelo_init_d builds it (the smallest word length that holds it, with one bit of headroom), as that "
    "record normalized by zelo_min_iwl, or at a fixed word length of 8 or 16 bits, which leaves 23 or 15 "
    "fraction bits.\n\nEach result is compared with the same function "
    "computed in long double at the exact value of the argument record, so the conversion of the sample "
    "point does not count as error. The error in units of the last place is the absolute error divided "
    "by 2^(iwl − 31) of the result; the relative error divides it by the true value. Samples whose result "
    "carries an error bit (saturation, underflow, domain) are counted as flagged and left out of the maxima; "
    "the plots mark them in a strip below the panels.\n\nAbsolute errors grow with the result (exp near 21 is "
    "about 2^30, whose records step by 1), relative errors near a zero of the function (sin near kπ): the "
    "envelope measures the error scaled by max(1, |true value|), absolute below 1 and relative above, and "
    "so do the headlines (correct bits: −log2 of it).\n\nIn every panel the dotted line is the envelope bound "
    "measured by the exhaustive sweep for normalized arguments (docs/accuracy.md), over the arguments it "
    "speaks for, and the dashed line the level 2^-12 × max(1, |true value|) where that sweep calls a "
    "function no longer good; both are drawn in each panel's measure, in units of the last place of the "
    "true value's normalized record in the ulp panel.";

// Seven heads, matched by position with the cells written in page_html and table_md and with the
// alignment row of the Markdown table; a new column has to be added in each of these places.
const char *const kHeadlineHeads[] = {"function", "envelope's arguments", "correct bits (normalized)",
                                      "max error / max(1, |true|)", "envelope bound", "worst record", "advice"};

// Fourteen heads, in the order in which both writers print the fields of Row.
const char *const kTableHeads[] = {"function", "domain", "argument", "samples", "flagged",
                                   "max error / max(1, |true|) over the envelope's arguments", "correct bits there",
                                   "max |error|", "at x", "true value there", "result there", "error there (ulp)",
                                   "max relative error", "at x"};

std::string page_html(const std::vector<Result> &results, long points) {
    std::string o;
    o += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n";
    o += "<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n<meta charset=\"UTF-8\"/>\n";
    o += "<title>zelo accuracy</title>\n<style>\n"
         "body { font-family: sans-serif; margin: 2em auto; max-width: 1000px; color: #222; }\n"
         "table { border-collapse: collapse; font-size: 0.85em; }\n"
         "th, td { border: 1px solid #ccc; padding: 0.2em 0.4em; text-align: right; vertical-align: top; }\n"
         "th { background: #f0f0f0; } td.l { text-align: left; }\n"
         "div.wide { overflow-x: auto; }\n"
         "svg text { font-size: 11px; font-family: sans-serif; }\n"
         "svg text.ylabel, svg text.xlabel { font-size: 12px; font-weight: bold; }\n"
         "section { margin-top: 2em; }\n"
         // The last function's section can scroll to the top of the window, as its link asks.
         "section:last-of-type { min-height: 100vh; }\n"
         "p.headline { font-weight: bold; } p.back { font-size: 0.9em; }\n</style>\n</head>\n<body>\n";
    o += "<h1>zelo accuracy against long double</h1>\n";
    std::string method = std::string(kMethod) + " " + std::to_string(points) + " samples per function and word length.";
    // Cuts the text at blank lines. When no further separator is found, min turns npos into the
    // text's length; at then lands past the end and the loop stops.
    for (size_t at = 0, next; at < method.size(); at = next + 2) {
        next = std::min(method.find("\n\n", at), method.size());
        o += "<p>" + esc(method.substr(at, next - at)) + "</p>\n";
    }
    o += "<h2 id=\"headlines\">Where each function is good</h2>\n<div class=\"wide\"><table id=\"headline-table\">\n<tr>";
    for (const char *h : kHeadlineHeads) o += "<th>" + esc(h) + "</th>";
    o += "</tr>\n";
    for (const auto &r : results) {
        const std::string id = r.sweep->name;
        const Headline h = headline_of(r);
        o += "<tr><td class=\"l\"><a href=\"#" + id + "\">" + esc(r.sweep->label) + "</a></td><td class=\"l\">" +
             esc(h.range) + "</td><td>" + esc(h.bits) + "</td><td>" + esc(h.scaled) + "</td><td>" + esc(h.bound) +
             "</td><td class=\"l\"><code>" + esc(h.worst) + "</code></td><td class=\"l\">" + esc(advice(r)) +
             "</td></tr>\n";
    }
    o += "</table></div>\n<h2 id=\"series\">Every series</h2>\n<div class=\"wide\"><table id=\"summary\">\n<tr>";
    for (const char *h : kTableHeads) o += "<th>" + esc(h) + "</th>";
    o += "</tr>\n";
    std::vector<Row> rows = table_rows(results);
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row &r = rows[i];
        o += "<tr>";
        // The function and domain cells span the kSeries rows of one result, so they are written
        // with the first of them only. Row 4 opens the second function, as 4 % 4 = 0 and 4 / 4 =
        // 1; rows 5 to 7 add no such cells.
        if (i % kSeries == 0) {
            std::string id = results[i / kSeries].sweep->name;
            o += "<td class=\"l\" rowspan=\"" + std::to_string(kSeries) + "\"><a href=\"#" + id + "\">" + esc(r.function) + "</a></td>";
            o += "<td class=\"l\" rowspan=\"" + std::to_string(kSeries) + "\">" + esc(r.domain) + "</td>";
        }
        o += "<td class=\"l\">" + esc(r.held) + "</td><td>" + r.samples + "</td><td>" + r.flagged + "</td><td>" +
             esc(r.inside) + "</td><td>" + esc(r.inside_bits) + "</td><td>" + esc(r.max_err) + "</td><td>" +
             esc(r.at) + "</td><td>" + esc(r.ref) + "</td><td><code>" + esc(r.result) + "</code></td><td>" +
             esc(r.ulps) + "</td><td>" + esc(r.rel) + "</td><td>" + esc(r.rel_at) + "</td></tr>\n";
    }
    o += "</table></div>\n";
    for (const auto &r : results) {
        const std::string id = r.sweep->name;
        o += "<section id=\"" + id + "\">\n<h2><a href=\"#" + id + "\">" + esc(r.sweep->label) + "</a></h2>\n";
        o += "<p class=\"headline\" id=\"headline-" + id + "\">" + esc(headline(r)) + "</p>\n";
        o += "<p class=\"advice\" id=\"advice-" + id + "\">" + esc(advice(r)) + "</p>\n";
        o += plot_svg(r);
        o += "<p class=\"back\"><a href=\"#headlines\">↑ where each function is good</a> · "
             "<a href=\"#series\">↑ every series</a></p>\n</section>\n";
    }
    o += "</body>\n</html>\n";
    return o;
}

// Text for a Markdown table cell: its bars escaped.
std::string md_cell(const std::string &s) {
    // A bare bar would end the table cell early, and headings and advice contain texts such as
    // max(1, |true|).
    std::string o;
    for (char c : s) o += c == '|' ? std::string("\\|") : std::string(1, c);
    return o;
}

std::string table_md(const std::vector<Result> &results, long points) {
    std::string o = "# zelo accuracy against long double, sampled\n\n";
    o += "Generated by `zelo-calc --accuracy DIR`, which also draws the error plots of every function in "
         "`DIR/index.html`. The exhaustive table is docs/accuracy.md, made by zelo-sweep.\n\n";
    o += std::string(kMethod) + " " + std::to_string(points) + " samples per function and word length.\n\n";
    o += "## Where each function is good\n\n|";
    for (const char *h : kHeadlineHeads) o.append(" ").append(md_cell(h)).append(" |");
    o += "\n|---|---|--:|--:|--:|---|---|\n";
    for (const auto &r : results) {
        const Headline h = headline_of(r);
        o += "| " + md_cell(r.sweep->label) + " | " + h.range + " | " + h.bits + " | " + h.scaled + " | " + h.bound +
             " | `" + h.worst + "` | " + md_cell(advice(r)) + " |\n";
    }
    o += "\n## Every series\n\n|";
    for (const char *h : kTableHeads) o.append(" ").append(md_cell(h)).append(" |");
    o += "\n|---|---|---|--:|--:|--:|--:|--:|--:|--:|---|--:|--:|--:|\n";
    for (const Row &r : table_rows(results))
        o += "| " + md_cell(r.function) + " | " + r.domain + " | " + r.held + " | " + r.samples + " | " + r.flagged +
             " | " + r.inside + " | " + r.inside_bits + " | " + r.max_err + " | " + r.at + " | " + r.ref + " | `" +
             r.result + "` | " + r.ulps + " | " + r.rel + " | " + r.rel_at + " |\n";
    return o;
}

bool write_file(const std::filesystem::path &p, const std::string &text) {
    std::ofstream f(p, std::ios::binary);
    f << text;
    // Closing before the test flushes the buffer, so a full disk is reported as well as a file
    // that could not be opened.
    f.close();
    if (!f) {
        std::fprintf(stderr, "zelo-calc: cannot write %s\n", p.string().c_str());
        return false;
    }
    return true;
}

} // namespace

// Runs the complete survey first and writes both files afterwards, from the same results, so the
// page and the Markdown table agree. Returns false at the first failure, after a message on
// standard error; accuracy.md is not written if index.html fails.
bool write_accuracy(const std::string &dir, long points) {
    std::error_code ec;
    // The overload with an error code reports failure through ec instead of throwing. A directory
    // that already exists is not an error, so ec is tested and not the return value.
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "zelo-calc: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
        return false;
    }
    // Counts samples that do not fit their word length as well, matching the way run_sweep
    // advances done.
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
