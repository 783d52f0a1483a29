// zelo-calc's expression language: a parser that builds a compact tree, and an
// evaluator that runs every operator as exactly one library call, hands each
// call to the trace, and computes the same tree in long double alongside.
#ifndef ZELO_TOOLS_CALC_H
#define ZELO_TOOLS_CALC_H

#include <zelo.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelo_calc {

// Parentheses, function calls and unary minus nest at most this deep; deeper
// input is an error, so neither the parser nor the evaluator can exhaust the
// stack. Chains of + - and * / are flat lists, as long as the input.
inline constexpr int kMaxNesting = 256;

// What a node yields: a record, or a plain int (comparisons, sign, toi).
enum class Kind : uint8_t { Record, Int };

struct Function;  // a named function (calc.cpp)
struct Constant;  // pi, min, max (calc.cpp)

// One node of the parse tree, 32 bytes: a line of 10^7 terms is a tree of
// 10^7 nodes. Text (a literal as typed, a variable's name) stays in the
// tree's copy of the line; operands and arguments are linked by index.
struct Node {
    enum class Type : uint8_t {
        Number,   // a literal: d, l or rec by ctor; len is its text, "1.5@8" included
        Raw,      // {mant, iwl[, err]} through zelo_init_mask (+ zelo_erraddset)
        Constant, // c
        Variable, // a variable or ans: len is its name
        Negate,   // unary minus (zelo_neg) of child
        Chain,    // child op1 x1 op2 x2 ...: one level of + - or * /, grouped from the left
        Compare,  // child cmp child.next; cmp one of "=!<l>g" (== != < <= > >=)
        Call,     // f of child, child.next; count the shift count of shl / shr
    };
    enum class Ctor : uint8_t { Double, Int, Long, Mask };
    static constexpr uint32_t kNone = UINT32_MAX;

    Type type = Type::Number;
    Kind kind = Kind::Record;
    char op = 0;   // the operator before this operand in its chain; a comparison's cmp
    Ctor ctor = Ctor::Double;
    uint32_t pos = 0;        // 0-based offset of the node's first character
    uint32_t child = kNone;  // first operand or argument
    uint32_t next = kNone;   // the next operand of the same chain, comparison or call
    uint32_t len = 0;        // Number, Variable: length of the text; Call: the shift count's bits
    union {
        double d;       // Double
        long l;         // Int, Long
        struct {
            int32_t mant; // Mask: the literal at word length iwl, truncated toward zero; Raw
            uint16_t iwl, err;
        } rec;
        const Constant *c;
        const Function *f;
    } u{};
};
static_assert(sizeof(Node) <= 32, "a parse tree node stays within 32 bytes");

// The nodes of one parsed line, in blocks so that a long line grows the tree
// without copying it, and the line they point into.
class Tree {
public:
    explicit Tree(std::string_view source) : source_(source) {}
    std::string_view source() const { return source_; }
    uint32_t root() const { return root_; }
    void set_root(uint32_t r) { root_ = r; }
    Node &operator[](uint32_t i) { return blocks_[i >> kBlockBits][i & kBlockMask]; }
    const Node &operator[](uint32_t i) const { return blocks_[i >> kBlockBits][i & kBlockMask]; }
    size_t size() const { return size_; }
    // A new default node; its index.
    uint32_t add() {
        if ((size_ & kBlockMask) == 0) blocks_.push_back(std::make_unique<Node[]>(kBlock));
        return size_++;
    }
    // The text of a Number or Variable node.
    std::string_view text(const Node &n) const { return std::string_view(source_).substr(n.pos, n.len); }

private:
    static constexpr unsigned kBlockBits = 10;
    static constexpr uint32_t kBlock = 1u << kBlockBits, kBlockMask = kBlock - 1;
    std::string source_;
    std::vector<std::unique_ptr<Node[]>> blocks_;
    uint32_t size_ = 0;
    uint32_t root_ = Node::kNone;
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
    std::unique_ptr<Tree> root; // null on error
    std::string assign;         // "x" for "x = ..."; empty for a plain expression
    ParseError error;           // set when root is null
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

// Set (from a signal handler) to stop the evaluation in progress, which then
// throws Interrupted; the caller clears it.
inline volatile std::sig_atomic_t evaluation_interrupted = 0;
struct Interrupted {};

// Receives each library call of an evaluation as it is made.
using TraceSink = std::function<void(const TraceCall &)>;

// Evaluates a parsed tree; hands every library call to trace when it is set,
// with the steps inside each elementary function when steps is set.
// Variables are read from session.
Value evaluate_traced(const Tree &t, const TraceSink &trace, const Session *session = nullptr, bool steps = false);

// The same, the calls appended to trace when it is not null.
Value evaluate(const Tree &t, std::vector<TraceCall> *trace = nullptr, const Session *session = nullptr,
               bool steps = false);

// The functions whose inner steps --steps shows.
bool has_inner_steps(std::string_view library_name);

// Stores the result of a parsed line: the variable it assigns and ans.
void remember(Session &s, const Parsed &p, const Value &v);

// The functions by name, for --help: name, argument list, what it calls and
// a note on how it reads ("" or "(an int, top level only)"); composed ones
// make several library calls (calls names them).
struct FunctionInfo {
    const char *name;
    const char *args;
    const char *calls;
    const char *note;
    bool composed;
};
const std::vector<FunctionInfo> &function_table();

// The names of the constants: "pi", "min", "max".
std::vector<std::string_view> constant_names();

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
