// zelo-calc's expression language: a parser that builds a small tree, and an
// evaluator that runs every operator as exactly one library call, records each
// call for the trace, and computes the same tree in long double alongside.
#ifndef ZELO_TOOLS_CALC_H
#define ZELO_TOOLS_CALC_H

#include <zelo.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zelo_calc {

// What a node yields: a record, or a plain int (comparisons, sign, toi).
enum class Kind { Record, Int };

struct Node;
using NodePtr = std::unique_ptr<Node>;

struct Node {
    enum class Op {
        Literal,  // number through zelo_init_d / zelo_init_i / zelo_init_l
        Raw,      // {mant, iwl[, err]} through zelo_init_mask (+ zelo_erraddset)
        Constant, // pi, min, max
        Neg,      // unary minus: zelo_neg
        Binary,   // + - * / : zelo_add, zelo_sub, zelo_mul, zelo_div
        Compare,  // == != < <= > >=
        Call,     // a named function
    };
    Op op;
    Kind kind = Kind::Record;
    size_t pos = 0;          // 0-based offset of the node's first character
    size_t end = 0;          // one past its last character
    std::string text;        // literal text, constant or function name, operator
    int ctor = 0;            // Literal: 'd', 'i' or 'l'
    double dval = 0;         // Literal 'd'
    long lval = 0;           // Literal 'i' / 'l'
    int32_t mant = 0;        // Raw
    uint16_t iwl = 0, err = 0;
    int count = 0;           // shift count of shl / shr
    std::vector<NodePtr> args;
};

struct ParseError {
    size_t pos = 0; // 0-based offset the caret points at
    std::string message;
};

struct Parsed {
    NodePtr root;      // null on error
    ParseError error;  // set when root is null
};

Parsed parse(std::string_view text);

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
};

struct Value {
    Kind kind = Kind::Record;
    zelo_t rec{};
    int ival = 0;
    long double ref = 0; // the same tree in long double, from the inputs' record values
};

// Evaluates a parsed tree; appends every library call to trace when it is not null.
Value evaluate(const Node &n, std::vector<TraceCall> *trace = nullptr);

// The functions by name, for --help: name, argument list and what it calls.
struct FunctionInfo {
    const char *name;
    const char *args;
    const char *calls;
};
const std::vector<FunctionInfo> &function_table();

// "OVERFLOW|DOMAIN", or "none".
std::string err_names(unsigned err);
// "{0x35daa900, 1, 0}"
std::string record_text(zelo_t z);

} // namespace zelo_calc

#endif
