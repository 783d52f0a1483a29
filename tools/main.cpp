// zelo-calc: evaluates expressions with the zelo library and shows what each
// operation does to the record; --accuracy writes an error survey page.
#include "accuracy.h"
#include "calc.h"
#include "report.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

const char kUsage[] = R"(usage: zelo-calc [--trace] [--json] [--] [EXPRESSION ...]
       zelo-calc --accuracy DIR [--points N]

Evaluates each EXPRESSION with the zelo fixed-point library and prints, for its
result: the exact decimal value, the record {mant, iwl, err}, the error bits by
name, the same expression computed in long double from the values of the same
inputs, and the absolute error between the two (also in units of the result's
last place, 2^(iwl-31)). Without EXPRESSION arguments, expressions are read one
per line from standard input (with a prompt when it is a terminal); empty lines
and lines starting with '#' are skipped.

Options
  -t, --trace        print every library call of the evaluation, with its
                     operand and result records and the result's exact value;
                     "off by" is the call's own error against long double
                     computed from its actual operands
  -j, --json         print one JSON object per expression instead of text
      --accuracy DIR sweep every elementary function, sqrt and division over
                     its domain, with the argument held four ways, against
                     long double, and write DIR/index.html (one page, inline
                     SVG plots) and DIR/accuracy.md (the table)
      --points N     samples per function and word length for --accuracy
                     (default 100001; at least 2)
  -h, --help         print this text
      --version      print the version
      --             end of options: every later argument is an expression
An argument that starts with a single '-' (other than -t, -j, -h) is an
expression, so 'zelo-calc -1.5*2' works.

Expressions
  numbers     1.5  .25  1e-3  0x1.8p1   decimal or hexadecimal floating-point
                                        literals, through zelo_init_d
              42  0x10                  integer literals, through zelo_init_i
                                        (zelo_init_l beyond the range of int)
  records     {0x40000000, 1}           a raw record through zelo_init_mask
              {0x40000000, 1, 2}        ... with an error set, added bit by bit
                                        with zelo_erraddset (0 ... 7)
              the mantissa may be negative or a 32-bit pattern (0x80000000 ...)
  constants   pi  min  max              zelo_pi, zelo_min, zelo_max
  operators   + - * /                   zelo_add, zelo_sub, zelo_mul, zelo_div
              -x                        zelo_neg (so -1.5 is zelo_neg of 1.5)
              == != < <= > >=           zelo_eq, zelo_neq, zelo_lss, zelo_leq,
                                        zelo_gtr, zelo_geq: the result is 0 or 1
                                        and can only be the whole expression
              ( )                       grouping
  precedence  unary minus, then * /, then + -, then comparisons; binary
              operators group from the left
  functions   each one library call:
%s
Error bits: OVERFLOW (1) the result saturated, UNDERFLOW (2) it was flushed to
zero, DOMAIN (4) division by zero or an argument outside the domain. Bits travel
from operands to results.

Exit status: 0 if every expression was evaluated, 1 if any could not be parsed
(each malformed expression gets a one-line error with its column and a caret;
the remaining ones are still evaluated), 2 for bad options.

Examples
  zelo-calc 'sin(1.0)'
  zelo-calc --trace '1/3 * 3'
  echo 'pow(2, 0.5)' | zelo-calc --json
  zelo-calc --accuracy build/accuracy
)";

std::string functions_help() {
    std::string s;
    for (const auto &f : zelo_calc::function_table()) {
        std::string sig = std::string(f.name) + "(" + f.args + ")";
        std::string line = "              " + sig;
        line.resize(40, ' ');
        line += f.calls;
        if (std::string(f.name) == "trunc") line += " (integer part toward zero)";
        if (std::string(f.name) == "norm") line += " (normalize a copy)";
        if (std::string(f.name) == "shl" || std::string(f.name) == "shr") line += " (n an integer literal)";
        if (std::string(f.name) == "sign" || std::string(f.name) == "toi") line += " (an int, top level only)";
        s += line + "\n";
    }
    s.pop_back();
    return s;
}

void print_help() {
    std::string h = kUsage;
    size_t at = h.find("%s");
    h.replace(at, 2, functions_help());
    std::fputs(h.c_str(), stdout);
}

struct Options {
    bool trace = false, json = false;
    bool echo = true; // text reports start with the expression (not at a prompt)
    const char *accuracy_dir = nullptr;
    long points = 100001;
    std::vector<std::string> exprs;
};

[[noreturn]] void bad_option(const std::string &msg) {
    std::fprintf(stderr, "zelo-calc: %s\nTry 'zelo-calc --help'.\n", msg.c_str());
    std::exit(2);
}

Options parse_options(int argc, char **argv) {
    Options o;
    bool options_done = false;
    bool points_given = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (options_done || a.empty() || a[0] != '-' || (a.size() > 1 && a[1] != '-' && a != "-t" && a != "-j" && a != "-h")) {
            if (a == "-") bad_option("'-' is not an option or an expression");
            o.exprs.push_back(a);
            continue;
        }
        if (a == "--") {
            options_done = true;
        } else if (a == "-h" || a == "--help") {
            print_help();
            std::exit(0);
        } else if (a == "--version") {
            std::puts("zelo-calc 0.2.0");
            std::exit(0);
        } else if (a == "-t" || a == "--trace") {
            o.trace = true;
        } else if (a == "-j" || a == "--json") {
            o.json = true;
        } else if (a == "--accuracy" || a.rfind("--accuracy=", 0) == 0) {
            if (a == "--accuracy") {
                if (++i == argc) bad_option("--accuracy needs a directory");
                o.accuracy_dir = argv[i];
            } else {
                o.accuracy_dir = argv[i] + std::strlen("--accuracy=");
            }
            if (!*o.accuracy_dir) bad_option("--accuracy needs a directory");
        } else if (a == "--points" || a.rfind("--points=", 0) == 0) {
            const char *v = nullptr;
            if (a == "--points") {
                if (++i == argc) bad_option("--points needs a number");
                v = argv[i];
            } else {
                v = argv[i] + std::strlen("--points=");
            }
            char *end = nullptr;
            o.points = std::strtol(v, &end, 10);
            if (!*v || *end || o.points < 2 || o.points > 10000000)
                bad_option(std::string("--points needs a number from 2 to 10000000, not '") + v + "'");
            points_given = true;
        } else {
            bad_option("unknown option '" + a + "'");
        }
    }
    if (o.accuracy_dir && !o.exprs.empty()) bad_option("--accuracy takes no expressions");
    if (o.accuracy_dir && (o.trace || o.json)) bad_option("--accuracy cannot be combined with --trace or --json");
    if (points_given && !o.accuracy_dir) bad_option("--points only applies to --accuracy");
    return o;
}

// Evaluates one expression and prints its report, after a blank line if an
// earlier text report was printed; false if it did not parse.
bool run_one(const Options &o, const std::string &where, const std::string &expr, bool &printed) {
    zelo_calc::Parsed p = zelo_calc::parse(expr);
    if (!p.root) {
        std::fputs(zelo_calc::format_error(where, expr, p.error).c_str(), stderr);
        if (o.json) std::fputs(zelo_calc::format_json_error(where, expr, p.error).c_str(), stdout);
        std::fflush(stdout);
        return false;
    }
    std::vector<zelo_calc::TraceCall> trace;
    zelo_calc::Value v = zelo_calc::evaluate(*p.root, o.trace ? &trace : nullptr);
    std::string out = o.json ? zelo_calc::format_json(expr, v, o.trace ? &trace : nullptr)
                             : zelo_calc::format_text(expr, v, o.trace ? &trace : nullptr);
    if (!o.echo && !o.json) out.erase(0, out.find('\n') + 1);
    if (printed && !o.json) out.insert(0, 1, '\n');
    printed = true;
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char **argv) {
    Options o = parse_options(argc, argv);
    bool interactive = o.exprs.empty() && isatty(0) && isatty(1);
    o.echo = !interactive;
    if (o.accuracy_dir) return zelo_calc::write_accuracy(o.accuracy_dir, o.points) ? 0 : 1;

    bool all_ok = true;
    bool printed = false;
    if (!o.exprs.empty()) {
        for (size_t i = 0; i < o.exprs.size(); ++i)
            all_ok &= run_one(o, "argument " + std::to_string(i + 1), o.exprs[i], printed);
        return all_ok ? 0 : 1;
    }

    if (interactive && !o.json) std::fputs("zelo-calc: one expression per line; --help for the language, Ctrl-D to end\n", stdout);
    std::string line;
    long lineno = 0;
    for (;;) {
        if (interactive) {
            std::fputs("zelo> ", stdout);
            std::fflush(stdout);
        }
        if (!std::getline(std::cin, line)) break;
        ++lineno;
        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (interactive) printed = false; // the prompt separates the reports
        all_ok &= run_one(o, "line " + std::to_string(lineno), line, printed);
    }
    if (interactive) std::fputs("\n", stdout);
    return all_ok ? 0 : 1;
}
