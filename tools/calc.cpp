// Parser and evaluator of zelo-calc expressions.
#include "calc.h"
#include "decimal.h"
#include "registry.h"

#include "core/steps.h"   // the instrumented library's step hook

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <optional>
#include <system_error>

namespace zelo_calc {

// Shape of a named function: a registry row's, or a composition of library
// calls (the evaluator's composed()).
enum class Shape { Unary, Binary, Shift, IntUnary, Composed };

// The functions that zelo-calc composes of several library calls.
enum class Composition { None, Atan2, Hypot, Exp2, Cbrt, Min, Max };

// A named function of the language: a registry row with a zelo-calc name, or
// a composition.
struct Function {
    // The name matched by find_function(), spelled as the user types it.
    const char *name;
    Shape shape;
    const char *library; // the library call the trace names; for a composition, the calls it makes
    const char *args;
    // Null exactly for compositions. call() branches on Shape::Composed before it reads row, and
    // function_table() does the same, so an entry of any other shape needs a row here.
    const zelo_registry::Function *row;
    Composition composition = Composition::None;
    // Stays 1 for a Shift, whose count is an integer literal kept in the call node and not a child
    // expression.
    int arity = 1;
};

// Tells name() whether to parse a second expression and link it behind the first. It holds for the
// registry's Binary rows and for the two-argument compositions. A Shift gives false because its
// count goes through signed_integer() instead.
bool two_arguments(const Function &f) { return f.shape == Shape::Binary || f.arity == 2; }

// A constant is read through its pointer at each evaluation, and library is the text shown in the
// trace in place of a call.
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
    // Owns the "zelo_..." strings whose c_str() pointers the table below stores. It has one entry
    // per registry row, unnamed rows included, so that index i fits both arrays. It has to be
    // built before table and must not change afterwards, or those pointers would dangle.
    static const std::vector<std::string> libraries = [] {
        std::vector<std::string> v;
        for (const auto &f : zelo_registry::kFunctions) v.push_back(std::string("zelo_") + f.name);
        return v;
    }();
    // Built once and never changed, so a pointer to an entry stays valid for the whole run. Call
    // nodes and the static pow pointer in Parser::power() rely on that.
    static const std::vector<Function> table = [] {
        using RS = zelo_registry::Shape;
        std::vector<Function> v;
        for (size_t i = 0; i < std::size(zelo_registry::kFunctions); ++i) {
            const auto &f = zelo_registry::kFunctions[i];
            // A row without a zelo-calc name cannot be reached from an expression.
            if (!f.calc) continue;
            Shape shape = f.shape == RS::R_RR ? Shape::Binary
                          : f.shape == RS::R_RI ? Shape::Shift
                          : f.shape == RS::I_R  ? Shape::IntUnary
                                                : Shape::Unary; // R_R, R_RP, P_P
            const char *args = shape == Shape::Binary ? "x, y" : shape == Shape::Shift ? "x, n" : "x";
            v.push_back({f.calc, shape, libraries[i].c_str(), args, &f, Composition::None,
                         shape == Shape::Binary ? 2 : 1});
        }
        // Functions people expect of a calculator, composed of the library's.
        v.push_back({"atan2", Shape::Composed, "zelo_abs, zelo_div, zelo_atan, zelo_add/sub of pi or pi/2", "y, x",
                     nullptr, Composition::Atan2, 2});
        v.push_back({"hypot", Shape::Composed, "zelo_abs, zelo_div, zelo_mul, zelo_add, zelo_sqrt", "x, y", nullptr,
                     Composition::Hypot, 2});
        v.push_back({"exp2", Shape::Composed, "zelo_floor, zelo_pow(2, x - floor), zelo_mul/div by 2^floor", "x",
                     nullptr, Composition::Exp2, 1});
        v.push_back({"cbrt", Shape::Composed, "zelo_abs, zelo_pow(|x|, 1/3), zelo_neg", "x", nullptr,
                     Composition::Cbrt, 1});
        v.push_back({"min", Shape::Composed, "zelo_lss, zelo_errmergeset", "x, y", nullptr, Composition::Min, 2});
        v.push_back({"max", Shape::Composed, "zelo_gtr, zelo_errmergeset", "x, y", nullptr, Composition::Max, 2});
        return v;
    }();
    return table;
}

// A one-record call: the function itself, the integer part of zelo_modf, or a
// normalized copy.
zelo_t call_unary(const zelo_registry::Function &f, zelo_t a) {
    // The record returned by r_rp itself is dropped and only the one it writes through the pointer
    // is kept, so an argument of 2.75 yields 2.
    if (f.r_rp) {
        zelo_t ip{};
        f.r_rp(a, &ip);
        return ip;
    }
    // p_p works in place, but a is this function's own copy, so the caller's operand keeps its old
    // form for the trace.
    if (f.p_p) {
        f.p_p(&a);
        return a;
    }
    return f.r_r(a);
}
// The reference must match what call_unary() returns: for r_rp that is the integer part toward
// zero, so -2.75 gives -2 and not -3.
long double ref_unary(const zelo_registry::Function &f, long double x) { return f.r_rp ? std::trunc(x) : f.ref(x); }

const Function *find_function(std::string_view name) {
    for (const auto &f : functions())
        if (name == f.name) return &f;
    return nullptr;
}

// min and max are also function names. Parser::name() picks the function only when an argument
// list follows.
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

// Plain ASCII ranges keep the language independent of the locale, and bytes outside ASCII match
// none of these four tests.
bool is_ident_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_ident(char c) { return is_ident_start(c) || is_digit(c); }

// The parts of a number literal as typed: value = int.frac * base^exp, with
// base 10 (decimal exponent) or 2 (hexadecimal, binary exponent).
struct NumberText {
    // A view of the source without any "@n" suffix. scan_literal() sets it only when the whole
    // literal was scanned without error.
    std::string_view text;
    // Cleared by a point or an exponent, so 1e3 is not an integer here and is converted through a
    // double.
    bool integer = true;
    bool hex = false;
    // Either one may be empty, as in ".5" or "5.", and neither includes the 0x prefix.
    std::string_view int_digits, frac_digits;
    long long exp = 0; // clamped to +-10^12
};

// The value of a literal written so that equal values compare equal: decimal
// literals as 0.digits * 10^point, hexadecimal ones as odd * 2^point.
struct Canonical {
    std::string digits; // decimal: no leading or trailing zeros; empty for zero
    uint64_t odd = 0;   // hexadecimal: the odd part; 0 for zero
    bool too_wide = false; // hexadecimal: more than 64 significant bits
    // Decimal: the power of ten applied to 0.digits. Hexadecimal: the power of two applied to odd.
    long long point = 0;
};

// "12.50" starts as digits 1250 with point 2 and ends as 125 with point 2, which is 0.125 * 10^2.
// "0.05" starts as 005 with point 1, loses two leading zeros and ends as 5 with point -1, which is
// 0.5 * 10^-1.
Canonical canonical_decimal(std::string_view int_digits, std::string_view frac_digits, long long exp) {
    Canonical c;
    c.digits = std::string(int_digits) + std::string(frac_digits);
    c.point = (long long)int_digits.size() + exp;
    size_t lead = c.digits.find_first_not_of('0');
    // Every spelling of zero, with whatever exponent, becomes the same default value with point 0.
    if (lead == std::string::npos) return Canonical{};
    c.digits.erase(0, lead);
    // Dropping a leading zero moves the digits one place up behind the point, so the exponent
    // falls by one for each. Trailing zeros below need no such correction, since they add nothing
    // to 0.digits.
    c.point -= (long long)lead;
    c.digits.erase(c.digits.find_last_not_of('0') + 1);
    return c;
}

// "0x1.8" gives the digits 18 with point -4. As a number that is 24, which halves three times to
// the odd part 3 with point -1, so the value is 3 * 2^-1 = 1.5.
Canonical canonical_hex(std::string_view int_digits, std::string_view frac_digits, long long exp) {
    Canonical c;
    std::string all = std::string(int_digits) + std::string(frac_digits);
    long long point = exp - 4 * (long long)frac_digits.size();
    size_t lead = all.find_first_not_of('0');
    if (lead == std::string::npos) return c;
    all.erase(0, lead);
    size_t last = all.find_last_not_of('0');
    // Each hexadecimal zero dropped from the end was worth four bits, which move into the
    // exponent.
    point += 4 * (long long)(all.size() - 1 - last);
    all.erase(last + 1);
    // With nonzero digits at both ends, more than 16 digits span more bits than a record's
    // mantissa has, so the odd part is not worked out. point then counts the bits up to the top
    // digit, so that large_magnitude() can still judge the size.
    if (all.size() > 16) {
        c.too_wide = true;
        c.point = point + 4 * (long long)all.size();
        return c;
    }
    uint64_t v = 0;
    // Cannot fail: there are 1 to 16 hexadecimal digits, which fit in 64 bits. The value is not
    // zero either, so the loop that halves it down to an odd number ends.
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
        // Zero returns the default value, which is also what a zero literal gives.
        if (z.mant <= 0) {
            c.too_wide = z.mant < 0; // a negative record never equals a literal
            return c;
        }
        uint64_t v = uint32_t(z.mant);
        // A record is worth mant * 2^(iwl - 31). For {0x60000000, 1} the mantissa is 3 * 2^29 and
        // point starts at -30, so the result is 3 with point -1, the same as for the literal
        // 0x1.8.
        long long point = (long long)z.iwl - 31;
        while (!(v & 1)) v >>= 1, ++point;
        c.odd = v;
        c.point = point;
        return c;
    }
    // The decimal text is split at its point and normalized like a literal with exponent 0, so
    // that both sides of the comparison go through the same steps.
    std::string s = zelo::to_string(zelo::number(z));
    // A literal's digits hold only 0 to 9, so the digit string "-" equals none of them.
    if (s[0] == '-') return Canonical{"-", 0, false, 0};
    size_t dot = s.find('.');
    std::string_view all(s);
    if (dot == std::string::npos) return canonical_decimal(all, {}, 0);
    return canonical_decimal(all.substr(0, dot), all.substr(dot + 1), 0);
}

// Both sides must have been built for the same base. The fields that belong to the other base then
// hold their defaults on both sides and do not affect the result.
bool same_canonical(const Canonical &a, const Canonical &b) {
    return a.digits == b.digits && a.odd == b.odd && !a.too_wide && !b.too_wide && a.point == b.point;
}

// Whether a literal's magnitude is at least 1 (or 0 when it is zero): decides
// infinity or zero where the double conversion is out of range.
bool large_magnitude(const NumberText &t) {
    // Meaningful only for values beyond the range of double, which is how double_value() uses it.
    // There the exponent outweighs the digits, so its sign decides: 1e400 has point 401 and 1e-400
    // has point -399.
    Canonical c = t.hex ? canonical_hex(t.int_digits, t.frac_digits, t.exp)
                        : canonical_decimal(t.int_digits, t.frac_digits, t.exp);
    return c.point > 0;
}

// Why a literal stopped short of its end.
enum class ScanError { None, HexWithoutDigits, ExponentWithoutDigits, TrailingCharacter };

// Scans the literal at s[i] (a digit, or '.' and a digit) up to an '@' or
// whatever follows it; i is left after it, or where the error lies.
ScanError scan_literal(std::string_view s, size_t &i, NumberText &t) {
    size_t start = i;
    auto at_end = [&] { return i >= s.size(); };
    auto digits_while = [&](bool (*pred)(char)) {
        size_t from = i;
        while (!at_end() && pred(s[i])) ++i;
        // A view into s, empty when no character matched, so nothing is copied.
        return s.substr(from, i - from);
    };
    bool (*digit)(char) = is_digit;
    // The prefix is tested before any digit is read; otherwise 0x10 would scan as the number 0
    // followed by a stray x.
    if (s[i] == '0' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        t.hex = true;
        digit = is_hex;
        i += 2;
    }
    t.int_digits = digits_while(digit);
    if (!at_end() && s[i] == '.') {
        t.integer = false;
        ++i;
        t.frac_digits = digits_while(digit);
    }
    // Only the hexadecimal form can get here without digits. A decimal literal starts with a digit
    // or with a point and a digit, by the precondition above.
    if (t.hex && t.int_digits.empty() && t.frac_digits.empty()) {
        i = start;
        return ScanError::HexWithoutDigits;
    }
    // In hexadecimal, e is a digit, so the exponent is marked by p instead. Subtracting 32 gives
    // the upper-case letter in ASCII.
    char exp_mark = t.hex ? 'p' : 'e';
    if (!at_end() && (s[i] == exp_mark || s[i] == exp_mark - 32)) {
        t.integer = false;
        ++i;
        bool neg = false;
        if (!at_end() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
        if (at_end() || !is_digit(s[i])) return ScanError::ExponentWithoutDigits;
        // Digits of an exponent, clamped far beyond any record's range.
        long long e = 0;
        while (!at_end() && is_digit(s[i])) {
            // A digit is added only while e is below 10^12, so e ends below 10^13 and cannot
            // overflow. Later digits are still consumed, so that the scan stops at the true end of
            // the literal.
            if (e < 1000000000000LL) e = e * 10 + (s[i] - '0');
            ++i;
        }
        t.exp = neg ? -e : e;
    }
    // Rejects "12abc" and "1.2.3" here, with i on the offending character, instead of leaving the
    // rest for the parser to misread. An '@' is neither case and ends the scan normally.
    if (!at_end() && (is_ident(s[i]) || s[i] == '.')) return ScanError::TrailingCharacter;
    t.text = s.substr(start, i - start);
    return ScanError::None;
}

// Thrown by Parser::fail() and caught in parse(), so the parsing methods can return plain node
// indices without checking for errors.
struct Failure {
    ParseError e;
};

// A recursive descent parser. comparison() calls sum(), then product(), unary(), power() and
// primary(), each binding tighter than the one before, and primary() returns to comparison()
// inside parentheses. Every level returns a node index. Operands hang from a parent by child and
// from each other by next.
class Parser {
public:
    // s_ is taken from tree_, so tree_ has to stay declared before it: members are initialized in
    // the order of declaration. session may be null, in which case no variable name is known. It
    // is only read here.
    Parser(std::string_view s, const Session *session)
        : tree_(std::make_unique<Tree>(s)), s_(tree_->source()), session_(session) {}

    Parsed top() {
        Parsed p;
        // make() and number() narrow positions and lengths to 32 bits, and kNone is the mark that
        // ends an operand list, so the source is limited before any node is made.
        if (s_.size() >= Node::kNone) fail(0, "the expression is longer than " + std::to_string(Node::kNone - 1) + " bytes");
        skip();
        if (at_end()) fail(0, "empty expression");
        size_t start = i_;
        // Looks ahead for "name = ...". If no single '=' follows the identifier, i_ goes back to
        // its start and the text is parsed as an expression, so "x == 1" remains a comparison.
        if (is_ident_start(s_[i_])) {
            while (!at_end() && is_ident(s_[i_])) ++i_;
            std::string id(s_.substr(start, i_ - start));
            skip();
            if (!at_end() && s_[i_] == '=' && (i_ + 1 == s_.size() || s_[i_ + 1] != '=')) {
                // Done before the right side is parsed, so an assignment to pi is reported as such
                // even if an error follows.
                check_assignable(id, start);
                ++i_;
                skip();
                if (at_end()) fail(i_, "expected an expression after '" + id + " ='");
                p.assign = std::move(id);
            } else {
                i_ = start;
            }
        }
        uint32_t n = comparison();
        skip();
        // comparison() takes at most one comparison, so in "1 < 2 < 3" the second '<' is left over
        // and gets its own message here.
        if (!at_end()) {
            char c = s_[i_];
            if (c == ')') fail(i_, "unmatched ')'");
            if (is_compare_start()) fail(i_, "comparisons do not chain; compare two values at a time");
            fail(i_, std::string("expected an operator or the end of the expression, found ") + describe());
        }
        // A comparison or int function may stand alone as the whole expression, but a variable
        // holds a record.
        if (!p.assign.empty()) need_record(n, "assigned");
        tree_->set_root(n);
        // Moves the tree out and leaves tree_ null, so a Parser can be used for one call of top()
        // only.
        p.root = std::move(tree_);
        return p;
    }

private:
    std::unique_ptr<Tree> tree_;
    std::string_view s_;
    const Session *session_;
    // Byte offset of the next unread character; it equals s_.size() at the end.
    size_t i_ = 0;
    // The number of Deeper objects alive, which bounds the recursion of the parser and also that
    // of Evaluator::eval().
    int depth_ = 0;

    [[noreturn]] void fail(size_t pos, std::string msg) { throw Failure{ParseError{pos, std::move(msg)}}; }

    // One more level of parentheses, call or unary minus while it lives.
    struct Deeper {
        Parser &p;
        Deeper(Parser &parser, size_t pos) : p(parser) {
            // When the limit is passed the constructor throws after the increment and the
            // destructor does not run. The count is not used again, because the exception ends the
            // parse.
            if (++p.depth_ > kMaxNesting)
                p.fail(pos, "nested deeper than " + std::to_string(kMaxNesting) +
                                " levels of parentheses, calls, unary minus and powers");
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
        // The cast matters where char is signed: bytes from 0x80 up would otherwise compare as
        // negative. Control characters and bytes outside ASCII are described in words instead of
        // being echoed into the message.
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f)
            return "a character that is not part of the language";
        return std::string("'") + c + "'";
    }
    // A single '=' or '!' does not count. comparison() reports the lone '=' itself.
    bool is_compare_start() const {
        if (at_end()) return false;
        char c = s_[i_];
        if (c == '<' || c == '>') return true;
        if ((c == '=' || c == '!') && i_ + 1 < s_.size() && s_[i_ + 1] == '=') return true;
        return false;
    }

    void check_assignable(const std::string &id, size_t pos) {
        // Constants are tested first, so min and max are reported as constants although they are
        // functions too.
        if (find_constant(id)) fail(pos, "'" + id + "' is a constant; it cannot be assigned");
        if (find_function(id)) fail(pos, "'" + id + "' is a function; it cannot be assigned");
        if (id == "ans") fail(pos, "'ans' is the last result; it cannot be assigned");
    }

    // Nodes are handed around by index and looked up again at each use, so no reference has to
    // outlive a later tree_->add().
    Node &at(uint32_t n) { return (*tree_)[n]; }

    // Only comparisons and calls of int functions pass Kind::Int, and need_record() turns those
    // away as operands.
    uint32_t make(size_t pos, Node::Type type, Kind kind = Kind::Record) {
        uint32_t n = tree_->add();
        at(n).type = type;
        at(n).kind = kind;
        at(n).pos = uint32_t(pos);
        return n;
    }

    // Operands of arithmetic must be records, not the 0/1 of a comparison.
    void need_record(uint32_t idx, const char *role = "an operand") {
        const Node &n = at(idx);
        if (n.kind == Kind::Record) return;
        std::string tail = std::string("; it cannot be ") + role;
        if (n.type == Node::Type::Compare) fail(n.pos, "a comparison yields 0 or 1, not a value" + tail);
        // Kind::Int occurs only on Compare nodes and on calls, and Compare was handled above, so
        // u.f is set here.
        fail(n.pos, std::string(n.u.f->name) + "() yields an int, not a value" + tail);
    }

    uint32_t comparison() {
        size_t start = i_;
        uint32_t left = sum();
        skip();
        if (!at_end() && s_[i_] == '=' && !is_compare_start()) fail(i_, "'=' is not an operator; write '==' to compare");
        if (!is_compare_start()) return left;
        char c = s_[i_];
        bool eq = i_ + 1 < s_.size() && s_[i_ + 1] == '=';
        // '=' and '!' pass is_compare_start() only with a second '=', so one character is consumed
        // just for a plain '<' or '>'.
        i_ += eq ? 2 : 1;
        uint32_t right = sum();
        // Both operands are checked after the right side has been parsed, so a syntax error there
        // is reported first.
        need_record(left);
        need_record(right);
        uint32_t n = make(start, Node::Type::Compare, Kind::Int);
        // '<=' is stored as 'l' and '>=' as 'g'; the others keep their first character, so '==' is
        // '=' and '!=' is '!'. Evaluator::compare() decodes the same letters.
        at(n).op = c == '<' && eq ? 'l' : c == '>' && eq ? 'g' : c;
        at(n).child = left;
        at(left).next = right;
        return n;
    }

    uint32_t sum() { return chain('+', '-', &Parser::product); }
    uint32_t product() { return chain('*', '/', &Parser::unary); }

    // One level of binary operators op1 and op2 over operands of the next
    // level, grouped from the left, as one flat list.
    uint32_t chain(char op1, char op2, uint32_t (Parser::*operand)()) {
        // Skipped before start is taken, so the node's position is that of the first operand and
        // not of the blanks before it.
        skip();
        size_t start = i_;
        uint32_t first = (this->*operand)();
        skip();
        // Without an operator the operand is passed up unwrapped. An Int node therefore travels
        // through all levels untouched, and "(1 < 2)" is accepted while "(1 < 2) + 1" is not.
        if (at_end() || (s_[i_] != op1 && s_[i_] != op2)) return first;
        need_record(first);
        uint32_t n = make(start, Node::Type::Chain);
        at(n).child = first;
        uint32_t last = first;
        // "1 + 2 - 3" becomes a Chain whose child is 1, followed by 2 with op '+' and 3 with op
        // '-'. Each operator is stored on its right operand. The loop uses no nesting level, so
        // the length of a sum is not limited by kMaxNesting.
        while (!at_end() && (s_[i_] == op1 || s_[i_] == op2)) {
            char op = s_[i_++];
            uint32_t right = (this->*operand)();
            // This check has to come before op is written: a Compare node uses op for its own
            // operator, and need_record() keeps such a node out of the list.
            need_record(right);
            at(right).op = op;
            at(last).next = right;
            last = right;
            skip();
        }
        return n;
    }

    uint32_t unary() {
        skip();
        if (!at_end() && s_[i_] == '-') {
            size_t start = i_++;
            Deeper d(*this, start);
            // Calls itself, so "--2" is accepted and each minus costs a nesting level. power() is
            // reached below it, which is why a minus applies to the finished power.
            uint32_t a = unary();
            need_record(a);
            uint32_t n = make(start, Node::Type::Negate);
            at(n).child = a;
            return n;
        }
        return power();
    }

    // x ^ y is pow(x, y); it binds tighter than unary minus on its left
    // (-2^2 is -4) and groups from the right (2^3^2 is 2^9), as in mathematics.
    uint32_t power() {
        size_t start = i_;
        uint32_t base = primary();
        skip();
        if (at_end() || s_[i_] != '^') return base;
        // Right grouping means that each further '^' recurses through unary() and power(), so
        // every one has to count toward the nesting limit.
        Deeper d(*this, start);
        ++i_;
        // unary() and not primary(), which admits a negative exponent as in 2^-1 and takes the
        // rest of 2^3^2 as the exponent.
        uint32_t exponent = unary();
        need_record(base);
        need_record(exponent);
        // Looked up once. The result is an ordinary Call node, so evaluation and trace are the
        // same as for pow(x, y) written out.
        static const Function *pow = find_function("pow");
        uint32_t n = make(start, Node::Type::Call);
        at(n).u.f = pow;
        at(n).child = base;
        at(base).next = exponent;
        return n;
    }

    uint32_t primary() {
        skip();
        if (at_end()) fail(i_, "expected a number, a name, '(' or '{', found the end of the expression");
        char c = s_[i_];
        // A point starts a number only if a digit follows; otherwise it falls through to the error
        // at the end.
        if (is_digit(c) || (c == '.' && i_ + 1 < s_.size() && is_digit(s_[i_ + 1]))) return number();
        if (c == '{') return raw();
        if (c == '(') {
            size_t open = i_++;
            Deeper d(*this, open);
            uint32_t inner = comparison();
            skip();
            if (at_end() || s_[i_] != ')') {
                if (at_end()) fail(open, "this '(' is never closed");
                fail(i_, "expected ')', found " + describe());
            }
            ++i_;
            // Parentheses leave no node of their own; the grouping is kept by the shape of the
            // tree.
            return inner;
        }
        if (is_ident_start(c)) return name();
        if (c == '+') fail(i_, "unary '+' is not an operator; leave it out");
        fail(i_, "expected a number, a name, '(' or '{', found " + describe());
    }

    NumberText scan_number() {
        size_t start = i_;
        NumberText t;
        switch (scan_literal(s_, i_, t)) {
            case ScanError::None: break;
            // fail() does not return, so the cases do not run into each other.
            case ScanError::HexWithoutDigits: fail(start, "a hexadecimal number needs digits after 0x");
            case ScanError::ExponentWithoutDigits:
                fail(i_, t.hex ? "expected the digits of a binary exponent after 'p'"
                               : "expected the digits of an exponent after 'e'");
            case ScanError::TrailingCharacter: fail(i_, std::string("unexpected '") + s_[i_] + "' in a number");
        }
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
        // std::from_chars expects hexadecimal text without the 0x prefix.
        if (t.hex) s.remove_prefix(2);
        double d = 0;
        auto r = std::from_chars(s.data(), s.data() + s.size(), d,
                                 t.hex ? std::chars_format::hex : std::chars_format::general);
        // On a range error std::from_chars leaves d as it was and does not say which end was
        // passed, so the digits decide: 1e400 becomes infinity and 1e-400 becomes 0.
        if (r.ec == std::errc::result_out_of_range) d = large_magnitude(t) ? HUGE_VAL : 0.0;
        return d;
    }

    uint32_t number() {
        size_t start = i_;
        NumberText t = scan_number();
        uint32_t n = make(start, Node::Type::Number);
        long double value = 0;
        if (t.integer) {
            unsigned long long v = 0;
            if (!integer_value(t, v) || v > (unsigned long long)LONG_MAX)
                fail(start, "integer literal too large; write it with a decimal point to convert it from a double");
            at(n).u.l = long(v);
            // The smallest fitting constructor is chosen: zelo_init_i up to INT_MAX and
            // zelo_init_l up to LONG_MAX. The sign never matters here, since a minus is a separate
            // Negate node.
            at(n).ctor = v <= (unsigned long long)INT_MAX ? Node::Ctor::Int : Node::Ctor::Long;
            value = (long double)v;
        } else {
            at(n).ctor = Node::Ctor::Double;
            at(n).u.d = double_value(t);
            value = at(n).u.d;
        }
        // Replaces the constructor and the stored value just set, which is why the value is also
        // passed along as a long double.
        if (!at_end() && s_[i_] == '@') at_word_length(at(n), t.text, value, start);
        // Taken after the suffix was read, so the node's text includes "@n", unlike t.text.
        at(n).len = uint32_t(i_ - start);
        return n;
    }

    // "literal@n": the literal at word length n through zelo_init_mask,
    // truncated toward zero like zelo_init_d; an error where it does not fit.
    void at_word_length(Node &num, std::string_view digits, long double value, size_t start) {
        ++i_;
        size_t wpos = i_;
        if (at_end() || !is_digit(s_[i_])) fail(i_, "expected a word length after '@', found " + describe());
        NumberText w = scan_number();
        unsigned long long iwl = 0;
        // The order of the tests matters: integer_value() fills iwl only for a decimal integer,
        // and the range test reads it last. "@1.5", "@0x1" and "@32" all fail here.
        if (!w.integer || w.hex || !integer_value(w, iwl) || iwl > 31)
            fail(wpos, "the word length after '@' must be an integer from 0 to 31");
        // The mantissa is value * 2^(31 - iwl). 1.5@1 gives 1.5 * 2^30 = 1610612736, or
        // 0x60000000. 1@0 gives 2^31, one more than the largest mantissa, and is refused below.
        long double scaled = std::trunc(std::ldexp(value, 31 - int(iwl)));
        // Also stops the infinity that a literal like 1e400 turns into, so the cast to int32_t
        // below is always in range. No lower bound is needed, because a literal has no sign.
        if (!(scaled <= (long double)INT32_MAX)) {
            zelo_t largest{INT32_MAX, uint16_t(iwl), 0};
            fail(start, std::string(digits) + " does not fit at word length " + std::to_string(iwl) +
                            ": the largest value there is " + exact_decimal(largest));
        }
        num.ctor = Node::Ctor::Mask;
        num.u.rec.mant = int32_t(scaled);
        num.u.rec.iwl = uint16_t(iwl);
        num.u.rec.err = 0;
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
        // A wide first limit that keeps the cast and the negation within long long. Each caller
        // then applies its own narrower range.
        if (!integer_value(t, v) || v > (1ull << 40)) fail(start, std::string(what) + " is out of range");
        return neg ? -(long long)v : (long long)v;
    }

    void expect(char c, const std::string &context) {
        skip();
        if (at_end() || s_[i_] != c) fail(i_, std::string("expected '") + c + "' " + context + ", found " + describe());
        ++i_;
    }

    uint32_t raw() {
        size_t start = i_++;
        size_t mpos = i_;
        long long m = signed_integer("the mantissa");
        // Takes the mantissa either as a signed number or as a 32-bit pattern, so -1 and
        // 0xffffffff give the same record.
        if (m < INT32_MIN || m > (long long)UINT32_MAX)
            fail(mpos, "the mantissa must fit in 32 bits (-2147483648 ... 0xffffffff)");
        expect(',', "after the mantissa");
        skip();
        size_t wpos = i_;
        long long w = signed_integer("the word length");
        // The whole range of the 16-bit field is accepted, so records with a word length above 31
        // can be entered too.
        if (w < 0 || w > 65535) fail(wpos, "the word length must lie in 0 ... 65535 (valid records use 0 ... 31)");
        long long e = 0;
        skip();
        if (!at_end() && s_[i_] == ',') {
            ++i_;
            skip();
            size_t epos = i_;
            e = signed_integer("the error set");
            if (e < 0 || e > 7) fail(epos, "the error set must lie in 0 ... 7 (OVERFLOW 1, UNDERFLOW 2, DOMAIN 4)");
        }
        expect('}', "to close the record");
        uint32_t n = make(start, Node::Type::Raw);
        // Going through uint32_t keeps the low 32 bits for both negative numbers and large
        // patterns.
        at(n).u.rec.mant = int32_t(uint32_t(m)); // 0x80000000 ... 0xffffffff are bit patterns
        at(n).u.rec.iwl = uint16_t(w);
        at(n).u.rec.err = uint16_t(e);
        return n;
    }

    uint32_t name() {
        size_t start = i_;
        while (!at_end() && is_ident(s_[i_])) ++i_;
        std::string_view id = s_.substr(start, i_ - start);
        // Blanks are allowed between a function name and its '('.
        skip();
        bool call = !at_end() && s_[i_] == '(';
        const Function *f = find_function(id);
        // min and max are constants, and functions where an argument list follows.
        if (const Constant *c = find_constant(id); c && !(call && f)) {
            if (call) fail(start, "'" + std::string(id) + "' is a constant, not a function");
            uint32_t n = make(start, Node::Type::Constant);
            at(n).u.c = c;
            return n;
        }
        if (!f) {
            // Names are resolved against the session at parse time, but only the name is kept in
            // the tree. Evaluation looks it up again, so it should be given a session that still
            // has the variable.
            bool known = session_ && (id == "ans" ? session_->ans.has_value() : session_->vars.count(id) > 0);
            std::string name(id);
            if (!known && id == "ans" && session_)
                fail(start, "'ans' has no value yet: no expression has given a record");
            if (!known)
                fail(start, "unknown name '" + name + "' (zelo-calc --help lists the functions and constants; '" + name +
                                " = ...' defines a variable)");
            if (call) fail(start, "'" + name + "' is a variable, not a function");
            uint32_t n = make(start, Node::Type::Variable);
            // Position and length are enough for tree_.text() to give the name back in
            // Evaluator::variable().
            at(n).len = uint32_t(id.size());
            return n;
        }
        if (!call) fail(i_, "expected '(' after the function name '" + std::string(id) + "'");
        Deeper d(*this, start);
        ++i_;
        uint32_t n = make(start, Node::Type::Call, f->shape == Shape::IntUnary ? Kind::Int : Kind::Record);
        at(n).u.f = f;
        // Parsed as a full comparison so that "sin(1 < 2)" gets the message of need_record() and
        // not one about a missing ')'.
        uint32_t a = comparison();
        need_record(a);
        at(n).child = a;
        if (two_arguments(*f)) {
            expect(',', "between the two arguments of " + std::string(id));
            uint32_t b = comparison();
            need_record(b);
            at(a).next = b;
        } else if (f->shape == Shape::Shift) {
            expect(',', "before the shift count of " + std::string(id));
            long long k = signed_integer("the shift count");
            if (k < INT_MIN || k > INT_MAX) fail(i_, "the shift count must fit in an int");
            // In a Shift call len holds the count and not a text length. The bits of the int are
            // stored unchanged, and Evaluator::call() casts them back, so -1 survives as
            // 0xffffffff.
            at(n).len = uint32_t(int32_t(k));
        }
        skip();
        // Caught before expect() so that an extra argument gives a message about the number of
        // arguments.
        if (!at_end() && s_[i_] == ',')
            fail(i_, std::string(id) + "() takes " +
                         (f->shape == Shape::Shift || two_arguments(*f) ? "two arguments" : "one argument"));
        expect(')', "to close the arguments of " + std::string(id));
        return n;
    }
};
// Collects the steps the instrumented library reports while one function runs.
class StepRecorder {
public:
    // Installs itself as the step sink and keeps the previous one to put back in the destructor,
    // so a recorder should live only around the one library call it observes. The sink holds this,
    // so the object must stay where it was built; copying is deleted and the evaluator constructs
    // it in place with optional::emplace().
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
        // Copies the inputs out of the step, so the record does not depend on the library's array
        // after the hook returns.
        st.in.assign(s.in, s.in + s.nin);
        st.out = s.out;
        st.has_out = s.has_out;
        st.has_value = s.has_value;
        st.value = s.value;
        static_cast<StepRecorder *>(ctx)->out_.push_back(std::move(st));
    }
};

} // namespace

// Takes the library name as the trace shows it. A name without the prefix, or one the registry
// does not know, has no steps.
bool has_inner_steps(std::string_view f) {
    // the elementary functions of the registry
    if (f.substr(0, 5) != "zelo_") return false;
    const zelo_registry::Function *row = zelo_registry::find(f.substr(5));
    return row && row->elementary;
}

namespace {

// Walks the tree and computes everything twice: rec with the library and ref in long double along
// the whole expression. Each traced record result also gets a local reference, computed from the
// operand records it really received, so the error of one call can be told from the error that has
// built up. One object serves one run().
class Evaluator {
public:
    // An empty sink is treated like none, and steps are switched off without a trace.
    // pending_steps_ is therefore filled only when record_call() will empty it.
    Evaluator(const Tree &tree, const TraceSink *trace, const Session *session, bool steps)
        : tree_(tree), trace_(trace && *trace ? trace : nullptr), session_(session), steps_(steps && trace_) {}

    Value run() {
        Value v = eval(tree_.root());
        // The literals beyond the first few, each text counted once.
        std::sort(more_.begin(), more_.end(), [&](uint32_t a, uint32_t b) { return text(a) < text(b); });
        // std::unique drops only neighbours that are equal, which is why the indices are sorted by
        // text first.
        auto same = [&](uint32_t a, uint32_t b) { return text(a) == text(b); };
        v.conversions = std::move(conversions_);
        v.conversions_left_out = size_t(std::unique(more_.begin(), more_.end(), same) - more_.begin());
        return v;
    }

private:
    const Tree &tree_;
    const TraceSink *trace_;
    const Session *session_;
    bool steps_;
    // Filled by a StepRecorder during the library call and taken over by the next record_call(),
    // so no other traced call may come in between.
    std::vector<InnerStep> pending_steps_; // of the call being recorded
    // Holds at most kMaxConversionsShown entries, which keeps the search in check_conversion()
    // short however many literals there are.
    std::vector<Conversion> conversions_;
    std::vector<uint32_t> more_;           // literals not held exactly beyond those shown, by node

    std::string_view text(uint32_t n) const { return tree_.text(tree_[n]); }

    void push(const TraceCall &t) {
        if (trace_) (*trace_)(t);
    }

    // ref continues the long double value of the whole expression, and local is the exact-operand
    // reference for this call alone. extra holds arguments that are not records, such as a shift
    // count.
    Value record_call(const char *fn, zelo_t r, std::vector<zelo_t> ops, long double ref, long double local,
                      std::vector<std::string> extra = {}) {
        if (trace_) {
            TraceCall t;
            t.function = fn;
            // The texts are made before ops is moved into the trace entry below.
            for (const auto &o : ops) t.args.push_back(record_text(o));
            for (auto &e : extra) t.args.push_back(std::move(e));
            t.arg_records = std::move(ops);
            t.result = r;
            t.local_ref = local;
            t.has_local_ref = true;
            t.steps = std::move(pending_steps_);
            // A moved-from vector may hold anything, so it is cleared before the next call records
            // into it.
            pending_steps_.clear();
            push(t);
        }
        Value v;
        v.rec = r;
        v.ref = ref;
        return v;
    }

    // Notes a literal whose record does not hold the value typed, once per text.
    void check_conversion(uint32_t idx, zelo_t held) {
        const Node &n = tree_[idx];
        std::string_view typed_text = text(idx);
        for (const auto &c : conversions_)
            if (c.text == typed_text) return;
        // Compares with the last entry only, which cheaply skips runs of the same literal. run()
        // removes the other duplicates.
        if (!more_.empty() && text(more_.back()) == typed_text) return;
        bool exact = false;
        if (n.ctor == Node::Ctor::Int || n.ctor == Node::Ctor::Long) {
            exact = held.err == 0 && record_value(held) == (long double)n.u.l;
        } else if (held.err == 0) {
            // The value typed, from its digits: exact, not through a double.
            NumberText t;
            // Scans the literal again from the source. The scan stops before an '@', so 0.1@3 is
            // judged by the digits 0.1. It cannot fail, because the parser accepted the same text.
            size_t i = n.pos;
            scan_literal(tree_.source(), i, t);
            Canonical typed = t.hex ? canonical_hex(t.int_digits, t.frac_digits, t.exp)
                                    : canonical_decimal(t.int_digits, t.frac_digits, t.exp);
            exact = same_canonical(typed, canonical_record(held, t.hex));
        }
        if (exact) return;
        if (conversions_.size() < kMaxConversionsShown)
            conversions_.push_back({std::string(typed_text), held});
        else
            more_.push_back(idx);
    }

    Value eval(uint32_t idx) {
        // Tested at every node, so a long evaluation can be stopped between library calls.
        // Interrupted passes through to the caller.
        if (evaluation_interrupted) throw Interrupted{};
        const Node &n = tree_[idx];
        switch (n.type) {
            case Node::Type::Number: return number(idx);
            case Node::Type::Raw: return raw(n);
            case Node::Type::Constant: return constant(n);
            case Node::Type::Variable: return variable(n);
            case Node::Type::Negate: {
                Value a = eval(n.child);
                return record_call("zelo_neg", zelo_neg(a.rec), {a.rec}, -a.ref, -record_value(a.rec));
            }
            case Node::Type::Chain: return chain(n);
            case Node::Type::Compare: return compare(n);
            case Node::Type::Call: return call(n);
        }
        return {};
    }

    Value number(uint32_t idx) {
        const Node &n = tree_[idx];
        Value v;
        TraceCall t;
        switch (n.ctor) {
            case Node::Ctor::Double:
                zelo_init_d(&v.rec, n.u.d);
                t.function = "zelo_init_d";
                t.local_ref = n.u.d;
                t.has_local_ref = true;
                break;
            case Node::Ctor::Int:
                zelo_init_i(&v.rec, int(n.u.l));
                t.function = "zelo_init_i";
                t.local_ref = (long double)n.u.l;
                t.has_local_ref = true;
                break;
            case Node::Ctor::Long:
                zelo_init_l(&v.rec, n.u.l);
                t.function = "zelo_init_l";
                t.local_ref = (long double)n.u.l;
                t.has_local_ref = true;
                break;
            case Node::Ctor::Mask: zelo_init_mask(&v.rec, n.u.rec.mant, n.u.rec.iwl); break;
        }
        if (trace_) {
            if (n.ctor == Node::Ctor::Mask) {
                char b[32];
                // The mantissa is shown as its bit pattern, since zelo_init_mask receives it as
                // such.
                std::snprintf(b, sizeof b, "0x%08x", uint32_t(n.u.rec.mant));
                t.function = "zelo_init_mask";
                t.args = {b, std::to_string(n.u.rec.iwl)};
            } else {
                t.args.emplace_back(text(idx));
            }
            t.result = v.rec;
            push(t);
        }
        check_conversion(idx, v.rec);
        // The long double side starts from the value the library stored.
        v.ref = record_value(v.rec);
        return v;
    }

    Value raw(const Node &n) {
        Value v;
        zelo_init_mask(&v.rec, n.u.rec.mant, n.u.rec.iwl);
        if (trace_) {
            TraceCall t;
            t.function = "zelo_init_mask";
            char b[32];
            std::snprintf(b, sizeof b, "0x%08x", uint32_t(n.u.rec.mant));
            t.args = {b, std::to_string(n.u.rec.iwl)};
            t.result = v.rec;
            push(t);
        }
        static const struct {
            uint16_t bit;
            const char *name;
        } bits[] = {{ZELO_ERR_OVERFLOW, "ZELO_ERR_OVERFLOW"},
                    {ZELO_ERR_UNDERFLOW, "ZELO_ERR_UNDERFLOW"},
                    {ZELO_ERR_DOMAIN, "ZELO_ERR_DOMAIN"}};
        for (const auto &b : bits) {
            // zelo_init_mask gets only the mantissa and the word length, so the error bits are
            // added one at a time, each as its own trace entry.
            if (!(n.u.rec.err & b.bit)) continue;
            zelo_erraddset(&v.rec, b.bit);
            if (trace_) {
                TraceCall t;
                t.function = "zelo_erraddset";
                t.args = {"&z", b.name};
                t.result = v.rec;
                push(t);
            }
        }
        v.ref = record_value(v.rec);
        return v;
    }

    Value constant(const Node &n) {
        Value v;
        v.rec = *n.u.c->value;
        v.ref = record_value(v.rec);
        if (trace_) {
            TraceCall t;
            t.function = n.u.c->library;
            t.result = v.rec;
            push(t);
        }
        return v;
    }

    Value variable(const Node &n) {
        Value v;
        std::string_view name = tree_.text(n);
        if (session_) {
            if (name == "ans") {
                // ans is kept apart from the named variables. If the session lacks the name, the
                // default record stands.
                if (session_->ans) v.rec = *session_->ans;
            } else if (auto it = session_->vars.find(name); it != session_->vars.end()) {
                v.rec = it->second;
            }
        }
        v.ref = record_value(v.rec);
        return v;
    }

    Value binary(char op, const Value &a, const Value &b) {
        // x and y come from the records and serve the local reference, while a.ref and b.ref carry
        // on the long double side without the library's errors.
        long double x = record_value(a.rec), y = record_value(b.rec);
        switch (op) {
            case '+': return record_call("zelo_add", zelo_add(a.rec, b.rec), {a.rec, b.rec}, a.ref + b.ref, x + y);
            case '-': return record_call("zelo_sub", zelo_sub(a.rec, b.rec), {a.rec, b.rec}, a.ref - b.ref, x - y);
            case '*': return record_call("zelo_mul", zelo_mul(a.rec, b.rec), {a.rec, b.rec}, a.ref * b.ref, x * y);
            default: return record_call("zelo_div", zelo_div(a.rec, b.rec), {a.rec, b.rec}, a.ref / b.ref, x / y);
        }
    }

    // Left to right without recursion: a chain may be as long as the input.
    Value chain(const Node &n) {
        // The operator sits on the right operand: for 10 - 3 - 2 the running value goes 10, 7, 5.
        Value acc = eval(n.child);
        for (uint32_t k = tree_[n.child].next; k != Node::kNone; k = tree_[k].next)
            acc = binary(tree_[k].op, acc, eval(k));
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
            push(t);
        }
        Value v;
        v.kind = Kind::Int;
        v.ival = r;
        // Holds 0 or 1 of the same comparison made in long double, which can differ from the
        // library's answer when the two sides are close.
        v.ref = ref;
        return v;
    }

    Value compare(const Node &n) {
        // Evaluated in separate statements so that the trace lists the left operand's calls first.
        Value a = eval(n.child);
        Value b = eval(tree_[n.child].next);
        switch (n.op) {
            case '=': return int_value("zelo_eq", {a.rec, b.rec}, zelo_eq(a.rec, b.rec), a.ref == b.ref);
            case '!': return int_value("zelo_neq", {a.rec, b.rec}, zelo_neq(a.rec, b.rec), a.ref != b.ref);
            case '<': return int_value("zelo_lss", {a.rec, b.rec}, zelo_lss(a.rec, b.rec), a.ref < b.ref);
            case 'l': return int_value("zelo_leq", {a.rec, b.rec}, zelo_leq(a.rec, b.rec), a.ref <= b.ref);
            case '>': return int_value("zelo_gtr", {a.rec, b.rec}, zelo_gtr(a.rec, b.rec), a.ref > b.ref);
            default: return int_value("zelo_geq", {a.rec, b.rec}, zelo_geq(a.rec, b.rec), a.ref >= b.ref);
        }
    }

    // One traced library call inside a composition; the steps inside it where
    // it is elementary and --steps is on.
    zelo_t lib(const char *fn, zelo_t (*f)(zelo_t), zelo_t a, long double local) {
        std::optional<StepRecorder> steps;
        if (steps_ && has_inner_steps(fn)) steps.emplace(pending_steps_);
        zelo_t r = f(a);
        // Takes the recorder out before record_call() hands the entry to the trace sink. The 0
        // passed as the reference is dropped, because composed() sets its own and only the record
        // is used.
        steps.reset();
        return record_call(fn, r, {a}, 0, local).rec;
    }
    zelo_t lib(const char *fn, zelo_t (*f)(zelo_t, zelo_t), zelo_t a, zelo_t b, long double local) {
        std::optional<StepRecorder> steps;
        if (steps_ && has_inner_steps(fn)) steps.emplace(pending_steps_);
        zelo_t r = f(a, b);
        steps.reset();
        return record_call(fn, r, {a, b}, 0, local).rec;
    }
    bool test(const char *fn, int (*f)(zelo_t, zelo_t), zelo_t a, zelo_t b) {
        // The comparison appears in the trace like any other; its long double side is not used,
        // hence the 0.
        return int_value(fn, {a, b}, f(a, b), 0).ival != 0;
    }
    bool test(const char *fn, int (*f)(zelo_t), zelo_t a) { return int_value(fn, {a}, f(a), 0).ival != 0; }
    zelo_t integer(int k) {
        zelo_t z{};
        zelo_init_i(&z, k);
        if (trace_) {
            TraceCall t;
            t.function = "zelo_init_i";
            t.args = {std::to_string(k)};
            t.result = z;
            t.local_ref = k;
            t.has_local_ref = true;
            push(t);
        }
        return z;
    }
    zelo_t mask(int32_t mant, uint16_t iwl) {
        zelo_t z{};
        zelo_init_mask(&z, mant, iwl);
        if (trace_) {
            char b[32];
            std::snprintf(b, sizeof b, "0x%08x", uint32_t(mant));
            TraceCall t;
            t.function = "zelo_init_mask";
            t.args = {b, std::to_string(iwl)};
            t.result = z;
            push(t);
        }
        return z;
    }
    zelo_t named(const char *fn, zelo_t z) {
        if (trace_) {
            TraceCall t;
            t.function = fn;
            t.result = z;
            push(t);
        }
        return z;
    }
    // The error set of from added to z's (zelo_errmergeset), or one bit (zelo_erraddset).
    zelo_t merged(zelo_t z, zelo_t from) {
        zelo_errmergeset(&z, from);
        if (trace_) {
            TraceCall t;
            t.function = "zelo_errmergeset";
            t.args = {"&z", record_text(from)};
            t.result = z;
            push(t);
        }
        return z;
    }
    zelo_t with_bit(zelo_t z, uint16_t bit, const char *name) {
        zelo_erraddset(&z, bit);
        if (trace_) {
            TraceCall t;
            t.function = "zelo_erraddset";
            t.args = {"&z", name};
            t.result = z;
            push(t);
        }
        return z;
    }

    // |x| as a comparable record: zelo_abs keeps mantissa -2^31, whose true
    // magnitude 2^iwl is {2^30, iwl + 1} below word length 31 and saturates
    // (OVERFLOW) at 31.
    zelo_t magnitude(zelo_t x) {
        zelo_t a = lib("zelo_abs", zelo_abs, x, std::fabs(record_value(x)));
        if (!test("zelo_sign", zelo_sign, a)) return a;
        // With mantissa -2^31 and word length 3 the value is -8, and {2^30, 4} is +8. mask()
        // starts with no error bits, so those of a are merged back in; the same holds wherever a
        // record is rebuilt.
        if (a.iwl < 31) return merged(mask(0x40000000, uint16_t(a.iwl + 1)), a);
        return merged(with_bit(named("zelo_max", zelo_max), ZELO_ERR_OVERFLOW, "ZELO_ERR_OVERFLOW"), a);
    }

    // r * 2^k exactly, k added to the word length: zelo_max with OVERFLOW
    // beyond word length 31, the mantissa shifted right below 0.
    zelo_t scaled(zelo_t r, long k) {
        // Worked out in long, since the sum may fall below 0 or exceed what the record's field
        // holds. Callers pass a non-negative r and apply a sign afterwards, as the saturated
        // result is positive.
        long w = long(r.iwl) + k;
        if (w > 31) return merged(with_bit(named("zelo_max", zelo_max), ZELO_ERR_OVERFLOW, "ZELO_ERR_OVERFLOW"), r);
        if (w >= 0) return merged(mask(r.mant, uint16_t(w)), r);
        zelo_t z = merged(mask(r.mant, 0), r);
        // Word length 1 with k = -3 gives w = -2: the mantissa is read at word length 0 and
        // shifted right by 2. The limit of 31 is needed because the library takes shift counts
        // modulo 32, so a count of 32 would not shift at all.
        int n = int(std::min(-w, 31L));
        return record_call("zelo_shr", zelo_shr(z, n), {z}, 0, std::ldexp(record_value(z), -n), {std::to_string(n)}).rec;
    }

    // |x| = u * 2^e exactly, u in [1, 2) at word length 1 with x's error set
    // (x not 0). The magnitude in units of the last place is the mantissa's
    // as unsigned (2^31 for mantissa -2^31, which zelo_abs keeps).
    struct Unit {
        zelo_t u;
        long e;
    };
    Unit unit(zelo_t x) {
        zelo_t a = lib("zelo_abs", zelo_abs, x, std::fabs(record_value(x)));
        uint32_t mant = uint32_t(a.mant);
        // __builtin_clz is undefined for 0, so x must not be zero; callers test for that first.
        // For 6 at word length 3 the mantissa is 0x60000000 with 31 bits, so u is 1.5 and e is 3 -
        // 32 + 31 = 2.
        int bits = 32 - __builtin_clz(mant);
        uint32_t top = bits == 32 ? mant >> 1 : mant << (31 - bits); // exact: only 2^31 has 32 bits
        return {merged(mask(int32_t(top), 1), a), long(a.iwl) - 32 + bits};
    }

    // s / l for |s| <= |l|, l not 0, as the quotient of their units scaled by
    // the difference of their exponents: every bit of both takes part,
    // whatever their word lengths.
    zelo_t ratio(zelo_t s, zelo_t l) {
        // Zero has no unit, so it returns at once, with the error set of l added.
        if (test("zelo_eq", zelo_eq, s, named("zelo_0", zelo_0))) return merged(s, l);
        Unit us = unit(s), ul = unit(l);
        zelo_t q = lib("zelo_div", zelo_div, us.u, ul.u, record_value(us.u) / record_value(ul.u));
        // For s = 1 and l = -4 the units are 1 and 1 with exponents 0 and 2, so q is 1 scaled by
        // 2^-2 = 0.25. The signs differ, which makes it -0.25 below.
        q = scaled(q, us.e - ul.e);
        if (test("zelo_sign", zelo_sign, s) != test("zelo_sign", zelo_sign, l))
            q = lib("zelo_neg", zelo_neg, q, -record_value(q));
        return q;
    }

    // The functions composed of library calls; x and y are the arguments
    // (x alone for one). Every call shows in the trace.
    Value composed(const Function &f, const Value &x, const Value &y) {
        long double xv = record_value(x.rec);
        Value v;
        switch (f.composition) {
            case Composition::Min:
            case Composition::Max: {
                // The smaller (larger) value, x on a tie; both error sets.
                bool other = f.composition == Composition::Min ? test("zelo_lss", zelo_lss, y.rec, x.rec)
                                                               : test("zelo_gtr", zelo_gtr, y.rec, x.rec);
                // The operand not chosen passes on its error set, so an earlier error is not lost
                // by the selection.
                v.rec = merged(other ? y.rec : x.rec, other ? x.rec : y.rec);
                v.ref = f.composition == Composition::Min ? std::fmin(x.ref, y.ref) : std::fmax(x.ref, y.ref);
                return v;
            }
            case Composition::Atan2: {
                // atan2(y, x), the arguments here x = y of the call and y = x:
                // the quotient of the smaller magnitude by the larger, so that it
                // cannot overflow (ratio()), then the quadrant.
                zelo_t num = x.rec, den = y.rec;
                // Used only to compare sizes; ratio() below gets the signed originals.
                zelo_t an = magnitude(num), ad = magnitude(den);
                zelo_t zero = named("zelo_0", zelo_0);
                v.ref = std::atan2(x.ref, y.ref);
                if (test("zelo_eq", zelo_eq, an, zero) && test("zelo_eq", zelo_eq, ad, zero)) {
                    // No angle: 0 with DOMAIN.
                    v.rec = with_bit(merged(den, num), ZELO_ERR_DOMAIN, "ZELO_ERR_DOMAIN");
                    v.ref = NAN;
                    return v;
                }
                // With |num| <= |den| the angle is atan(num / den), moved by pi when den is
                // negative. For num = 1 and den = -1 the quotient is -1, the arctangent -pi/4, and
                // adding pi gives 3*pi/4.
                if (test("zelo_leq", zelo_leq, an, ad)) {
                    zelo_t q = ratio(num, den);
                    zelo_t t = lib("zelo_atan", zelo_atan, q, std::atan(record_value(q)));
                    if (test("zelo_lss", zelo_lss, den, zero)) {
                        zelo_t pi = named("zelo_pi", zelo_pi);
                        long double tv = record_value(t), pv = record_value(pi);
                        t = test("zelo_geq", zelo_geq, num, zero) ? lib("zelo_add", zelo_add, t, pi, tv + pv)
                                                                 : lib("zelo_sub", zelo_sub, t, pi, tv - pv);
                    }
                    v.rec = t;
                    return v;
                }
                // Here |num| is the larger, so num is not zero and the angle is pi/2 - atan(den /
                // num), with -pi/2 for a negative num. With den = 0 the quotient is 0 and the
                // result is pi/2 itself.
                zelo_t q = ratio(den, num);
                zelo_t t = lib("zelo_atan", zelo_atan, q, std::atan(record_value(q)));
                // pi/2, truncated at word length 1
                zelo_t half_pi = mask(0x6487ed51, 1);
                if (test("zelo_lss", zelo_lss, num, zero)) half_pi = lib("zelo_neg", zelo_neg, half_pi, -record_value(half_pi));
                v.rec = lib("zelo_sub", zelo_sub, half_pi, t, record_value(half_pi) - record_value(t));
                return v;
            }
            case Composition::Hypot: {
                // m * sqrt(1 + (n/m)^2) with m the larger magnitude and n the
                // smaller, both as units (unit()) so that no square overflows
                // or vanishes and every product is of values near 1; one
                // Newton step t = (t + s/t) / 2 on the square root's 16 bits.
                zelo_t m = magnitude(x.rec), n = magnitude(y.rec);
                v.ref = std::hypot(x.ref, y.ref);
                // Afterwards m >= n, so n/m is at most 1 and a zero m means that both are zero.
                if (test("zelo_lss", zelo_lss, m, n)) std::swap(m, n);
                if (test("zelo_eq", zelo_eq, m, named("zelo_0", zelo_0))) {
                    v.rec = merged(m, n);
                    return v;
                }
                Unit um = unit(m);
                // Stands as the quotient when n is zero, which unit() could not take.
                zelo_t q = merged(n, m);
                if (!test("zelo_eq", zelo_eq, n, named("zelo_0", zelo_0))) {
                    Unit un = unit(n);
                    q = lib("zelo_div", zelo_div, un.u, um.u, record_value(un.u) / record_value(um.u));
                    // For 3 and 4, m is 1 * 2^2 and n is 1.5 * 2^1, so q is 1.5 * 2^-1 = 0.75. The
                    // sum is 1.5625, its root 1.25, and scaling by 2^2 at the end gives 5.
                    q = scaled(q, un.e - um.e);
                }
                long double qv = record_value(q);
                zelo_t q2 = lib("zelo_mul", zelo_mul, q, q, qv * qv);
                zelo_t sum = lib("zelo_add", zelo_add, named("zelo_1", zelo_1), q2, 1 + record_value(q2));
                long double sv = record_value(sum);
                zelo_t t = lib("zelo_sqrt", zelo_sqrt, sum, std::sqrt(sv));
                zelo_t st = lib("zelo_div", zelo_div, sum, t, sv / record_value(t));
                zelo_t tt = lib("zelo_add", zelo_add, t, st, record_value(t) + record_value(st));
                t = lib("zelo_div", zelo_div, tt, integer(2), record_value(tt) / 2);
                zelo_t r = lib("zelo_mul", zelo_mul, um.u, t, record_value(um.u) * record_value(t));
                // The exponent comes back only in this last step, so a result too large saturates
                // in scaled() and not midway.
                v.rec = scaled(r, um.e);
                return v;
            }
            case Composition::Exp2: {
                // 2^x = 2^f * 2^k with k = floor(x) and f = x - k in [0, 1):
                // pow(2, f), then scaled by 2^k exactly.
                v.ref = std::exp2(x.ref);
                // The floor keeps the fraction non-negative for negative x as well: -1.5 splits
                // into k = -2 and f = 0.5, and the result is 2^0.5 * 2^-2.
                zelo_t k = lib("zelo_floor", zelo_floor, x.rec, std::floor(xv));
                zelo_t fr = lib("zelo_sub", zelo_sub, x.rec, k, xv - record_value(k));
                zelo_t r = lib("zelo_pow", zelo_pow, integer(2), fr, std::pow(2.0L, record_value(fr)));
                v.rec = scaled(r, zelo_tol(k));
                return v;
            }
            case Composition::Cbrt: {
                // The real cube root, 0 for 0: |x| = m * 8^k exactly with m in
                // [1, 8), pow(m, 1/3) in [1, 2), one Newton step
                // r = (2r + m/r^2) / 3, scaled by 2^k, the sign of x.
                v.ref = std::cbrt(x.ref);
                if (test("zelo_eq", zelo_eq, x.rec, named("zelo_0", zelo_0))) {
                    // Returned as it is, so the argument's error set stays.
                    v.rec = x.rec;
                    return v;
                }
                Unit a = unit(x.rec);
                // Integer division truncates toward zero, so a negative exponent is lowered by 2
                // first: -1 gives -3 / 3 = -1 and -4 gives -6 / 3 = -2.
                long k = (a.e >= 0 ? a.e : a.e - 2) / 3; // floor(e / 3)
                // e - 3k is 0, 1 or 2, so the word length is 1 to 3 and the same mantissa holds m
                // exactly. For x = 0.5, e and k are -1 and the word length is 3, so m is 4; its
                // root 1.587 times 2^-1 is 0.794.
                zelo_t m = mask(a.u.mant, uint16_t(1 + a.e - 3 * k));
                m = merged(m, a.u);
                zelo_t third = lib("zelo_div", zelo_div, named("zelo_1", zelo_1), integer(3), 1.0L / 3);
                long double mv = record_value(m);
                // The local reference uses the stored value of third and not an ideal 1/3, so it
                // judges zelo_pow alone. What the inexact exponent costs is made up by the Newton
                // step below.
                zelo_t r = lib("zelo_pow", zelo_pow, m, third, std::pow(mv, record_value(third)));
                long double rv = record_value(r);
                zelo_t r2 = lib("zelo_mul", zelo_mul, r, r, rv * rv);
                zelo_t q = lib("zelo_div", zelo_div, m, r2, mv / record_value(r2));
                zelo_t rr = lib("zelo_add", zelo_add, r, r, 2 * rv);
                zelo_t s3 = lib("zelo_add", zelo_add, rr, q, record_value(rr) + record_value(q));
                r = lib("zelo_div", zelo_div, s3, integer(3), record_value(s3) / 3);
                r = scaled(r, k);
                // unit() works on |x|, so the sign is put back last, after scaling.
                if (test("zelo_sign", zelo_sign, x.rec)) r = lib("zelo_neg", zelo_neg, r, -record_value(r));
                v.rec = r;
                return v;
            }
            case Composition::None: break;
        }
        return v;
    }

    Value call(const Node &n) {
        const Function *f = n.u.f;
        if (f->shape == Shape::Composed) {
            Value a = eval(n.child);
            // A one-argument composition does not read y; a fills the place.
            if (f->arity == 1) return composed(*f, a, a);
            // a was evaluated in its own statement above, since the order of evaluating function
            // arguments is not fixed and the trace should follow the text.
            return composed(*f, a, eval(tree_[n.child].next));
        }
        Value a = eval(n.child);
        long double x = record_value(a.rec);
        // Decided after the operand was evaluated and applied below around the library call alone,
        // so steps of nested calls are not mixed in.
        bool inner = steps_ && has_inner_steps(f->library);
        switch (f->shape) {
            case Shape::Unary: {
                std::optional<StepRecorder> steps;
                if (inner) steps.emplace(pending_steps_);
                zelo_t r = call_unary(*f->row, a.rec);
                steps.reset();
                // The row's reference function is used twice: on a.ref for the whole expression
                // and on x, the operand record's value, for this call alone.
                return record_call(f->library, r, {a.rec}, ref_unary(*f->row, a.ref), ref_unary(*f->row, x),
                                   f->row->r_rp ? std::vector<std::string>{"&ipart"} : std::vector<std::string>{});
            }
            case Shape::Binary: {
                Value b = eval(tree_[n.child].next);
                std::optional<StepRecorder> steps;
                if (inner) steps.emplace(pending_steps_);
                zelo_t r = f->row->r_rr(a.rec, b.rec);
                steps.reset();
                return record_call(f->library, r, {a.rec, b.rec}, f->row->ref2(a.ref, b.ref),
                                   f->row->ref2(x, record_value(b.rec)));
            }
            case Shape::Shift: {
                // The count was stored in len by Parser::name() as the bits of an int. A count of
                // -1 comes back as -1, and k is then 31 for the references.
                int count = int(int32_t(n.len));
                int k = count & 31; // the library uses the count modulo 32
                zelo_t r = f->row->r_ri(a.rec, count);
                return record_call(f->library, r, {a.rec}, f->row->ref_n(a.ref, k), f->row->ref_n(x, k),
                                   {std::to_string(count)});
            }
            case Shape::IntUnary:
                return int_value(f->library, {a.rec}, f->row->i_r(a.rec), f->row->ref(a.ref));
            case Shape::Composed: break; // above
        }
        return {};
    }
};

} // namespace

// Turns the parser's exception into a Parsed that carries only the error. Other exceptions, such
// as running out of memory, pass through.
Parsed parse(std::string_view text, const Session *session) {
    try {
        return Parser(text, session).top();
    } catch (const Failure &f) {
        Parsed p;
        p.error = f.e;
        return p;
    }
}

// The sink is called as each library call finishes, before evaluation goes on, so entries arrive
// in order of execution.
Value evaluate_traced(const Tree &t, const TraceSink &trace, const Session *session, bool steps) {
    return Evaluator(t, &trace, session, steps).run();
}

// Entries are appended to *trace without clearing it. A null trace turns off both tracing and
// steps.
Value evaluate(const Tree &t, std::vector<TraceCall> *trace, const Session *session, bool steps) {
    if (!trace) return Evaluator(t, nullptr, session, steps).run();
    return evaluate_traced(t, [trace](const TraceCall &c) { trace->push_back(c); }, session, steps);
}

void remember(Session &s, const Parsed &p, const Value &v) {
    // A comparison or int result leaves ans as it was, so ans is always a record.
    if (v.kind != Kind::Record) return;
    // Storing is separate from evaluating and comes after it, so in "x = x + 1" the right side
    // sees the old x.
    if (!p.assign.empty()) s.vars[p.assign] = v.rec;
    s.ans = v.rec;
}

const std::vector<FunctionInfo> &function_table() {
    static const std::vector<FunctionInfo> table = [] {
        std::vector<FunctionInfo> t;
        using RS = zelo_registry::Shape;
        for (const auto &f : functions()) {
            // Has to come before f.row is used, which is null for a composition.
            if (f.shape == Shape::Composed) {
                t.push_back({f.name, f.args, f.library, "", true});
                continue;
            }
            RS shape = f.row->shape;
            const char *note = shape == RS::R_RP  ? " (integer part toward zero)"
                               : shape == RS::P_P  ? " (normalize a copy)"
                               : shape == RS::R_RI ? " (n an integer literal)"
                               : shape == RS::I_R  ? " (an int, top level only)"
                                                   : "";
            t.push_back({f.name, f.args, f.library, note, false});
        }
        return t;
    }();
    return table;
}

std::vector<std::string_view> constant_names() {
    std::vector<std::string_view> v;
    for (const auto &c : kConstants) v.push_back(c.name);
    return v;
}

std::string err_names(unsigned err) { return zelo::error_names(err); }

std::string record_text(zelo_t z) {
    char b[48];
    // The same braces form that Parser::raw() reads, so 1.5 at word length 1 prints as
    // {0x60000000, 1, 0} and can be typed back in.
    std::snprintf(b, sizeof b, "{0x%08x, %u, %u}", uint32_t(z.mant), unsigned(z.iwl), unsigned(z.err));
    return b;
}

std::string record_bits(zelo_t z) {
    std::string s;
    uint32_t m = uint32_t(z.mant);
    // The sign bit and iwl integer bits stand left of the point, so word length 3 puts four digits
    // there. At 31 the point follows the last bit, which the loop never reaches, so it is added
    // afterwards. Above 31 a factor stands in for it: word length 33 appends " * 2^2".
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
