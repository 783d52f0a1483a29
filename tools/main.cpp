// zelo-calc: evaluates expressions with the zelo library and shows what each
// operation does to the record; --accuracy writes an error survey page.
#include "accuracy.h"
#include "calc.h"
#include "report.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef ZELO_CALC_LIBEDIT
#include <editline/readline.h>
#endif

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// Not a printf format: print_help swaps the single %d and %s for the nesting limit and the
// function table, so the text has to keep exactly those two markers.
const char kUsage[] = R"(usage: zelo-calc [--trace | --steps] [--json] [--] [EXPRESSION ...]
       zelo-calc --accuracy DIR [--points N]

Evaluates each EXPRESSION with the zelo fixed-point library and prints, for its
result: the exact decimal value, the record {mant, iwl, err}, the error bits by
name, the mantissa's bits with the binary point (after the sign bit and the
iwl integer bits), every literal whose record does not hold the value typed,
the same expression computed in long double from the values of the same
inputs, and the absolute error between the two (also in units of the result's
last place, 2^(iwl-31)). Without EXPRESSION arguments, expressions are read
one per line from standard input; empty lines and lines starting with '#' are
skipped. When standard input is a terminal there is a
prompt: Ctrl-C abandons the line being typed (or stops the evaluation in
progress, with a one-line error), Ctrl-D ends the input. Where
zelo-calc was built with libedit the prompt has line editing, Tab completion
of function names, constants and variables, and a history of 1000 lines kept
from one session to the next in $XDG_STATE_HOME/zelo/history, or
~/.zelo_history where XDG_STATE_HOME is not set.

Options
  -t, --trace        print every library call of the evaluation, with its
                     operand and result records and the result's exact value;
                     "off by" is the call's own error against long double
                     computed from its actual operands
  -s, --steps        --trace, and under each sqrt, sin, cos, tan, atan, asin,
                     acos, exp, log2, log, log10, pow, sinh, cosh and tanh the
                     steps inside it: every record kernel (add, sub, mul, div,
                     frac, neg, abs, ...) with its operand and result records
                     and the result's exact value, and the decisions taken
                     (octant, branch, integer part), in the order they run.
                     The steps come from a second compilation of the library
                     that always takes the general composition of kernels;
                     its results are libzelo's. Where libzelo takes a fixed
                     evaluation instead (every word length known at compile
                     time, the same bits), a note says so
  -j, --json         print one JSON object per expression instead of text
      --accuracy DIR sweep every elementary function, sqrt and division over
                     its domain, with the argument held four ways, against
                     long double, and write DIR/index.html (one page, inline
                     SVG plots) and DIR/accuracy.md (the table)
      --points N     samples per function and word length for --accuracy
                     (default 100001; at least 2)
  -h, --help         print this text
      --version      print the version and whether line editing is built in
      --             end of options: every later argument is an expression,
                     even '-'
An argument that starts with a single '-' (other than -t, -s, -j, -h) is an
expression, so 'zelo-calc -1.5*2' works.

Expressions
  numbers     1.5  .25  1e-3  0x1.8p1   decimal or hexadecimal floating-point
                                        literals, through zelo_init_d
              42  0x10                  integer literals, through zelo_init_i
                                        (zelo_init_l beyond the range of int)
              1.5@8  3@31  0x1p-3@0     a literal at word length 0 ... 31
                                        through zelo_init_mask, truncated
                                        toward zero; an error if it does not
                                        fit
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
              x ^ y                     zelo_pow (x^y = e^(y ln x): a negative
                                        base gives DOMAIN)
              ( )                       grouping
  precedence  ^, then unary minus, then * /, then + -, then comparisons;
              ^ groups from the right (2^3^2 is 2^9) and binds tighter than
              a unary minus on its left (-2^2 is -4, 2^-1 is 0.5); the
              other binary operators group from the left
  nesting     parentheses, function calls, unary minus and ^ nest at most
              %d levels deep; chains such as 1+1+...+1 have no limit
  variables   x = 1.5                   assigns the result to x (a name that
                                        is not a function or constant)
              ans                       the last record result
              both last for the whole run: across the arguments, or across
              the lines of standard input
  functions   each one library call:
%s
  composed    several library calls each, every one of them in the trace;
              error sets travel from the arguments to the result:
              atan2(y, x)   the angle of (x, y) in -pi ... pi: zelo_atan of the
                            smaller magnitude over the larger (zelo_div),
                            then pi (zelo_pi) or pi/2 added or subtracted by
                            quadrant; atan2(0, 0) is 0 with DOMAIN
              hypot(x, y)   sqrt(x*x + y*y) as m * sqrt(1 + (n/m)^2), m the
                            larger magnitude and n the smaller, the root
                            (zelo_sqrt) refined by one Newton step: no square
                            overflows or vanishes; OVERFLOW only where the
                            result does not fit
              exp2(x)       2^x: zelo_pow(2, x - floor(x)), then floor(x)
                            added to its word length (exact); zelo_max with
                            OVERFLOW from 2^31 on, 0 below 2^-31
              cbrt(x)       the real cube root (negative for negative x, 0
                            for 0): |x| = m * 8^k exactly with m in [1, 8),
                            zelo_pow(m, 1/3), one Newton step, scaled by 2^k
              min(x, y)     the smaller value through zelo_lss (the larger
              max(x, y)     through zelo_gtr), x on a tie, with both error
                            sets (zelo_errmergeset); without an argument
                            list min and max are the constants
Error bits: OVERFLOW (1) the result saturated, UNDERFLOW (2) it was flushed to
zero, DOMAIN (4) division by zero or an argument outside the domain. Bits travel
from operands to results.

Literals are converted as the library converts them: 0.1 is truncated toward
zero, 1e400 and 1073741825 saturate with OVERFLOW. The report then says what
was typed and what is held ("input" lines), and the long double side starts
from the held value.

Exit status: 0 if every expression was evaluated, 1 if any could not be parsed
(each malformed expression gets a one-line error with its column and a caret;
the remaining ones are still evaluated), 2 for bad options.

Examples
  zelo-calc 'sin(1.0)'
  zelo-calc --trace '1/3 * 3'
  zelo-calc 'x = 1.5@8' 'sin(x)' 'ans * 2'
  echo 'pow(2, 0.5)' | zelo-calc --json
  zelo-calc --accuracy build/accuracy
)";

// Builds the text for %s from the library's own table, so a function added there shows up in
// --help without a change here.
std::string functions_help() {
    std::string s;
    for (const auto &f : zelo_calc::function_table()) {
        if (f.composed) continue; // listed with their rules
        std::string sig = std::string(f.name) + "(" + f.args + ")";
        std::string line = "              " + sig;
        // resize both pads and cuts. With 14 leading spaces, a signature has 26 characters before
        // the description column at 40, and a longer one would lose its end.
        line.resize(40, ' ');
        line += f.calls;
        line += f.note;
        s += line + "\n";
    }
    // Drops the last newline because the template has its own after %s. pop_back needs a non-empty
    // string, so the table must hold at least one entry that is not composed.
    s.pop_back();
    return s;
}

void print_help() {
    std::string h = kUsage;
    // replace throws std::out_of_range if find returns npos, so both markers must be present. %d
    // goes first, while the text is still the bare template, so nothing in the inserted table can
    // be mistaken for it.
    h.replace(h.find("%d"), 2, std::to_string(zelo_calc::kMaxNesting));
    h.replace(h.find("%s"), 2, functions_help());
    std::fputs(h.c_str(), stdout);
}

#ifdef ZELO_CALC_LIBEDIT
// A constant rather than a macro, so that --version and main can test it in ordinary code. Where
// it is false, edit is false too and input goes through plain reads.
constexpr bool kLineEditing = true;
#else
constexpr bool kLineEditing = false;
#endif

// Text that may hold NUL bytes, written whole.
void put(const std::string &s, FILE *f) { std::fwrite(s.data(), 1, s.size(), f); }

// accuracy_dir points into argv and is not copied, which holds because argv lasts as long as the
// program. An empty exprs without accuracy_dir is what sends main to standard input.
struct Options {
    bool trace = false, json = false, steps = false;
    bool echo = true; // text reports start with the expression (not at a prompt)
    const char *accuracy_dir = nullptr;
    long points = 100001;
    std::vector<std::string> exprs;
};

// Exit status 2 is kept for bad options, apart from 1 for expressions that failed. Being noreturn,
// it lets parse_options carry on after a check as if the check had passed.
[[noreturn]] void bad_option(const std::string &msg) {
    std::fprintf(stderr, "zelo-calc: %s\nTry 'zelo-calc --help'.\n", msg.c_str());
    std::exit(2);
}

// Reads the arguments from left to right and checks combinations only after the loop, so the order
// of options does not matter. --help and --version exit at once, before any later argument is
// looked at.
Options parse_options(int argc, char **argv) {
    Options o;
    bool options_done = false;
    bool points_given = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-" && !options_done) bad_option("'-' is not an option; write '-- -' for the expression '-'");
        // An argument is an expression if it is empty, lacks a leading '-', or has a single '-'
        // without being one of the four short options. So "-1.5*2" and "-x" are expressions, "-t"
        // is an option, and "--1" falls through to the unknown option error.
        if (options_done || a.empty() || a[0] != '-' || (a.size() > 1 && a[1] != '-' && a != "-t" && a != "-s" && a != "-j" && a != "-h")) {
            o.exprs.push_back(a);
            continue;
        }
        if (a == "--") {
            options_done = true;
        } else if (a == "-h" || a == "--help") {
            print_help();
            std::exit(0);
        } else if (a == "--version") {
            std::printf("zelo-calc %d.%d.%d (line editing: %s)\n", ZELO_VERSION_MAJOR, ZELO_VERSION_MINOR,
                        ZELO_VERSION_PATCH, kLineEditing ? "libedit" : "none");
            std::exit(0);
        } else if (a == "-t" || a == "--trace") {
            o.trace = true;
        } else if (a == "-s" || a == "--steps") {
            o.trace = true;
            o.steps = true;
        } else if (a == "-j" || a == "--json") {
            o.json = true;
        } else if (a == "--accuracy" || a.rfind("--accuracy=", 0) == 0) {
            if (a == "--accuracy") {
                // Taking the next argument moves i past it. A leading '-' is refused so that
                // "--accuracy --points 50" does not take "--points" as the directory; the
                // "--accuracy=" form accepts such a name. An empty argument passes here and is
                // caught by the check below.
                if (++i == argc || argv[i][0] == '-') bad_option("--accuracy needs a directory");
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
            // Three kinds of bad input meet here: no text at all, characters left after the number
            // ("12x" stops at 'x'), and values out of range. A number too large for long comes
            // back from strtol as LONG_MAX or LONG_MIN, which the limits also refuse.
            if (!*v || *end || o.points < 2 || o.points > 10000000)
                bad_option(std::string("--points needs a number from 2 to 10000000, not '") + v + "'");
            points_given = true;
        } else {
            bad_option("unknown option '" + a + "'");
        }
    }
    if (o.accuracy_dir && !o.exprs.empty()) bad_option("--accuracy takes no expressions");
    // --steps needs no test of its own because it sets trace as well.
    if (o.accuracy_dir && (o.trace || o.json)) bad_option("--accuracy cannot be combined with --trace or --json");
    if (points_given && !o.accuracy_dir) bad_option("--points only applies to --accuracy");
    return o;
}

// Evaluates one expression and prints its report, after a blank line if an
// earlier text report was printed; false if it did not parse. The trace is
// written call by call as the evaluation makes them.
bool evaluate_one(const Options &o, zelo_calc::Session &session, const std::string &where, const std::string &expr,
                  bool &printed, int &json_open) {
    // The session goes in with the text. A failed parse is reported and returns before any part of
    // a normal report is written, so json_open is still 0.
    zelo_calc::Parsed p = zelo_calc::parse(expr, &session);
    if (!p.root) {
        // The readable error goes to stderr even with --json, which also writes an error object to
        // stdout, so a reader of stdout still gets a record for this expression.
        put(zelo_calc::format_error(where, expr, p.error), stderr);
        if (o.json) put(zelo_calc::format_json_error(where, expr, p.error), stdout);
        std::fflush(stdout);
        return false;
    }
    if (o.json) {
        put(zelo_calc::format_json_head(expr), stdout);
        // json_open is raised right after the opening text is written. If the evaluation then
        // throws, run_one knows from it which brackets abandoned has to close.
        json_open = 1;
    } else {
        if (printed) put("\n", stdout);
        if (o.echo) put(zelo_calc::format_text_head(expr), stdout);
    }
    printed = true;
    zelo_calc::TraceSink sink;
    size_t calls = 0;
    if (o.trace && o.json) {
        put(", \"trace\": [", stdout);
        json_open = 2;
        // The sink holds calls by reference, which is valid because it is used only during
        // evaluate_traced below. The count is tested before it is raised, so the first call gets
        // no comma and each later one is preceded by ", ".
        sink = [&calls](const zelo_calc::TraceCall &c) {
            if (calls++) put(", ", stdout);
            put(zelo_calc::format_json_call(c), stdout);
        };
    } else if (o.trace) {
        sink = [](const zelo_calc::TraceCall &c) { put(zelo_calc::format_trace_call(c), stdout); };
    }
    // Can leave by an exception, bad_alloc or Interrupted, which run_one catches. The steps after
    // it are then skipped: remember does not run, and json_open keeps the state of the output at
    // that moment.
    zelo_calc::Value v = zelo_calc::evaluate_traced(*p.root, sink, &session, o.steps);
    if (json_open == 2) {
        put("]", stdout);
        json_open = 1;
    }
    zelo_calc::remember(session, p, v);
    put(o.json ? zelo_calc::format_json_result(v) : zelo_calc::format_text_result(v), stdout);
    // Cleared only after the result has been written. The result text is built before put writes
    // it, so running out of memory while building it still finds json_open at 1 and the object is
    // closed as an error.
    json_open = 0;
    std::fflush(stdout);
    return true;
}

// The one-line error of an expression or line that was not evaluated to its
// end (memory ran out, Ctrl-C); in --json, the line of the report it
// interrupted is closed as an error object.
void abandoned(const Options &o, const std::string &where, const std::string &what, int json_open) {
    std::fprintf(stderr, "zelo-calc: %s: error: %s\n", where.c_str(), what.c_str());
    if (o.json) {
        // Completes whatever is already on stdout. At 2 the tail starts with "]" to end the trace
        // array, at 1 it goes straight on with ", \"ok\": false", and at 0 it first opens an
        // object whose expression is null. Each way the line ends as one whole object.
        std::string tail = std::string(json_open == 2 ? "]" : "") + (json_open ? "" : "{\"expression\": null") +
                           ", \"ok\": false, \"where\": " + zelo_calc::json_string(where) +
                           ", \"error\": " + zelo_calc::json_string(what) + "}\n";
        put(tail, stdout);
    }
    std::fflush(stdout);
}

void out_of_memory(const Options &o, const std::string &where, size_t bytes, int json_open) {
    abandoned(o, where,
              "out of memory for this " + std::to_string(bytes) + "-byte " +
                  (where.rfind("line", 0) == 0 ? "line" : "expression"),
              json_open);
}

// Keeps a failure within one expression: running out of memory or Ctrl-C becomes a message and a
// false result, and the caller goes on to the next one with the same session.
bool run_one(const Options &o, zelo_calc::Session &session, const std::string &where, const std::string &expr,
             bool &printed) {
    int json_open = 0; // 1: a JSON object is open; 2: its trace array too
    // A Ctrl-C at the prompt sets this flag too. Without the reset it would stop the next
    // evaluation before it had done anything.
    zelo_calc::evaluation_interrupted = 0;
    try {
        return evaluate_one(o, session, where, expr, printed, json_open);
    } catch (const std::bad_alloc &) {
        out_of_memory(o, where, expr.size(), o.json ? json_open : 0);
    } catch (const zelo_calc::Interrupted &) {
        abandoned(o, where, "interrupted (Ctrl-C)", o.json ? json_open : 0);
    }
    return false;
}

// Set by Ctrl-C at a terminal: the line being typed is abandoned, the
// evaluation in progress stopped.
volatile sig_atomic_t g_interrupted = 0;
// Only sets flags, since little else is allowed in a signal handler. One flag is read by the line
// reader and the other concerns the evaluation; each is cleared at the start of its own stage.
extern "C" void on_interrupt(int) {
    g_interrupted = 1;
    zelo_calc::evaluation_interrupted = 1;
}

#ifdef ZELO_CALC_LIBEDIT
// The names Tab completes: functions (with their '('), constants, ans and
// the session's variables.
const zelo_calc::Session *g_session = nullptr;

// Built afresh for each completion, so a variable assigned on the previous line is offered at
// once.
std::vector<std::string> completion_names() {
    std::vector<std::string> v;
    for (const auto &f : zelo_calc::function_table()) {
        std::string n = f.name;
        // min and max are constants too: no '(' for them.
        v.push_back(n == "min" || n == "max" ? n : n + "(");
    }
    for (std::string_view c : zelo_calc::constant_names()) {
        // min and max are already in the list from the function table; the search keeps them from
        // being offered twice.
        if (std::find(v.begin(), v.end(), std::string(c)) == v.end()) v.emplace_back(c);
    }
    if (g_session) {
        if (g_session->ans) v.emplace_back("ans");
        for (const auto &[name, value] : g_session->vars) v.push_back(name);
    }
    return v;
}

// The generator that rl_completion_matches calls again and again: state is 0 on the first call for
// a word and nonzero after that, until it returns null. The list and position are static so that
// they last between those calls. Each match is a strdup copy because the library releases it with
// free.
extern "C" char *complete_name(const char *text, int state) {
    static std::vector<std::string> names;
    static size_t next = 0;
    if (state == 0) {
        names = completion_names();
        next = 0;
    }
    size_t len = std::strlen(text);
    while (next < names.size()) {
        const std::string &n = names[next++];
        if (n.compare(0, len, text) == 0) return strdup(n.c_str());
    }
    return nullptr;
}

extern "C" char **complete(const char *text, int, int) {
    rl_attempted_completion_over = 1; // names only, never file names
    return rl_completion_matches(text, complete_name);
}

// Where the prompt keeps its history: $XDG_STATE_HOME/zelo/history when
// XDG_STATE_HOME is set, else ~/.zelo_history; empty without either.
std::string history_path() {
    const char *state = std::getenv("XDG_STATE_HOME");
    // Only an absolute path counts, as the XDG rules ask; a relative or empty value falls back to
    // HOME. mkdir makes one level at a time, hence the two calls, and an existing directory just
    // makes it fail without harm.
    if (state && state[0] == '/') {
        std::string dir = std::string(state) + "/zelo";
        mkdir(state, 0700);
        mkdir(dir.c_str(), 0700);
        return dir + "/history";
    }
    const char *home = std::getenv("HOME");
    if (home && home[0]) return std::string(home) + "/.zelo_history";
    return "";
}

// A key from the terminal for libedit; Ctrl-C empties the line and ends it.
extern "C" int read_key(FILE *f) {
    for (;;) {
        // Unsigned, so that a byte of 128 or more, as in UTF-8 text, is returned as a positive
        // number and not confused with EOF.
        unsigned char c = 0;
        ssize_t n = read(fileno(f), &c, 1);
        if (n == 1) return c;
        if (n == 0) return EOF;
        if (errno != EINTR) return EOF;
        // EINTR alone does not mean Ctrl-C: another signal can interrupt the read too, and then
        // the loop reads again. For Ctrl-C the line is emptied before '\n' is returned, so
        // readline ends with an empty line and next() sees g_interrupted.
        if (g_interrupted) {
            std::fputs("^C", rl_outstream);
            rl_replace_line("", 0);
            return '\n';
        }
    }
}
#endif

// Lines of standard input: through libedit when it is built in and standard
// input is a terminal, else plain reads (a prompt only on a terminal). At a
// terminal, Ctrl-C abandons the line being typed and Ctrl-D ends the input.
class LineReader {
public:
    static constexpr size_t kHistoryLines = 1000;

    // The completion code keeps a pointer to the session, so the session must outlive the prompt;
    // main declares it before the reader. The interrupt handler is installed only when input is a
    // terminal, so with piped input Ctrl-C is left as it was.
    LineReader(bool prompt, bool edit, const zelo_calc::Session &session) : prompt_(prompt), edit_(edit) {
        if (isatty(0)) {
            // Without SA_RESTART, so that the read in progress returns.
            struct sigaction sa {};
            sa.sa_handler = on_interrupt;
            sigemptyset(&sa.sa_mask);
            sigaction(SIGINT, &sa, nullptr);
        }
#ifdef ZELO_CALC_LIBEDIT
        if (edit_) {
            g_session = &session;
            rl_readline_name = "zelo-calc";
            // The prompt and the edited line go where the results go only on a terminal.
            rl_outstream = isatty(1) ? stdout : stderr;
            // Stops the library from putting its own signal handlers in place of on_interrupt.
            rl_catch_signals = 0;
            rl_getc_function = read_key;
            rl_attempted_completion_function = complete;
            // The characters that end a word for completion. With '(' and the operators among
            // them, Tab after "2*sin(co" completes "co" and not the whole text.
            rl_basic_word_break_characters = " \t\n(){},+-*/^<>=!";
            // No space is added after a completed name, so typing goes on directly behind the '('
            // of a function.
            rl_completion_append_character = '\0';
            using_history();
            // Set before the file is read, so that a longer file is cut to its newest 1000 lines.
            // The list in memory is what save_history writes, so the file keeps to the same limit.
            stifle_history(int(kHistoryLines));
            history_ = history_path();
            if (!history_.empty()) read_history(history_.c_str());
        }
#else
        (void)session;
#endif
    }

    // The next line; false at the end of the input. A line abandoned with
    // Ctrl-C sets interrupted() and comes back empty.
    bool next(std::string &line) {
        // Forgets a Ctrl-C that arrived during the last evaluation; otherwise the next line typed
        // would be thrown away.
        g_interrupted = 0;
        interrupted_ = false;
#ifdef ZELO_CALC_LIBEDIT
        if (edit_) {
            char *l = readline(kPrompt);
            // Tested before the null check, so that an interrupted line is never taken for the end
            // of the input. free accepts a null pointer.
            if (g_interrupted) {
                interrupted_ = true;
                std::free(l);
                line.clear();
                return true;
            }
            if (!l) return false;
            line = l;
            std::free(l);
            if (line.find_first_not_of(" \t") != std::string::npos) {
                add_history(line.c_str());
                save_history();
            }
            return true;
        }
#endif
        if (prompt_) {
            std::fputs(kPrompt, stdout);
            std::fflush(stdout);
        }
        bool got = read_line(line);
        // An interrupted read looks like the end of input except that the stream's error flag is
        // set, so all three conditions are needed to tell Ctrl-C from Ctrl-D. The flag must be
        // cleared before reading goes on.
        if (!got && g_interrupted && ferror(stdin)) {
            // The terminal dropped the line typed; a fresh prompt follows.
            clearerr(stdin);
            interrupted_ = true;
            line.clear();
            std::fputs("\n", prompt_ ? stdout : stderr);
            return true;
        }
        return got;
    }

    bool interrupted() const { return interrupted_; }

    // The line that the last next() could not hold, if any: its length so far.
    size_t dropped() const { return dropped_; }

private:
    static constexpr const char *kPrompt = "zelo> ";
    bool prompt_, edit_;
    bool interrupted_ = false;
    size_t dropped_ = 0;
    std::string history_; // the history file, or empty

    // The whole history after each line, readable by its owner only, so that
    // a session that is killed keeps it and the next one starts from it.
    void save_history() {
#ifdef ZELO_CALC_LIBEDIT
        if (history_.empty()) return;
        // The mask matters when write_history creates the file: with 077 the group and others get
        // no access. The old mask is put back at once because it applies to the whole process.
        mode_t old = umask(077);
        write_history(history_.c_str());
        umask(old);
#endif
    }

    // One line of standard input without its '\n'; the last line may lack it.
    // A line too long for memory is read to its end and dropped (dropped()).
    bool read_line(std::string &line) {
        line.clear();
        dropped_ = 0;
        bool any = false;
        int c = 0;
        try {
            while ((c = getc_unlocked(stdin)) != EOF) {
                any = true;
                if (c == '\n') return true;
                line.push_back(char(c));
            }
        } catch (const std::bad_alloc &) {
            // The character whose push_back failed is not in the line but has been read, hence the
            // + 1. Swapping with an empty string gives the memory back, which clear() need not do,
            // and leaves room to report the error.
            dropped_ = line.size() + 1;
            std::string().swap(line);
            while ((c = getc_unlocked(stdin)) != EOF && c != '\n') ++dropped_;
        }
        return any;
    }
};

} // namespace

int main(int argc, char **argv) {
    Options o = parse_options(argc, argv);
    // interactive needs a terminal on both sides, while edit needs one only for input. With
    // results sent to a file, line editing still works and its prompt goes to stderr.
    bool interactive = o.exprs.empty() && isatty(0) && isatty(1);
    bool edit = kLineEditing && o.exprs.empty() && isatty(0);
    // At the prompt the expression is already on the screen, so repeating it in the report is left
    // out.
    o.echo = !interactive;
    if (o.accuracy_dir) return zelo_calc::write_accuracy(o.accuracy_dir, o.points) ? 0 : 1;

    zelo_calc::Session session;
    bool all_ok = true;
    bool printed = false;
    if (!o.exprs.empty()) {
        // The number counts expressions, not program arguments: in "zelo-calc -t 1+1" the
        // expression is "argument 1". &= calls run_one whatever all_ok holds, so one failure does
        // not stop the rest.
        for (size_t i = 0; i < o.exprs.size(); ++i)
            all_ok &= run_one(o, session, "argument " + std::to_string(i + 1), o.exprs[i], printed);
        return all_ok ? 0 : 1;
    }

    FILE *banner = interactive ? stdout : edit ? stderr : nullptr;
    if (banner && !o.json)
        std::fputs("zelo-calc: one expression per line; --help for the language, Ctrl-D to end\n", banner);
    LineReader reader(interactive, edit, session);
    std::string line;
    long lineno = 0;
    while (reader.next(line)) {
        // Comes before the count, so a line abandoned with Ctrl-C gets no number and does not
        // change the exit status.
        if (reader.interrupted()) continue;
        ++lineno;
        // A dropped line arrives empty, so this has to precede the blank-line test, which would
        // skip it without an error. It does count as a line.
        if (reader.dropped()) {
            out_of_memory(o, "line " + std::to_string(lineno), reader.dropped(), 0);
            all_ok = false;
            continue;
        }
        // '\r' counts as blank here so that an empty line from a CRLF file is skipped. On other
        // lines the one at the end is removed below before parsing. Skipped lines have been
        // counted, so error messages give the line's place in the input.
        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (interactive) printed = false; // the prompt separates the reports
        all_ok &= run_one(o, session, "line " + std::to_string(lineno), line, printed);
    }
    // Ctrl-D leaves the cursor behind the prompt; the newline lets the shell start on a fresh
    // line.
    if (banner) std::fputs("\n", banner);
    return all_ok ? 0 : 1;
}
