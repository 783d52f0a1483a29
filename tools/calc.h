// zelo-calc's expression language: a parser that builds a small tree, and an
// evaluator that runs every operator as exactly one library call, records each
// call for the trace, and computes the same tree in long double alongside.
#ifndef ZELO_TOOLS_CALC_H
#define ZELO_TOOLS_CALC_H

#include <zelo.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace zelo_calc {

// Parentheses, function calls and unary minus nest at most this deep; deeper
// input is an error, so neither the parser nor the evaluator can exhaust the
// stack. Chains of + - and * / are flat lists, as long as the input.
inline constexpr int kMaxNesting = 256;

// What a node yields: a record, or a plain int (comparisons, sign, toi).
enum class Kind { Record, Int };

struct Node;
using NodePtr = std::unique_ptr<Node>;

struct Function;  // a named function (calc.cpp)
struct Constant;  // pi, min, max (calc.cpp)

// A number literal and the constructor that builds it.
struct Number {
    enum class Ctor { Double, Int, Long, Mask };
    std::string text;        // as typed, "1.5@8" included
    std::string digits;      // the literal without its "@n"
    Ctor ctor = Ctor::Double;
    double d = 0;            // Double
    long l = 0;              // Int, Long
    int32_t mant = 0;        // Mask: the literal at word length iwl, truncated toward zero
    uint16_t iwl = 0;
    // The value typed, exactly: int_digits.frac_digits * base^exp, base 10
    // or, for hexadecimal literals, 2 (the exponent clamped far out of range).
    bool hex = false;
    std::string int_digits, frac_digits;
    long long exp = 0;
};
// {mant, iwl[, err]} through zelo_init_mask (+ zelo_erraddset).
struct Raw {
    std::string text;
    int32_t mant = 0;
    uint16_t iwl = 0, err = 0;
};
struct ConstantRef {
    const Constant *c;
};
// A variable, or ans.
struct Variable {
    std::string name;
};
// Unary minus: zelo_neg.
struct Negate {
    NodePtr operand;
};
// first op1 x1 op2 x2 ...: one level of + - or of * /, grouped from the left.
struct Chain {
    NodePtr first;
    std::vector<std::pair<char, NodePtr>> rest;
};
// == != < <= > >=
struct Compare {
    std::string op;
    NodePtr left, right;
};
struct Call {
    const Function *f;
    std::vector<NodePtr> args;
    int count = 0; // shift count of shl / shr
};

struct Node {
    std::variant<Number, Raw, ConstantRef, Variable, Negate, Chain, Compare, Call> v;
    Kind kind = Kind::Record;
    size_t pos = 0; // 0-based offset of the node's first character
    size_t end = 0; // one past its last character
};

struct ParseError {
    size_t pos = 0; // 0-based offset the caret points at
    std::string message;
};

// Variables and the last result, kept from one expression to the next.
struct Session {
    std::map<std::string, zelo_t, std::less<>> vars;
    std::optional<zelo_t> ans;
};

struct Parsed {
    NodePtr root;       // null on error
    std::string assign; // "x" for "x = ..."; empty for a plain expression
    ParseError error;   // set when root is null
};

// Names other than functions and constants are looked up in session; without
// one, no variable and no ans is known.
Parsed parse(std::string_view text, const Session *session = nullptr);

// One step inside an elementary function (--steps): a record kernel with its
// operands and result, or a named decision with an optional number.
struct InnerStep {
    std::string op;
    std::vector<zelo_t> in;   // empty for a decision
    zelo_t out{};
    bool has_out = false;     // a kernel's result, or a decision's record
    bool has_value = false;
    long value = 0;
};

// One library call as the trace shows it.
struct TraceCall {
    std::string function;            // "zelo_sin"
    std::vector<std::string> args;   // operands as written: records, literals, ints
    std::vector<zelo_t> arg_records; // the record operands, in order
    bool int_result = false;
    zelo_t result{};                 // record result
    int iresult = 0;                 // int result
    long double local_ref = 0;       // long double of this call on its record operands
    bool has_local_ref = false;
    std::vector<InnerStep> steps;    // with --steps, for the elementary functions
};

// A literal whose record does not hold the value typed.
struct Conversion {
    std::string text; // as typed
    zelo_t held{};
};

struct Value {
    Kind kind = Kind::Record;
    zelo_t rec{};
    int ival = 0;
    long double ref = 0;                 // the same tree in long double, from the inputs' record values
    std::vector<Conversion> conversions; // the first few literals that did not survive, each once
    size_t conversions_left_out = 0;     // how many more did not
};

// How many literals that did not survive a Value lists by name.
inline constexpr size_t kMaxConversionsShown = 8;

// Evaluates a parsed tree; appends every library call to trace when it is not
// null, with the steps inside each elementary function when steps is set.
// Variables are read from session.
Value evaluate(const Node &n, std::vector<TraceCall> *trace = nullptr, const Session *session = nullptr,
               bool steps = false);

// The functions whose inner steps --steps shows.
bool has_inner_steps(std::string_view library_name);

// Stores the result of a parsed line: the variable it assigns and ans.
void remember(Session &s, const Parsed &p, const Value &v);

// The functions by name, for --help: name, argument list, what it calls and
// a note on how it reads ("" or "(an int, top level only)").
struct FunctionInfo {
    const char *name;
    const char *args;
    const char *calls;
    const char *note;
};
const std::vector<FunctionInfo> &function_table();

// "OVERFLOW|DOMAIN", or "none".
std::string err_names(unsigned err);
// "{0x35daa900, 1, 0}"
std::string record_text(zelo_t z);
// The 32 mantissa bits with the binary point after iwl + 1 of them (sign bit,
// then iwl integer bits): {0x60000000, 2} is "011.00000000000000000000000000000".
// Above word length 31 the point lies beyond the last bit: "...0 * 2^k".
std::string record_bits(zelo_t z);

} // namespace zelo_calc

#endif
