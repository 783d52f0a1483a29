// Parser and evaluator of zelo-calc expressions.
#include "calc.h"
#include "decimal.h"
#include "registry.h"

#include "core/steps.h"   // the instrumented library's step hook

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <system_error>

namespace zelo_calc {

// Shape of a named function.
enum class Shape { Unary, Binary, Shift, IntUnary };

// A named function of the language: a registry row with a zelo-calc name.
struct Function {
    const char *name;
    Shape shape;
    const char *library; // the library call the trace names
    const char *args;
    const zelo_registry::Function *row;
};

struct Constant {
    const char *name;
    const zelo_t *value;
    const char *library;
};

namespace {

// The functions of the registry that zelo-calc names, in its order. Their
// shape says how the call reads: the integer part of zelo_modf (trunc), a
// normalized copy (norm), a shift count, an int result.
const std::vector<Function> &functions() {
    static const std::vector<std::string> libraries = [] {
        std::vector<std::string> v;
        for (const auto &f : zelo_registry::kFunctions) v.push_back(std::string("zelo_") + f.name);
        return v;
    }();
    static const std::vector<Function> table = [] {
        using RS = zelo_registry::Shape;
        std::vector<Function> v;
        for (size_t i = 0; i < std::size(zelo_registry::kFunctions); ++i) {
            const auto &f = zelo_registry::kFunctions[i];
            if (!f.calc) continue;
            Shape shape = f.shape == RS::R_RR ? Shape::Binary
                          : f.shape == RS::R_RI ? Shape::Shift
                          : f.shape == RS::I_R  ? Shape::IntUnary
                                                : Shape::Unary; // R_R, R_RP, P_P
            const char *args = shape == Shape::Binary ? "x, y" : shape == Shape::Shift ? "x, n" : "x";
            v.push_back({f.calc, shape, libraries[i].c_str(), args, &f});
        }
        return v;
    }();
    return table;
}

// A one-record call: the function itself, the integer part of zelo_modf, or a
// normalized copy.
zelo_t call_unary(const zelo_registry::Function &f, zelo_t a) {
    if (f.r_rp) {
        zelo_t ip{};
        f.r_rp(a, &ip);
        return ip;
    }
    if (f.p_p) {
        f.p_p(&a);
        return a;
    }
    return f.r_r(a);
}
long double ref_unary(const zelo_registry::Function &f, long double x) { return f.r_rp ? std::trunc(x) : f.ref(x); }

const Function *find_function(std::string_view name) {
    for (const auto &f : functions())
        if (name == f.name) return &f;
    return nullptr;
}

const Constant kConstants[] = {
    {"pi", &zelo_pi, "zelo_pi"},
    {"min", &zelo_min, "zelo_min"},
    {"max", &zelo_max, "zelo_max"},
};

const Constant *find_constant(std::string_view name) {
    for (const auto &c : kConstants)
        if (name == c.name) return &c;
    return nullptr;
}

bool is_ident_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_ident(char c) { return is_ident_start(c) || is_digit(c); }

// The parts of a number literal as typed: value = int.frac * base^exp, with
// base 10 (decimal exponent) or 2 (hexadecimal, binary exponent).
struct NumberText {
    std::string text;
    bool integer = true;
    bool hex = false;
    std::string_view int_digits, frac_digits;
    long long exp = 0; // clamped to +-10^12
};

// The value of a literal written so that equal values compare equal: decimal
// literals as 0.digits * 10^point, hexadecimal ones as odd * 2^point.
struct Canonical {
    std::string digits; // decimal: no leading or trailing zeros; empty for zero
    uint64_t odd = 0;   // hexadecimal: the odd part; 0 for zero
    bool too_wide = false; // hexadecimal: more than 64 significant bits
    long long point = 0;
};

Canonical canonical_decimal(std::string_view int_digits, std::string_view frac_digits, long long exp) {
    Canonical c;
    c.digits = std::string(int_digits) + std::string(frac_digits);
    c.point = (long long)int_digits.size() + exp;
    size_t lead = c.digits.find_first_not_of('0');
    if (lead == std::string::npos) return Canonical{};
    c.digits.erase(0, lead);
    c.point -= (long long)lead;
    c.digits.erase(c.digits.find_last_not_of('0') + 1);
    return c;
}

Canonical canonical_hex(std::string_view int_digits, std::string_view frac_digits, long long exp) {
    Canonical c;
    std::string all = std::string(int_digits) + std::string(frac_digits);
    long long point = exp - 4 * (long long)frac_digits.size();
    size_t lead = all.find_first_not_of('0');
    if (lead == std::string::npos) return c;
    all.erase(0, lead);
    size_t last = all.find_last_not_of('0');
    point += 4 * (long long)(all.size() - 1 - last);
    all.erase(last + 1);
    if (all.size() > 16) {
        c.too_wide = true;
        c.point = point + 4 * (long long)all.size();
        return c;
    }
    uint64_t v = 0;
    std::from_chars(all.data(), all.data() + all.size(), v, 16);
    while (!(v & 1)) v >>= 1, ++point;
    c.odd = v;
    c.point = point;
    return c;
}

// A non-negative record in the same form as a literal of the given base.
Canonical canonical_record(zelo_t z, bool hex) {
    if (hex) {
        Canonical c;
        if (z.mant <= 0) {
            c.too_wide = z.mant < 0; // a negative record never equals a literal
            return c;
        }
        uint64_t v = uint32_t(z.mant);
        long long point = (long long)z.iwl - 31;
        while (!(v & 1)) v >>= 1, ++point;
        c.odd = v;
        c.point = point;
        return c;
    }
    std::string s = zelo::to_string(zelo::number(z));
    if (s[0] == '-') return Canonical{"-", 0, false, 0};
    size_t dot = s.find('.');
    std::string_view all(s);
    if (dot == std::string::npos) return canonical_decimal(all, {}, 0);
    return canonical_decimal(all.substr(0, dot), all.substr(dot + 1), 0);
}

bool same_canonical(const Canonical &a, const Canonical &b) {
    return a.digits == b.digits && a.odd == b.odd && !a.too_wide && !b.too_wide && a.point == b.point;
}

// Whether a literal's magnitude is at least 1 (or 0 when it is zero): decides
// infinity or zero where the double conversion is out of range.
bool large_magnitude(const NumberText &t) {
    Canonical c = t.hex ? canonical_hex(t.int_digits, t.frac_digits, t.exp)
                        : canonical_decimal(t.int_digits, t.frac_digits, t.exp);
    return c.point > 0;
}

struct Failure {
    ParseError e;
};

class Parser {
public:
    Parser(std::string_view s, const Session *session) : s_(s), session_(session) {}

    Parsed top() {
        Parsed p;
        skip();
        if (at_end()) fail(0, "empty expression");
        size_t start = i_;
        if (is_ident_start(s_[i_])) {
            while (!at_end() && is_ident(s_[i_])) ++i_;
            std::string id(s_.substr(start, i_ - start));
            skip();
            if (!at_end() && s_[i_] == '=' && (i_ + 1 == s_.size() || s_[i_ + 1] != '=')) {
                check_assignable(id, start);
                ++i_;
                skip();
                if (at_end()) fail(i_, "expected an expression after '" + id + " ='");
                p.assign = std::move(id);
            } else {
                i_ = start;
            }
        }
        NodePtr n = comparison();
        skip();
        if (!at_end()) {
            char c = s_[i_];
            if (c == ')') fail(i_, "unmatched ')'");
            if (is_compare_start()) fail(i_, "comparisons do not chain; compare two values at a time");
            fail(i_, std::string("expected an operator or the end of the expression, found ") + describe());
        }
        if (!p.assign.empty()) need_record(*n, "assigned");
        p.root = std::move(n);
        return p;
    }

private:
    std::string_view s_;
    const Session *session_;
    size_t i_ = 0;
    int depth_ = 0;

    [[noreturn]] void fail(size_t pos, std::string msg) { throw Failure{ParseError{pos, std::move(msg)}}; }

    // One more level of parentheses, call or unary minus while it lives.
    struct Deeper {
        Parser &p;
        Deeper(Parser &parser, size_t pos) : p(parser) {
            if (++p.depth_ > kMaxNesting)
                p.fail(pos, "nested deeper than " + std::to_string(kMaxNesting) +
                                " levels of parentheses, calls and unary minus");
        }
        ~Deeper() { --p.depth_; }
        Deeper(const Deeper &) = delete;
        Deeper &operator=(const Deeper &) = delete;
    };

    bool at_end() const { return i_ >= s_.size(); }
    void skip() {
        while (!at_end() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n')) ++i_;
    }
    std::string describe() const {
        if (at_end()) return "the end of the expression";
        char c = s_[i_];
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f)
            return "a character that is not part of the language";
        return std::string("'") + c + "'";
    }
    bool is_compare_start() const {
        if (at_end()) return false;
        char c = s_[i_];
        if (c == '<' || c == '>') return true;
        if ((c == '=' || c == '!') && i_ + 1 < s_.size() && s_[i_ + 1] == '=') return true;
        return false;
    }

    void check_assignable(const std::string &id, size_t pos) {
        if (find_constant(id)) fail(pos, "'" + id + "' is a constant; it cannot be assigned");
        if (find_function(id)) fail(pos, "'" + id + "' is a function; it cannot be assigned");
        if (id == "ans") fail(pos, "'ans' is the last result; it cannot be assigned");
    }

    template <class T>
    NodePtr make(size_t pos, T &&alt, Kind kind = Kind::Record) {
        auto n = std::make_unique<Node>();
        n->v = std::forward<T>(alt);
        n->pos = pos;
        n->kind = kind;
        return n;
    }

    // Operands of arithmetic must be records, not the 0/1 of a comparison.
    void need_record(const Node &n, const char *role = "an operand") {
        if (n.kind == Kind::Record) return;
        std::string tail = std::string("; it cannot be ") + role;
        if (std::holds_alternative<Compare>(n.v)) fail(n.pos, "a comparison yields 0 or 1, not a value" + tail);
        fail(n.pos, std::string(std::get<Call>(n.v).f->name) + "() yields an int, not a value" + tail);
    }

    NodePtr comparison() {
        size_t start = i_;
        NodePtr left = sum();
        skip();
        if (!at_end() && s_[i_] == '=' && !is_compare_start()) fail(i_, "'=' is not an operator; write '==' to compare");
        if (!is_compare_start()) return left;
        std::string op(1, s_[i_]);
        if (i_ + 1 < s_.size() && s_[i_ + 1] == '=') op += '=';
        i_ += op.size();
        NodePtr right = sum();
        need_record(*left);
        need_record(*right);
        size_t end = right->end;
        auto n = make(start, Compare{op, std::move(left), std::move(right)}, Kind::Int);
        n->end = end;
        return n;
    }

    NodePtr sum() { return chain('+', '-', &Parser::product); }
    NodePtr product() { return chain('*', '/', &Parser::unary); }

    // One level of binary operators op1 and op2 over operands of the next
    // level, grouped from the left, as one flat list.
    NodePtr chain(char op1, char op2, NodePtr (Parser::*operand)()) {
        skip();
        size_t start = i_;
        NodePtr first = (this->*operand)();
        skip();
        if (at_end() || (s_[i_] != op1 && s_[i_] != op2)) return first;
        need_record(*first);
        Chain c;
        c.first = std::move(first);
        size_t end = 0;
        while (!at_end() && (s_[i_] == op1 || s_[i_] == op2)) {
            char op = s_[i_++];
            NodePtr right = (this->*operand)();
            need_record(*right);
            end = right->end;
            c.rest.emplace_back(op, std::move(right));
            skip();
        }
        auto n = make(start, std::move(c));
        n->end = end;
        return n;
    }

    NodePtr unary() {
        skip();
        if (!at_end() && s_[i_] == '-') {
            size_t start = i_++;
            Deeper d(*this, start);
            NodePtr a = unary();
            need_record(*a);
            size_t end = a->end;
            auto n = make(start, Negate{std::move(a)});
            n->end = end;
            return n;
        }
        return primary();
    }

    NodePtr primary() {
        skip();
        if (at_end()) fail(i_, "expected a number, a name, '(' or '{', found the end of the expression");
        char c = s_[i_];
        if (is_digit(c) || (c == '.' && i_ + 1 < s_.size() && is_digit(s_[i_ + 1]))) return number();
        if (c == '{') return raw();
        if (c == '(') {
            size_t open = i_++;
            Deeper d(*this, open);
            NodePtr inner = comparison();
            skip();
            if (at_end() || s_[i_] != ')') {
                if (at_end()) fail(open, "this '(' is never closed");
                fail(i_, "expected ')', found " + describe());
            }
            ++i_;
            inner->end = i_;
            return inner;
        }
        if (is_ident_start(c)) return name();
        if (c == '+') fail(i_, "unary '+' is not an operator; leave it out");
        fail(i_, "expected a number, a name, '(' or '{', found " + describe());
    }

    // Digits of an exponent, clamped far beyond any record's range.
    long long exponent_digits() {
        long long e = 0;
        while (!at_end() && is_digit(s_[i_])) {
            if (e < 1000000000000LL) e = e * 10 + (s_[i_] - '0');
            ++i_;
        }
        return e;
    }

    NumberText scan_number() {
        size_t start = i_;
        NumberText t;
        auto digits_while = [&](bool (*pred)(char)) {
            size_t from = i_;
            while (!at_end() && pred(s_[i_])) ++i_;
            return s_.substr(from, i_ - from);
        };
        bool (*digit)(char) = is_digit;
        if (s_[i_] == '0' && i_ + 1 < s_.size() && (s_[i_ + 1] == 'x' || s_[i_ + 1] == 'X')) {
            t.hex = true;
            digit = is_hex;
            i_ += 2;
        }
        t.int_digits = digits_while(digit);
        if (!at_end() && s_[i_] == '.') {
            t.integer = false;
            ++i_;
            t.frac_digits = digits_while(digit);
        }
        if (t.hex && t.int_digits.empty() && t.frac_digits.empty())
            fail(start, "a hexadecimal number needs digits after 0x");
        char exp_mark = t.hex ? 'p' : 'e';
        if (!at_end() && (s_[i_] == exp_mark || s_[i_] == exp_mark - 32)) {
            t.integer = false;
            ++i_;
            bool neg = false;
            if (!at_end() && (s_[i_] == '+' || s_[i_] == '-')) neg = s_[i_++] == '-';
            if (at_end() || !is_digit(s_[i_]))
                fail(i_, t.hex ? "expected the digits of a binary exponent after 'p'"
                               : "expected the digits of an exponent after 'e'");
            t.exp = exponent_digits();
            if (neg) t.exp = -t.exp;
        }
        if (!at_end() && (is_ident(s_[i_]) || s_[i_] == '.'))
            fail(i_, std::string("unexpected '") + s_[i_] + "' in a number");
        t.text = std::string(s_.substr(start, i_ - start));
        return t;
    }

    // Integer digits to a magnitude; false when it exceeds 64 bits.
    static bool integer_value(const NumberText &t, unsigned long long &v) {
        std::string_view d = t.int_digits;
        auto r = std::from_chars(d.data(), d.data() + d.size(), v, t.hex ? 16 : 10);
        return r.ec == std::errc();
    }

    // The literal as a double, truncation left to zelo_init_d; beyond the
    // range of double it is an infinity or zero.
    static double double_value(const NumberText &t) {
        std::string_view s = t.text;
        if (t.hex) s.remove_prefix(2);
        double d = 0;
        auto r = std::from_chars(s.data(), s.data() + s.size(), d,
                                 t.hex ? std::chars_format::hex : std::chars_format::general);
        if (r.ec == std::errc::result_out_of_range) d = large_magnitude(t) ? HUGE_VAL : 0.0;
        return d;
    }

    NodePtr number() {
        size_t start = i_;
        NumberText t = scan_number();
        Number num;
        num.text = num.digits = t.text;
        num.hex = t.hex;
        num.int_digits = t.int_digits;
        num.frac_digits = t.frac_digits;
        num.exp = t.exp;
        long double value = 0;
        if (t.integer) {
            unsigned long long v = 0;
            if (!integer_value(t, v) || v > (unsigned long long)LONG_MAX)
                fail(start, "integer literal too large; write it with a decimal point to convert it from a double");
            num.l = long(v);
            num.ctor = v <= (unsigned long long)INT_MAX ? Number::Ctor::Int : Number::Ctor::Long;
            value = (long double)v;
        } else {
            num.ctor = Number::Ctor::Double;
            num.d = double_value(t);
            value = num.d;
        }
        if (!at_end() && s_[i_] == '@') at_word_length(num, value, start);
        auto n = make(start, std::move(num));
        n->end = i_;
        return n;
    }

    // "literal@n": the literal at word length n through zelo_init_mask,
    // truncated toward zero like zelo_init_d; an error where it does not fit.
    void at_word_length(Number &num, long double value, size_t start) {
        ++i_;
        size_t wpos = i_;
        if (at_end() || !is_digit(s_[i_])) fail(i_, "expected a word length after '@', found " + describe());
        NumberText w = scan_number();
        unsigned long long iwl = 0;
        if (!w.integer || w.hex || !integer_value(w, iwl) || iwl > 31)
            fail(wpos, "the word length after '@' must be an integer from 0 to 31");
        long double scaled = std::trunc(std::ldexp(value, 31 - int(iwl)));
        if (!(scaled <= (long double)INT32_MAX)) {
            zelo_t largest{INT32_MAX, uint16_t(iwl), 0};
            fail(start, num.digits + " does not fit at word length " + std::to_string(iwl) +
                            ": the largest value there is " + exact_decimal(largest));
        }
        num.ctor = Number::Ctor::Mask;
        num.mant = int32_t(scaled);
        num.iwl = uint16_t(iwl);
        num.text = std::string(s_.substr(start, i_ - start));
    }

    // An optionally negative integer inside braces or as a shift count.
    long long signed_integer(const char *what) {
        skip();
        size_t start = i_;
        bool neg = false;
        if (!at_end() && s_[i_] == '-') {
            neg = true;
            ++i_;
            skip();
        }
        if (at_end() || !is_digit(s_[i_])) fail(i_, std::string("expected an integer for ") + what + ", found " + describe());
        NumberText t = scan_number();
        if (!t.integer) fail(start, std::string(what) + " must be an integer");
        unsigned long long v = 0;
        if (!integer_value(t, v) || v > (1ull << 40)) fail(start, std::string(what) + " is out of range");
        return neg ? -(long long)v : (long long)v;
    }

    void expect(char c, const std::string &context) {
        skip();
        if (at_end() || s_[i_] != c) fail(i_, std::string("expected '") + c + "' " + context + ", found " + describe());
        ++i_;
    }

    NodePtr raw() {
        size_t start = i_++;
        Raw r;
        size_t mpos = i_;
        long long m = signed_integer("the mantissa");
        if (m < INT32_MIN || m > (long long)UINT32_MAX)
            fail(mpos, "the mantissa must fit in 32 bits (-2147483648 ... 0xffffffff)");
        r.mant = int32_t(uint32_t(m)); // 0x80000000 ... 0xffffffff are bit patterns
        expect(',', "after the mantissa");
        skip();
        size_t wpos = i_;
        long long w = signed_integer("the word length");
        if (w < 0 || w > 65535) fail(wpos, "the word length must lie in 0 ... 65535 (valid records use 0 ... 31)");
        r.iwl = uint16_t(w);
        skip();
        if (!at_end() && s_[i_] == ',') {
            ++i_;
            skip();
            size_t epos = i_;
            long long e = signed_integer("the error set");
            if (e < 0 || e > 7) fail(epos, "the error set must lie in 0 ... 7 (OVERFLOW 1, UNDERFLOW 2, DOMAIN 4)");
            r.err = uint16_t(e);
        }
        expect('}', "to close the record");
        r.text = std::string(s_.substr(start, i_ - start));
        auto n = make(start, std::move(r));
        n->end = i_;
        return n;
    }

    NodePtr name() {
        size_t start = i_;
        while (!at_end() && is_ident(s_[i_])) ++i_;
        std::string id(s_.substr(start, i_ - start));
        size_t id_end = i_;
        skip();
        bool call = !at_end() && s_[i_] == '(';
        if (const Constant *c = find_constant(id)) {
            if (call) fail(start, "'" + id + "' is a constant, not a function");
            auto n = make(start, ConstantRef{c});
            n->end = id_end;
            return n;
        }
        const Function *f = find_function(id);
        if (!f) {
            bool known = session_ && (id == "ans" ? session_->ans.has_value() : session_->vars.count(id) > 0);
            if (!known && id == "ans" && session_)
                fail(start, "'ans' has no value yet: no expression has given a record");
            if (!known)
                fail(start, "unknown name '" + id + "' (zelo-calc --help lists the functions and constants; '" + id +
                                " = ...' defines a variable)");
            if (call) fail(start, "'" + id + "' is a variable, not a function");
            auto n = make(start, Variable{id});
            n->end = id_end;
            return n;
        }
        if (!call) fail(i_, "expected '(' after the function name '" + id + "'");
        Deeper d(*this, start);
        ++i_;
        Call cl{f, {}, 0};
        NodePtr a = comparison();
        need_record(*a);
        cl.args.push_back(std::move(a));
        if (f->shape == Shape::Binary) {
            expect(',', "between the two arguments of " + id);
            NodePtr b = comparison();
            need_record(*b);
            cl.args.push_back(std::move(b));
        } else if (f->shape == Shape::Shift) {
            expect(',', "before the shift count of " + id);
            long long k = signed_integer("the shift count");
            if (k < INT_MIN || k > INT_MAX) fail(i_, "the shift count must fit in an int");
            cl.count = int(k);
        }
        skip();
        if (!at_end() && s_[i_] == ',')
            fail(i_, id + "() takes " + (f->shape == Shape::Unary || f->shape == Shape::IntUnary ? "one argument" : "two arguments"));
        expect(')', "to close the arguments of " + id);
        auto n = make(start, std::move(cl), f->shape == Shape::IntUnary ? Kind::Int : Kind::Record);
        n->end = i_;
        return n;
    }
};

// Collects the steps the instrumented library reports while one function runs.
class StepRecorder {
public:
    explicit StepRecorder(std::vector<InnerStep> &out) : out_(out) {
        old_ = zelo::detail::set_step_sink({&StepRecorder::hook, this});
    }
    ~StepRecorder() { zelo::detail::set_step_sink(old_); }
    StepRecorder(const StepRecorder &) = delete;
    StepRecorder &operator=(const StepRecorder &) = delete;

private:
    std::vector<InnerStep> &out_;
    zelo::detail::StepSink old_;
    static void hook(void *ctx, const zelo::detail::Step &s) {
        InnerStep st;
        st.op = s.op;
        st.in.assign(s.in, s.in + s.nin);
        st.out = s.out;
        st.has_out = s.has_out;
        st.has_value = s.has_value;
        st.value = s.value;
        static_cast<StepRecorder *>(ctx)->out_.push_back(std::move(st));
    }
};

} // namespace

bool has_inner_steps(std::string_view f) {
    // the elementary functions of the registry
    if (f.substr(0, 5) != "zelo_") return false;
    const zelo_registry::Function *row = zelo_registry::find(f.substr(5));
    return row && row->elementary;
}

namespace {

class Evaluator {
public:
    Evaluator(std::vector<TraceCall> *trace, const Session *session, bool steps)
        : trace_(trace), session_(session), steps_(steps && trace) {}

    Value run(const Node &n) {
        Value v = eval(n);
        v.conversions = std::move(conversions_);
        v.conversions_left_out = left_out_;
        return v;
    }

private:
    std::vector<TraceCall> *trace_;
    const Session *session_;
    bool steps_;
    std::vector<InnerStep> pending_steps_;   // of the call being recorded
    std::vector<Conversion> conversions_;
    std::set<std::string, std::less<>> seen_;
    size_t left_out_ = 0;

    Value eval(const Node &n) {
        return std::visit([&](const auto &alt) { return eval_alt(alt); }, n.v);
    }

    void push(TraceCall t) {
        if (trace_) trace_->push_back(std::move(t));
    }

    Value record_call(const char *fn, zelo_t r, std::vector<zelo_t> ops, long double ref, long double local,
                      std::vector<std::string> extra = {}) {
        if (trace_) {
            TraceCall t;
            t.function = fn;
            for (const auto &o : ops) t.args.push_back(record_text(o));
            for (auto &e : extra) t.args.push_back(std::move(e));
            t.arg_records = std::move(ops);
            t.result = r;
            t.local_ref = local;
            t.has_local_ref = true;
            t.steps = std::move(pending_steps_);
            pending_steps_.clear();
            push(std::move(t));
        }
        Value v;
        v.rec = r;
        v.ref = ref;
        return v;
    }

    // Notes a literal whose record does not hold the value typed, once per text.
    void check_conversion(const Number &n, zelo_t held) {
        if (seen_.count(n.text)) return;
        bool exact = false;
        if (n.ctor == Number::Ctor::Int || n.ctor == Number::Ctor::Long) {
            exact = held.err == 0 && record_value(held) == (long double)n.l;
        } else if (held.err == 0) {
            // The value typed, from its digits: exact, not through a double.
            Canonical typed = n.hex ? canonical_hex(n.int_digits, n.frac_digits, n.exp)
                                    : canonical_decimal(n.int_digits, n.frac_digits, n.exp);
            exact = same_canonical(typed, canonical_record(held, n.hex));
        }
        if (exact) return;
        seen_.insert(n.text);
        if (conversions_.size() < kMaxConversionsShown)
            conversions_.push_back({n.text, held});
        else
            ++left_out_;
    }

    Value eval_alt(const Number &n) {
        Value v;
        TraceCall t;
        t.args.push_back(n.digits);
        switch (n.ctor) {
            case Number::Ctor::Double:
                zelo_init_d(&v.rec, n.d);
                t.function = "zelo_init_d";
                t.local_ref = n.d;
                t.has_local_ref = true;
                break;
            case Number::Ctor::Int:
                zelo_init_i(&v.rec, int(n.l));
                t.function = "zelo_init_i";
                t.local_ref = (long double)n.l;
                t.has_local_ref = true;
                break;
            case Number::Ctor::Long:
                zelo_init_l(&v.rec, n.l);
                t.function = "zelo_init_l";
                t.local_ref = (long double)n.l;
                t.has_local_ref = true;
                break;
            case Number::Ctor::Mask: {
                zelo_init_mask(&v.rec, n.mant, n.iwl);
                char b[32];
                std::snprintf(b, sizeof b, "0x%08x", uint32_t(n.mant));
                t.function = "zelo_init_mask";
                t.args = {b, std::to_string(n.iwl)};
                break;
            }
        }
        t.result = v.rec;
        push(std::move(t));
        check_conversion(n, v.rec);
        // The long double side starts from the value the library stored.
        v.ref = record_value(v.rec);
        return v;
    }

    Value eval_alt(const Raw &n) {
        Value v;
        zelo_init_mask(&v.rec, n.mant, n.iwl);
        if (trace_) {
            TraceCall t;
            t.function = "zelo_init_mask";
            char b[32];
            std::snprintf(b, sizeof b, "0x%08x", uint32_t(n.mant));
            t.args = {b, std::to_string(n.iwl)};
            t.result = v.rec;
            push(std::move(t));
        }
        static const struct {
            uint16_t bit;
            const char *name;
        } bits[] = {{ZELO_ERR_OVERFLOW, "ZELO_ERR_OVERFLOW"},
                    {ZELO_ERR_UNDERFLOW, "ZELO_ERR_UNDERFLOW"},
                    {ZELO_ERR_DOMAIN, "ZELO_ERR_DOMAIN"}};
        for (const auto &b : bits) {
            if (!(n.err & b.bit)) continue;
            zelo_erraddset(&v.rec, b.bit);
            if (trace_) {
                TraceCall t;
                t.function = "zelo_erraddset";
                t.args = {"&z", b.name};
                t.result = v.rec;
                push(std::move(t));
            }
        }
        v.ref = record_value(v.rec);
        return v;
    }

    Value eval_alt(const ConstantRef &n) {
        Value v;
        v.rec = *n.c->value;
        v.ref = record_value(v.rec);
        if (trace_) {
            TraceCall t;
            t.function = n.c->library;
            t.result = v.rec;
            push(std::move(t));
        }
        return v;
    }

    Value eval_alt(const Variable &n) {
        Value v;
        if (session_) {
            if (n.name == "ans") {
                if (session_->ans) v.rec = *session_->ans;
            } else if (auto it = session_->vars.find(n.name); it != session_->vars.end()) {
                v.rec = it->second;
            }
        }
        v.ref = record_value(v.rec);
        return v;
    }

    Value eval_alt(const Negate &n) {
        Value a = eval(*n.operand);
        return record_call("zelo_neg", zelo_neg(a.rec), {a.rec}, -a.ref, -record_value(a.rec));
    }

    Value binary(char op, const Value &a, const Value &b) {
        long double x = record_value(a.rec), y = record_value(b.rec);
        switch (op) {
            case '+': return record_call("zelo_add", zelo_add(a.rec, b.rec), {a.rec, b.rec}, a.ref + b.ref, x + y);
            case '-': return record_call("zelo_sub", zelo_sub(a.rec, b.rec), {a.rec, b.rec}, a.ref - b.ref, x - y);
            case '*': return record_call("zelo_mul", zelo_mul(a.rec, b.rec), {a.rec, b.rec}, a.ref * b.ref, x * y);
            default: return record_call("zelo_div", zelo_div(a.rec, b.rec), {a.rec, b.rec}, a.ref / b.ref, x / y);
        }
    }

    // Left to right without recursion: a chain may be as long as the input.
    Value eval_alt(const Chain &n) {
        Value acc = eval(*n.first);
        for (const auto &[op, operand] : n.rest) acc = binary(op, acc, eval(*operand));
        return acc;
    }

    Value int_value(const char *fn, std::vector<zelo_t> ops, int r, long double ref) {
        if (trace_) {
            TraceCall t;
            t.function = fn;
            for (const auto &o : ops) t.args.push_back(record_text(o));
            t.arg_records = std::move(ops);
            t.int_result = true;
            t.iresult = r;
            push(std::move(t));
        }
        Value v;
        v.kind = Kind::Int;
        v.ival = r;
        v.ref = ref;
        return v;
    }

    Value eval_alt(const Compare &n) {
        Value a = eval(*n.left);
        Value b = eval(*n.right);
        const std::string &op = n.op;
        if (op == "==") return int_value("zelo_eq", {a.rec, b.rec}, zelo_eq(a.rec, b.rec), a.ref == b.ref);
        if (op == "!=") return int_value("zelo_neq", {a.rec, b.rec}, zelo_neq(a.rec, b.rec), a.ref != b.ref);
        if (op == "<") return int_value("zelo_lss", {a.rec, b.rec}, zelo_lss(a.rec, b.rec), a.ref < b.ref);
        if (op == "<=") return int_value("zelo_leq", {a.rec, b.rec}, zelo_leq(a.rec, b.rec), a.ref <= b.ref);
        if (op == ">") return int_value("zelo_gtr", {a.rec, b.rec}, zelo_gtr(a.rec, b.rec), a.ref > b.ref);
        return int_value("zelo_geq", {a.rec, b.rec}, zelo_geq(a.rec, b.rec), a.ref >= b.ref);
    }

    Value eval_alt(const Call &n) {
        const Function *f = n.f;
        Value a = eval(*n.args[0]);
        long double x = record_value(a.rec);
        bool inner = steps_ && has_inner_steps(f->library);
        switch (f->shape) {
            case Shape::Unary: {
                std::optional<StepRecorder> steps;
                if (inner) steps.emplace(pending_steps_);
                zelo_t r = call_unary(*f->row, a.rec);
                steps.reset();
                return record_call(f->library, r, {a.rec}, ref_unary(*f->row, a.ref), ref_unary(*f->row, x),
                                   f->row->r_rp ? std::vector<std::string>{"&ipart"} : std::vector<std::string>{});
            }
            case Shape::Binary: {
                Value b = eval(*n.args[1]);
                std::optional<StepRecorder> steps;
                if (inner) steps.emplace(pending_steps_);
                zelo_t r = f->row->r_rr(a.rec, b.rec);
                steps.reset();
                return record_call(f->library, r, {a.rec, b.rec}, f->row->ref2(a.ref, b.ref),
                                   f->row->ref2(x, record_value(b.rec)));
            }
            case Shape::Shift: {
                int k = n.count & 31; // the library uses the count modulo 32
                zelo_t r = f->row->r_ri(a.rec, n.count);
                return record_call(f->library, r, {a.rec}, f->row->ref_n(a.ref, k), f->row->ref_n(x, k),
                                   {std::to_string(n.count)});
            }
            case Shape::IntUnary:
                return int_value(f->library, {a.rec}, f->row->i_r(a.rec), f->row->ref(a.ref));
        }
        return {};
    }
};

} // namespace

Parsed parse(std::string_view text, const Session *session) {
    try {
        return Parser(text, session).top();
    } catch (const Failure &f) {
        Parsed p;
        p.error = f.e;
        return p;
    }
}

Value evaluate(const Node &n, std::vector<TraceCall> *trace, const Session *session, bool steps) {
    return Evaluator(trace, session, steps).run(n);
}

void remember(Session &s, const Parsed &p, const Value &v) {
    if (v.kind != Kind::Record) return;
    if (!p.assign.empty()) s.vars[p.assign] = v.rec;
    s.ans = v.rec;
}

const std::vector<FunctionInfo> &function_table() {
    static const std::vector<FunctionInfo> table = [] {
        std::vector<FunctionInfo> t;
        using RS = zelo_registry::Shape;
        for (const auto &f : functions()) {
            RS shape = f.row->shape;
            const char *note = shape == RS::R_RP  ? " (integer part toward zero)"
                               : shape == RS::P_P  ? " (normalize a copy)"
                               : shape == RS::R_RI ? " (n an integer literal)"
                               : shape == RS::I_R  ? " (an int, top level only)"
                                                   : "";
            t.push_back({f.name, f.args, f.library, note});
        }
        return t;
    }();
    return table;
}

std::string err_names(unsigned err) { return zelo::error_names(err); }

std::string record_text(zelo_t z) {
    char b[48];
    std::snprintf(b, sizeof b, "{0x%08x, %u, %u}", uint32_t(z.mant), unsigned(z.iwl), unsigned(z.err));
    return b;
}

std::string record_bits(zelo_t z) {
    std::string s;
    uint32_t m = uint32_t(z.mant);
    unsigned left = z.iwl < 31 ? unsigned(z.iwl) + 1 : 32; // bits left of the point
    for (unsigned i = 0; i < 32; ++i) {
        if (i == left) s += '.';
        s += (m >> (31 - i)) & 1 ? '1' : '0';
    }
    if (z.iwl == 31) s += '.';
    if (z.iwl > 31) s += " * 2^" + std::to_string(int(z.iwl) - 31);
    return s;
}

} // namespace zelo_calc
