// Parser and evaluator of zelo-calc expressions.
#include "calc.h"
#include "decimal.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zelo_calc {

namespace {

using UnaryFn = zelo_t (*)(zelo_t);
using BinaryFn = zelo_t (*)(zelo_t, zelo_t);
using UnaryRef = long double (*)(long double);

zelo_t call_norm(zelo_t a) {
    zelo_min_iwl(&a);
    return a;
}
zelo_t call_trunc(zelo_t a) {
    zelo_t ip{};
    zelo_modf(a, &ip);
    return ip;
}
long double ref_frac(long double x) { return x - std::trunc(x); }
long double ref_neg(long double x) { return -x; }
long double ref_same(long double x) { return x; }
long double ref_log(long double x) { return std::log(x); }
long double ref_log2(long double x) { return std::log2(x); }
long double ref_log10(long double x) { return std::log10(x); }

// Shape of a named function.
enum class Shape { Unary, Binary, Shift, IntUnary };

struct Function {
    const char *name;
    Shape shape;
    const char *library;  // the library call the trace names
    UnaryFn unary = nullptr;
    BinaryFn binary = nullptr;
    UnaryRef ref = nullptr;
    const char *args = "x";
};

long double lsin(long double x) { return std::sin(x); }
long double lcos(long double x) { return std::cos(x); }
long double ltan(long double x) { return std::tan(x); }
long double latan(long double x) { return std::atan(x); }
long double lasin(long double x) { return std::asin(x); }
long double lacos(long double x) { return std::acos(x); }
long double lexp(long double x) { return std::exp(x); }
long double lsqrt(long double x) { return std::sqrt(x); }
long double lsinh(long double x) { return std::sinh(x); }
long double lcosh(long double x) { return std::cosh(x); }
long double ltanh(long double x) { return std::tanh(x); }
long double labs_(long double x) { return std::fabs(x); }
long double lfloor(long double x) { return std::floor(x); }
long double lceil(long double x) { return std::ceil(x); }
long double lround(long double x) { return std::round(x); }
long double ltrunc(long double x) { return std::trunc(x); }

const Function kFunctions[] = {
    {"sin", Shape::Unary, "zelo_sin", zelo_sin, nullptr, lsin},
    {"cos", Shape::Unary, "zelo_cos", zelo_cos, nullptr, lcos},
    {"tan", Shape::Unary, "zelo_tan", zelo_tan, nullptr, ltan},
    {"atan", Shape::Unary, "zelo_atan", zelo_atan, nullptr, latan},
    {"asin", Shape::Unary, "zelo_asin", zelo_asin, nullptr, lasin},
    {"acos", Shape::Unary, "zelo_acos", zelo_acos, nullptr, lacos},
    {"exp", Shape::Unary, "zelo_exp", zelo_exp, nullptr, lexp},
    {"log", Shape::Unary, "zelo_log", zelo_log, nullptr, ref_log},
    {"log2", Shape::Unary, "zelo_log2", zelo_log2, nullptr, ref_log2},
    {"log10", Shape::Unary, "zelo_log10", zelo_log10, nullptr, ref_log10},
    {"pow", Shape::Binary, "zelo_pow", nullptr, zelo_pow, nullptr, "x, y"},
    {"sqrt", Shape::Unary, "zelo_sqrt", zelo_sqrt, nullptr, lsqrt},
    {"sinh", Shape::Unary, "zelo_sinh", zelo_sinh, nullptr, lsinh},
    {"cosh", Shape::Unary, "zelo_cosh", zelo_cosh, nullptr, lcosh},
    {"tanh", Shape::Unary, "zelo_tanh", zelo_tanh, nullptr, ltanh},
    {"abs", Shape::Unary, "zelo_abs", zelo_abs, nullptr, labs_},
    {"neg", Shape::Unary, "zelo_neg", zelo_neg, nullptr, ref_neg},
    {"floor", Shape::Unary, "zelo_floor", zelo_floor, nullptr, lfloor},
    {"ceil", Shape::Unary, "zelo_ceil", zelo_ceil, nullptr, lceil},
    {"round", Shape::Unary, "zelo_round", zelo_round, nullptr, lround},
    {"frac", Shape::Unary, "zelo_frac", zelo_frac, nullptr, ref_frac},
    {"trunc", Shape::Unary, "zelo_modf", call_trunc, nullptr, ltrunc},
    {"norm", Shape::Unary, "zelo_min_iwl", call_norm, nullptr, ref_same},
    {"shl", Shape::Shift, "zelo_shl", nullptr, nullptr, nullptr, "x, n"},
    {"shr", Shape::Shift, "zelo_shr", nullptr, nullptr, nullptr, "x, n"},
    {"sign", Shape::IntUnary, "zelo_sign"},
    {"toi", Shape::IntUnary, "zelo_toi"},
};

const Function *find_function(std::string_view name) {
    for (const auto &f : kFunctions)
        if (name == f.name) return &f;
    return nullptr;
}

struct Constant {
    const char *name;
    const zelo_t *value;
    const char *library;
};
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

struct Failure {
    ParseError e;
};

class Parser {
public:
    explicit Parser(std::string_view s) : s_(s) {}

    NodePtr top() {
        skip();
        if (at_end()) fail(0, "empty expression");
        NodePtr n = comparison();
        skip();
        if (!at_end()) {
            char c = s_[i_];
            if (c == ')') fail(i_, "unmatched ')'");
            if (is_compare_start()) fail(i_, "comparisons do not chain; compare two values at a time");
            fail(i_, std::string("expected an operator or the end of the expression, found ") + describe());
        }
        return n;
    }

private:
    std::string_view s_;
    size_t i_ = 0;

    [[noreturn]] void fail(size_t pos, std::string msg) { throw Failure{ParseError{pos, std::move(msg)}}; }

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

    NodePtr make(Node::Op op, size_t pos) {
        auto n = std::make_unique<Node>();
        n->op = op;
        n->pos = pos;
        return n;
    }

    // Operands of arithmetic must be records, not the 0/1 of a comparison.
    void need_record(const Node &n) {
        if (n.kind == Kind::Record) return;
        if (n.op == Node::Op::Compare)
            fail(n.pos, "a comparison yields 0 or 1, not a value; it cannot be an operand");
        fail(n.pos, n.text + "() yields an int, not a value; it cannot be an operand");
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
        auto n = make(Node::Op::Compare, start);
        n->kind = Kind::Int;
        n->text = op;
        n->end = right->end;
        n->args.push_back(std::move(left));
        n->args.push_back(std::move(right));
        return n;
    }

    NodePtr sum() { return left_assoc('+', '-', &Parser::product); }
    NodePtr product() { return left_assoc('*', '/', &Parser::unary); }

    // One level of binary operators op1 and op2 over operands of the next
    // level, grouped from the left.
    NodePtr left_assoc(char op1, char op2, NodePtr (Parser::*operand)()) {
        skip();
        size_t start = i_;
        NodePtr left = (this->*operand)();
        for (;;) {
            skip();
            if (at_end() || (s_[i_] != op1 && s_[i_] != op2)) return left;
            char op = s_[i_++];
            NodePtr right = (this->*operand)();
            need_record(*left);
            need_record(*right);
            auto n = make(Node::Op::Binary, start);
            n->text = std::string(1, op);
            n->end = right->end;
            n->args.push_back(std::move(left));
            n->args.push_back(std::move(right));
            left = std::move(n);
        }
    }

    NodePtr unary() {
        skip();
        if (!at_end() && s_[i_] == '-') {
            auto n = make(Node::Op::Neg, i_);
            ++i_;
            NodePtr a = unary();
            need_record(*a);
            n->text.assign(1, '-');
            n->end = a->end;
            n->args.push_back(std::move(a));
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

    // Digits of one number; returns its text and whether it is an integer.
    struct NumberText {
        std::string text;
        bool integer;
        bool hex;
    };
    NumberText scan_number() {
        size_t start = i_;
        bool hex = false, integer = true;
        if (s_[i_] == '0' && i_ + 1 < s_.size() && (s_[i_ + 1] == 'x' || s_[i_ + 1] == 'X')) {
            hex = true;
            i_ += 2;
            size_t digits = 0;
            while (!at_end() && is_hex(s_[i_])) ++i_, ++digits;
            if (!at_end() && s_[i_] == '.') {
                integer = false;
                ++i_;
                while (!at_end() && is_hex(s_[i_])) ++i_, ++digits;
            }
            if (digits == 0) fail(start, "a hexadecimal number needs digits after 0x");
            if (!at_end() && (s_[i_] == 'p' || s_[i_] == 'P')) {
                integer = false;
                ++i_;
                if (!at_end() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
                if (at_end() || !is_digit(s_[i_])) fail(i_, "expected the digits of a binary exponent after 'p'");
                while (!at_end() && is_digit(s_[i_])) ++i_;
            }
        } else {
            while (!at_end() && is_digit(s_[i_])) ++i_;
            if (!at_end() && s_[i_] == '.') {
                integer = false;
                ++i_;
                while (!at_end() && is_digit(s_[i_])) ++i_;
            }
            if (!at_end() && (s_[i_] == 'e' || s_[i_] == 'E')) {
                integer = false;
                ++i_;
                if (!at_end() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
                if (at_end() || !is_digit(s_[i_])) fail(i_, "expected the digits of an exponent after 'e'");
                while (!at_end() && is_digit(s_[i_])) ++i_;
            }
        }
        if (!at_end() && (is_ident(s_[i_]) || s_[i_] == '.'))
            fail(i_, std::string("unexpected '") + s_[i_] + "' in a number");
        return {std::string(s_.substr(start, i_ - start)), integer, hex};
    }

    // Integer text to a magnitude; false when it exceeds 64 bits.
    static bool integer_value(const std::string &t, bool hex, unsigned long long &v) {
        errno = 0;
        char *endp = nullptr;
        v = std::strtoull(hex ? t.c_str() + 2 : t.c_str(), &endp, hex ? 16 : 10);
        return errno == 0;
    }

    NodePtr number() {
        size_t start = i_;
        NumberText t = scan_number();
        auto n = make(Node::Op::Literal, start);
        n->text = t.text;
        n->end = i_;
        if (t.integer) {
            unsigned long long v = 0;
            if (!integer_value(t.text, t.hex, v) || v > (unsigned long long)LONG_MAX)
                fail(start, "integer literal too large; write it with a decimal point to convert it from a double");
            n->lval = long(v);
            n->ctor = v <= (unsigned long long)INT_MAX ? 'i' : 'l';
        } else {
            n->ctor = 'd';
            n->dval = std::strtod(t.text.c_str(), nullptr);
        }
        return n;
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
        if (!integer_value(t.text, t.hex, v) || v > (1ull << 40)) fail(start, std::string(what) + " is out of range");
        return neg ? -(long long)v : (long long)v;
    }

    void expect(char c, const char *context) {
        skip();
        if (at_end() || s_[i_] != c) fail(i_, std::string("expected '") + c + "' " + context + ", found " + describe());
        ++i_;
    }

    NodePtr raw() {
        auto n = make(Node::Op::Raw, i_);
        ++i_;
        size_t mpos = i_;
        long long m = signed_integer("the mantissa");
        if (m < INT32_MIN || m > (long long)UINT32_MAX)
            fail(mpos, "the mantissa must fit in 32 bits (-2147483648 ... 0xffffffff)");
        n->mant = int32_t(uint32_t(m)); // 0x80000000 ... 0xffffffff are bit patterns
        expect(',', "after the mantissa");
        skip();
        size_t wpos = i_;
        long long w = signed_integer("the word length");
        if (w < 0 || w > 65535) fail(wpos, "the word length must lie in 0 ... 65535 (valid records use 0 ... 31)");
        n->iwl = uint16_t(w);
        skip();
        if (!at_end() && s_[i_] == ',') {
            ++i_;
            skip();
            size_t epos = i_;
            long long e = signed_integer("the error set");
            if (e < 0 || e > 7) fail(epos, "the error set must lie in 0 ... 7 (OVERFLOW 1, UNDERFLOW 2, DOMAIN 4)");
            n->err = uint16_t(e);
        }
        expect('}', "to close the record");
        n->end = i_;
        n->text = std::string(s_.substr(n->pos, i_ - n->pos));
        return n;
    }

    NodePtr name() {
        size_t start = i_;
        while (!at_end() && is_ident(s_[i_])) ++i_;
        std::string id(s_.substr(start, i_ - start));
        if (const Constant *c = find_constant(id)) {
            skip();
            if (!at_end() && s_[i_] == '(') fail(start, "'" + id + "' is a constant, not a function");
            auto n = make(Node::Op::Constant, start);
            n->text = c->name;
            n->end = start + id.size();
            return n;
        }
        const Function *f = find_function(id);
        if (!f) fail(start, "unknown name '" + id + "' (zelo-calc --help lists the functions and constants)");
        skip();
        if (at_end() || s_[i_] != '(') fail(i_, "expected '(' after the function name '" + id + "'");
        ++i_;
        auto n = make(Node::Op::Call, start);
        n->text = f->name;
        if (f->shape == Shape::IntUnary) n->kind = Kind::Int;
        NodePtr a = comparison();
        need_record(*a);
        n->args.push_back(std::move(a));
        if (f->shape == Shape::Binary) {
            expect(',', std::string("between the two arguments of " + id).c_str());
            NodePtr b = comparison();
            need_record(*b);
            n->args.push_back(std::move(b));
        } else if (f->shape == Shape::Shift) {
            expect(',', std::string("before the shift count of " + id).c_str());
            long long k = signed_integer("the shift count");
            if (k < INT_MIN || k > INT_MAX) fail(i_, "the shift count must fit in an int");
            n->count = int(k);
        }
        skip();
        if (!at_end() && s_[i_] == ',')
            fail(i_, id + "() takes " + (f->shape == Shape::Unary || f->shape == Shape::IntUnary ? "one argument" : "two arguments"));
        expect(')', std::string("to close the arguments of " + id).c_str());
        n->end = i_;
        return n;
    }
};

std::string literal_arg(const Node &n) { return n.text; }

class Evaluator {
public:
    explicit Evaluator(std::vector<TraceCall> *trace) : trace_(trace) {}

    Value eval(const Node &n) {
        switch (n.op) {
            case Node::Op::Literal: return literal(n);
            case Node::Op::Raw: return raw(n);
            case Node::Op::Constant: {
                const Constant *c = find_constant(n.text);
                Value v;
                v.rec = *c->value;
                v.ref = record_value(v.rec);
                if (trace_) {
                    TraceCall t;
                    t.function = c->library;
                    t.result = v.rec;
                    trace_->push_back(std::move(t));
                }
                return v;
            }
            case Node::Op::Neg: {
                Value a = eval(*n.args[0]);
                return record_call("zelo_neg", zelo_neg(a.rec), {a.rec}, -a.ref, -record_value(a.rec));
            }
            case Node::Op::Binary: {
                Value a = eval(*n.args[0]);
                Value b = eval(*n.args[1]);
                long double x = record_value(a.rec), y = record_value(b.rec);
                switch (n.text[0]) {
                    case '+': return record_call("zelo_add", zelo_add(a.rec, b.rec), {a.rec, b.rec}, a.ref + b.ref, x + y);
                    case '-': return record_call("zelo_sub", zelo_sub(a.rec, b.rec), {a.rec, b.rec}, a.ref - b.ref, x - y);
                    case '*': return record_call("zelo_mul", zelo_mul(a.rec, b.rec), {a.rec, b.rec}, a.ref * b.ref, x * y);
                    default: return record_call("zelo_div", zelo_div(a.rec, b.rec), {a.rec, b.rec}, a.ref / b.ref, x / y);
                }
            }
            case Node::Op::Compare: return compare(n);
            case Node::Op::Call: return call(n);
        }
        return {};
    }

private:
    std::vector<TraceCall> *trace_;

    void push(TraceCall t) {
        if (trace_) trace_->push_back(std::move(t));
    }

    Value record_call(const char *fn, zelo_t r, std::vector<zelo_t> ops, long double ref, long double local,
                      std::vector<std::string> extra = {}) {
        TraceCall t;
        t.function = fn;
        for (const auto &o : ops) t.args.push_back(record_text(o));
        for (auto &e : extra) t.args.push_back(std::move(e));
        t.arg_records = std::move(ops);
        t.result = r;
        t.local_ref = local;
        t.has_local_ref = true;
        push(std::move(t));
        Value v;
        v.rec = r;
        v.ref = ref;
        return v;
    }

    Value literal(const Node &n) {
        Value v;
        TraceCall t;
        t.args.push_back(literal_arg(n));
        if (n.ctor == 'd') {
            zelo_init_d(&v.rec, n.dval);
            t.function = "zelo_init_d";
            t.local_ref = n.dval;
        } else if (n.ctor == 'i') {
            zelo_init_i(&v.rec, int(n.lval));
            t.function = "zelo_init_i";
            t.local_ref = (long double)n.lval;
        } else {
            zelo_init_l(&v.rec, n.lval);
            t.function = "zelo_init_l";
            t.local_ref = (long double)n.lval;
        }
        t.has_local_ref = true;
        t.result = v.rec;
        push(std::move(t));
        // The long double side starts from the value the library stored.
        v.ref = record_value(v.rec);
        return v;
    }

    Value raw(const Node &n) {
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

    Value int_value(const char *fn, std::vector<zelo_t> ops, int r, long double ref) {
        TraceCall t;
        t.function = fn;
        for (const auto &o : ops) t.args.push_back(record_text(o));
        t.arg_records = std::move(ops);
        t.int_result = true;
        t.iresult = r;
        push(std::move(t));
        Value v;
        v.kind = Kind::Int;
        v.ival = r;
        v.ref = ref;
        return v;
    }

    Value compare(const Node &n) {
        Value a = eval(*n.args[0]);
        Value b = eval(*n.args[1]);
        const std::string &op = n.text;
        if (op == "==") return int_value("zelo_eq", {a.rec, b.rec}, zelo_eq(a.rec, b.rec), a.ref == b.ref);
        if (op == "!=") return int_value("zelo_neq", {a.rec, b.rec}, zelo_neq(a.rec, b.rec), a.ref != b.ref);
        if (op == "<") return int_value("zelo_lss", {a.rec, b.rec}, zelo_lss(a.rec, b.rec), a.ref < b.ref);
        if (op == "<=") return int_value("zelo_leq", {a.rec, b.rec}, zelo_leq(a.rec, b.rec), a.ref <= b.ref);
        if (op == ">") return int_value("zelo_gtr", {a.rec, b.rec}, zelo_gtr(a.rec, b.rec), a.ref > b.ref);
        return int_value("zelo_geq", {a.rec, b.rec}, zelo_geq(a.rec, b.rec), a.ref >= b.ref);
    }

    Value call(const Node &n) {
        const Function *f = find_function(n.text);
        Value a = eval(*n.args[0]);
        long double x = record_value(a.rec);
        switch (f->shape) {
            case Shape::Unary:
                return record_call(f->library, f->unary(a.rec), {a.rec}, f->ref(a.ref), f->ref(x),
                                   n.text == "trunc" ? std::vector<std::string>{"&ipart"} : std::vector<std::string>{});
            case Shape::Binary: {
                Value b = eval(*n.args[1]);
                return record_call(f->library, f->binary(a.rec, b.rec), {a.rec, b.rec}, std::pow(a.ref, b.ref),
                                   std::pow(x, record_value(b.rec)));
            }
            case Shape::Shift: {
                int k = n.count & 31; // the library uses the count modulo 32
                bool left = n.text == "shl";
                zelo_t r = left ? zelo_shl(a.rec, n.count) : zelo_shr(a.rec, n.count);
                return record_call(f->library, r, {a.rec}, std::ldexp(a.ref, left ? k : -k),
                                   std::ldexp(x, left ? k : -k), {std::to_string(n.count)});
            }
            case Shape::IntUnary:
                if (n.text == "sign") return int_value("zelo_sign", {a.rec}, zelo_sign(a.rec), a.ref < 0);
                return int_value("zelo_toi", {a.rec}, zelo_toi(a.rec), std::floor(a.ref));
        }
        return {};
    }
};

} // namespace

Parsed parse(std::string_view text) {
    Parsed p;
    try {
        Parser parser(text);
        p.root = parser.top();
    } catch (const Failure &f) {
        p.root.reset();
        p.error = f.e;
    }
    return p;
}

Value evaluate(const Node &n, std::vector<TraceCall> *trace) { return Evaluator(trace).eval(n); }

const std::vector<FunctionInfo> &function_table() {
    static const std::vector<FunctionInfo> table = [] {
        std::vector<FunctionInfo> t;
        for (const auto &f : kFunctions) t.push_back({f.name, f.args, f.library});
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

} // namespace zelo_calc
