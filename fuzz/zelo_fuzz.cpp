// libFuzzer target: every exported function of the interface list
// (zelo_functions.h) on arbitrary records.
//
// The input is read with LLVM's FuzzedDataProvider, in this order: the choice
// (a function of the list, or one more value for a short chain of calls), then
// three records, each as mant (32 bits), iwl (16), err (16) and two flags, raw
// (keep the word length 0 ... 65535; else it is reduced to 0 ... 31 so that
// most inputs lie inside the model) and normalized (zelo_min_iwl first), then a
// 32-bit integer and a 64-bit pattern (the double, long or shift operand).
// The chosen function gets the checks of its shape, then those of its family.
// Each check is a property that holds for every input; a violation prints the
// case and aborts.
#include <zelo.h>
#include <zelo_functions.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <cfenv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace {

bool same(zelo_t a, zelo_t b) { return a.mant == b.mant && a.iwl == b.iwl && a.err == b.err; }
bool same_value_fields(zelo_t a, zelo_t b) { return a.mant == b.mant && a.iwl == b.iwl; }

const char *g_name = "";
zelo_t g_in[3];

[[noreturn]] void fail(const char *what, int line) {
    std::fprintf(stderr, "property violated (line %d) in %s: %s\n", line, g_name, what);
    for (const zelo_t &z : g_in)
        std::fprintf(stderr, "  operand {0x%08x, %u, 0x%x}\n", uint32_t(z.mant), unsigned(z.iwl),
                     unsigned(z.err));
    std::abort();
}
#define CHECK(cond) ((cond) ? (void)0 : fail(#cond, __LINE__))

bool in_model(zelo_t z) { return z.iwl <= 31; }

// The magnitude the library promises for the mantissa -2^31: {2^30, iwl + 1}
// below word length 31, the largest mantissa at the same word length above.
zelo_t true_magnitude(zelo_t x) {
    if (x.mant != INT32_MIN) return x.mant < 0 ? zelo_neg(x) : x;
    if (x.iwl < 31) return zelo_t{0x40000000, uint16_t(x.iwl + 1), x.err};
    return zelo_t{INT32_MAX, x.iwl, x.err};
}

// Properties every record-returning operation keeps.
void check_result(zelo_t r, const zelo_t *ops, int nops) {
    bool model = true;
    unsigned errs = 0;
    for (int i = 0; i < nops; ++i) {
        model = model && in_model(ops[i]);
        errs |= ops[i].err;
    }
    if (model) CHECK(r.iwl <= 31);
    // Only the three error bits are ever raised; other bits come from operands.
    CHECK((r.err & ~(errs | 7u)) == 0);
    // No operand's bit is ever dropped, on any path.
    CHECK((r.err & errs) == errs);
}

// Result value fields do not depend on the operands' error sets.
using Unary = zelo_t (*)(zelo_t);
using Binary = zelo_t (*)(zelo_t, zelo_t);

void check_unary(Unary f, zelo_t x) {
    zelo_t r = f(x);
    check_result(r, &x, 1);
    zelo_t clean = x;
    clean.err = 0;
    CHECK(same_value_fields(f(clean), r));
    CHECK(same(f(x), r));   // pure: the same call gives the same record
}

void check_binary(Binary f, zelo_t a, zelo_t b) {
    zelo_t r = f(a, b);
    zelo_t ops[2] = {a, b};
    check_result(r, ops, 2);
    zelo_t ca = a, cb = b;
    ca.err = 0;
    cb.err = 0;
    CHECK(same_value_fields(f(ca, cb), r));
}

void check_compare(zelo_t a, zelo_t b) {
    int lt = zelo_lss(a, b), eq = zelo_eq(a, b), gt = zelo_gtr(a, b);
    CHECK(lt == 0 || lt == 1);
    CHECK(eq == 0 || eq == 1);
    CHECK(gt == 0 || gt == 1);
    CHECK(lt + eq + gt == 1);
    CHECK(zelo_neq(a, b) == !eq);
    CHECK(zelo_geq(a, b) == !lt);
    CHECK(zelo_leq(a, b) == !gt);
    CHECK(zelo_lss(b, a) == gt);
    CHECK(zelo_eq(b, a) == eq);
    zelo_t c = a;
    c.err = uint16_t(~a.err);
    CHECK(zelo_eq(c, b) == eq && zelo_lss(c, b) == lt);
    CHECK(zelo_eq(a, a) == 1);
}

void check_errset_ops(zelo_t x, uint16_t code, zelo_t from) {
    bool valid = code == ZELO_ERR_OVERFLOW || code == ZELO_ERR_UNDERFLOW || code == ZELO_ERR_DOMAIN;
    zelo_t z = x;
    CHECK(zelo_erremptyset(&z) == 0 && same_value_fields(z, x) && z.err == 0);
    z = x;
    CHECK(zelo_errfillset(&z) == 0 && same_value_fields(z, x) && z.err == (x.err | 7u));
    z = x;
    CHECK(zelo_erraddset(&z, code) == (valid ? 0 : -1) && same_value_fields(z, x));
    CHECK(z.err == (valid ? uint16_t(x.err | code) : x.err));
    z = x;
    CHECK(zelo_errdelset(&z, code) == (valid ? 0 : -1) && same_value_fields(z, x));
    CHECK(z.err == (valid ? uint16_t(x.err & ~code) : x.err));
    z = x;
    CHECK(zelo_errmergeset(&z, from) == 0 && same_value_fields(z, x));
    CHECK(z.err == uint16_t(x.err | from.err));
    CHECK(zelo_errtstset(x) == (x.err != 0));
    CHECK(zelo_errisset(x, code) == (valid && (x.err & code) != 0));
    CHECK(zelo_erremptyset(nullptr) == -1);
    CHECK(zelo_errfillset(nullptr) == -1);
    CHECK(zelo_erraddset(nullptr, code) == -1);
    CHECK(zelo_errdelset(nullptr, code) == -1);
    CHECK(zelo_errmergeset(nullptr, from) == -1);
}

void check_construct(zelo_t x, int32_t i, uint64_t bits) {
    zelo_t z;
    CHECK(zelo_init(nullptr) == 1 && zelo_init_i(nullptr, i) == 1);
    CHECK(zelo_init_l(nullptr, long(bits)) == 1 && zelo_init_d(nullptr, 1.0) == 1);
    CHECK(zelo_init_mask(nullptr, x.mant, x.iwl) == 1);
    CHECK(zelo_init(&z) == 0 && same(z, zelo_t{0, 17, 0}));
    CHECK(zelo_init_mask(&z, x.mant, x.iwl) == 0 && same(z, zelo_t{x.mant, x.iwl, 0}));

    // From an int or a long: exact up to 2^30 in magnitude, saturated beyond.
    const int64_t lim = int64_t(1) << 30;
    CHECK(zelo_init_i(&z, i) == 0);
    if (i > lim) CHECK(same(z, zelo_t{INT32_MAX, 31, ZELO_ERR_OVERFLOW}));
    else if (i < -lim) CHECK(same(z, zelo_t{INT32_MIN, 31, ZELO_ERR_OVERFLOW}));
    else CHECK(z.err == 0 && z.iwl >= 1 && z.iwl <= 31 && zelo_tod(z) == double(i));
    long l = long(int64_t(bits));
    CHECK(zelo_init_l(&z, l) == 0);
    if (l > lim) CHECK(same(z, zelo_t{INT32_MAX, 31, ZELO_ERR_OVERFLOW}));
    else if (l < -lim) CHECK(same(z, zelo_t{INT32_MIN, 31, ZELO_ERR_OVERFLOW}));
    else CHECK(z.err == 0 && zelo_tod(z) == double(l));

    // From a double: truncation toward zero by less than one unit of the result.
    double d;
    std::memcpy(&d, &bits, sizeof d);
    CHECK(zelo_init_d(&z, d) == 0);
    CHECK(z.iwl >= 1 && z.iwl <= 31);
    if (std::isnan(d)) {
        CHECK(same(z, zelo_t{INT32_MIN, 31, ZELO_ERR_OVERFLOW}));
    } else if (z.err != 0) {
        CHECK(z.err == ZELO_ERR_OVERFLOW && z.iwl == 31);
        CHECK(std::fabs(d) > std::ldexp(1.0, 30));
        CHECK(z.mant == (d < 0 ? INT32_MIN : INT32_MAX));
    } else {
        double v = zelo_tod(z);
        CHECK(std::fabs(v) <= std::fabs(d));
        CHECK(v == 0 || std::signbit(v) == std::signbit(d));
        CHECK(std::fabs(d) - std::fabs(v) < std::ldexp(1.0, int(z.iwl) - 31));
        CHECK(std::fabs(d) <= std::ldexp(1.0, int(z.iwl) - 1));
    }

    // Conversions back: tod is the exact value (or infinity), toi/tol its floor clamped.
    double v = zelo_tod(x);
    CHECK(v == std::ldexp(double(x.mant), int(x.iwl) - 31));
    double fl = std::floor(v);
    int ti = zelo_toi(x);
    long tl = zelo_tol(x);
    if (fl <= double(INT_MIN)) CHECK(ti == INT_MIN);
    else if (fl >= double(INT_MAX)) CHECK(ti == INT_MAX);
    else CHECK(double(ti) == fl);
    if (fl <= double(LONG_MIN)) CHECK(tl == LONG_MIN);
    else if (fl >= double(LONG_MAX)) CHECK(tl == LONG_MAX);
    else if (sizeof(long) == 8 && x.iwl >= 63) {
        // From word length 63 on, a 64-bit tol answers LONG_MIN or LONG_MAX for
        // every non-zero value; only the direction of that answer is checked.
        CHECK(x.mant == 0 ? tl == 0 : x.mant < 0 ? double(tl) <= fl : double(tl) >= fl);
    } else CHECK(double(tl) == fl);

    // Normalization: the value is kept, the call is idempotent, null passes through.
    CHECK(zelo_min_iwl(nullptr) == nullptr);
    z = x;
    CHECK(zelo_min_iwl(&z) == &z);
    check_result(z, &x, 1);
    CHECK(z.err == x.err && zelo_tod(z) == v);
    CHECK(z.iwl <= x.iwl || (x.iwl == 0 && z.iwl == 1 && x.mant == 0));
    zelo_t again = z;
    zelo_min_iwl(&again);
    CHECK(same(again, z));
}

void check_single(zelo_t x, int32_t n) {
    CHECK(zelo_sign(x) == (x.mant < 0));
    zelo_t ng = zelo_neg(x);
    CHECK(ng.iwl == x.iwl && ng.err == x.err && ng.mant == int32_t(0u - uint32_t(x.mant)));
    CHECK(same(zelo_neg(ng), x));
    zelo_t ab = zelo_abs(x);
    CHECK(same(ab, x.mant < 0 ? ng : x));
    zelo_t l = zelo_shl(x, n), r = zelo_shr(x, n);
    unsigned s = uint32_t(n) & 31u;
    CHECK(l.iwl == x.iwl && l.err == x.err && uint32_t(l.mant) == uint32_t(x.mant) << s);
    CHECK(r.iwl == x.iwl && r.err == x.err && r.mant == (x.mant >> s));
}

void check_addsub(zelo_t a, zelo_t b) {
    check_binary(zelo_add, a, b);
    check_binary(zelo_sub, a, b);
    CHECK(same(zelo_add(a, b), zelo_add(b, a)));
}

void check_muldiv(zelo_t a, zelo_t b) {
    check_binary(zelo_mul, a, b);
    check_binary(zelo_div, a, b);
    CHECK(same(zelo_mul(a, b), zelo_mul(b, a)));
}

void check_rounding(zelo_t x) {
    for (Unary f : {zelo_frac, zelo_floor, zelo_ceil, zelo_round}) {
        check_unary(f, x);
        zelo_t r = f(x);
        CHECK(r.iwl == x.iwl && r.err == x.err);
    }
    CHECK(zelo_leq(zelo_floor(x), x) && zelo_geq(zelo_ceil(x), x));
    zelo_t ip = {0, 0, 0};
    zelo_t f = zelo_modf(x, &ip);
    CHECK(same(f, zelo_frac(x)));
    CHECK(same(zelo_modf(x, nullptr), f));
    CHECK(ip.iwl == x.iwl && ip.err == x.err);
    CHECK(uint32_t(ip.mant) + uint32_t(f.mant) == uint32_t(x.mant));
}

// Odd functions: f(x) is -f(|x|) for a negative argument, -2^31 at its true
// magnitude. Only inside the model: above word length 31 a comparison with 1
// sees the coarse operand's resolution, where 1 may vanish to 0.
// A zero argument is its own negation, so the property asks f(0) to be its own
// negation too; the sine keeps that, the arctangent of a zero at word length 31
// saturates in its kernel (zelo_max): zero_too is false for it.
void check_odd(Unary f, zelo_t x, bool zero_too) {
    check_unary(f, x);
    if (!in_model(x) || (x.mant == 0 && !zero_too)) return;
    if (x.mant < 0) CHECK(same(f(x), zelo_neg(f(true_magnitude(x)))));
    if (x.mant != INT32_MIN) CHECK(same(f(zelo_neg(x)), zelo_neg(f(x))));
}

void check_elementary(zelo_t x, zelo_t y) {
    check_unary(zelo_sqrt, x);
    check_odd(zelo_sin, x, true);
    check_unary(zelo_cos, x);
    if (in_model(x)) CHECK(same(zelo_cos(x), zelo_cos(true_magnitude(x))));
    check_unary(zelo_tan, x);
    check_odd(zelo_atan, x, false);
    check_unary(zelo_asin, x);
    check_unary(zelo_acos, x);
    check_unary(zelo_exp, x);
    check_unary(zelo_log2, x);
    check_unary(zelo_log, x);
    check_unary(zelo_log10, x);
    check_binary(zelo_pow, x, y);
    check_unary(zelo_sinh, x);
    check_unary(zelo_cosh, x);
    check_unary(zelo_tanh, x);
}

// The operands of one input.
struct Args {
    zelo_t a, b, c;
    int32_t n;
    uint64_t bits;
};

// The checks every function of a shape gets: results keep the model and every
// operand's error bits, and a call is pure. Families add their own below.
void check_shape(zelo_t (*f)(zelo_t), const Args &x) { check_unary(f, x.a); }
void check_shape(zelo_t (*f)(zelo_t, zelo_t), const Args &x) { check_binary(f, x.a, x.b); }
void check_shape(zelo_t (*f)(zelo_t, int), const Args &x) { check_result(f(x.a, x.n), &x.a, 1); }
void check_shape(zelo_t (*f)(zelo_t, zelo_t *), const Args &x) {
    zelo_t ip = {0, 0, 0};
    check_result(f(x.a, &ip), &x.a, 1);
    check_result(ip, &x.a, 1);
    CHECK(same(f(x.a, nullptr), f(x.a, &ip)));
}
template <class R>
void check_shape(R (*f)(zelo_t), const Args &x) { CHECK(f(x.a) == f(x.a)); }
template <class R>
void check_shape(R (*f)(zelo_t, zelo_t), const Args &x) { CHECK(f(x.a, x.b) == f(x.a, x.b)); }
void check_shape(int (*f)(zelo_t, uint16_t), const Args &x) {
    CHECK(f(x.a, uint16_t(x.n)) == f(x.a, uint16_t(x.n)));
}
void check_shape(zelo_t *(*f)(zelo_t *), const Args &x) {
    zelo_t z = x.a;
    CHECK(f(nullptr) == nullptr && f(&z) == &z);
    check_result(z, &x.a, 1);
}
// The pointer forms: a null pointer is refused, a record is written.
void check_shape(int (*f)(zelo_t *), const Args &x) {
    zelo_t z = x.a;
    CHECK(f(nullptr) != 0 && f(&z) == 0);
}
template <class T>
void check_shape(int (*f)(zelo_t *, T), const Args &x) {
    zelo_t z = x.a;
    T v = T(x.n);
    CHECK(f(nullptr, v) != 0);
    f(&z, v);
}
void check_shape(int (*f)(zelo_t *, zelo_t), const Args &x) {
    zelo_t z = x.a;
    CHECK(f(nullptr, x.b) != 0 && f(&z, x.b) == 0);
}
void check_shape(int (*f)(zelo_t *, int32_t, uint16_t), const Args &x) {
    zelo_t z = x.a;
    CHECK(f(nullptr, x.n, x.a.iwl) != 0 && f(&z, x.n, x.a.iwl) == 0);
}

// The families: each names its functions and the properties they share.
struct Family {
    const char *name;
    std::initializer_list<std::string_view> functions;
    void (*check)(const Args &);
};
const Family kFamilies[] = {
    {"construction and conversion",
     {"zelo_init", "zelo_init_i", "zelo_init_l", "zelo_init_mask", "zelo_init_d", "zelo_toi", "zelo_tol",
      "zelo_tod", "zelo_min_iwl"},
     [](const Args &x) { check_construct(x.a, x.n, x.bits); }},
    {"error set",
     {"zelo_erremptyset", "zelo_erraddset", "zelo_errmergeset", "zelo_errdelset", "zelo_errfillset",
      "zelo_errtstset", "zelo_errisset"},
     [](const Args &x) { check_errset_ops(x.a, uint16_t(x.n), x.b); }},
    {"sign, neg, abs, shifts", {"zelo_sign", "zelo_neg", "zelo_abs", "zelo_shl", "zelo_shr"},
     [](const Args &x) { check_single(x.a, x.n); }},
    {"add, sub", {"zelo_add", "zelo_sub"}, [](const Args &x) { check_addsub(x.a, x.b); }},
    {"mul, div", {"zelo_mul", "zelo_div"}, [](const Args &x) { check_muldiv(x.a, x.b); }},
    {"comparisons", {"zelo_eq", "zelo_neq", "zelo_geq", "zelo_leq", "zelo_gtr", "zelo_lss"},
     [](const Args &x) { check_compare(x.a, x.b); }},
    {"frac, floor, ceil, modf, round", {"zelo_frac", "zelo_floor", "zelo_ceil", "zelo_modf", "zelo_round"},
     [](const Args &x) { check_rounding(x.a); }},
    {"elementary functions",
     {"zelo_sqrt", "zelo_sin", "zelo_cos", "zelo_tan", "zelo_atan", "zelo_asin", "zelo_acos", "zelo_exp",
      "zelo_log2", "zelo_log", "zelo_log10", "zelo_pow", "zelo_sinh", "zelo_cosh", "zelo_tanh"},
     [](const Args &x) { check_elementary(x.a, x.b); }},
};

struct Function {
    const char *name;
    void (*check)(const Args &);
};
#define ZELO_FUZZ_ENTRY(shape, fn) {"zelo_" #fn, [](const Args &x) { check_shape(zelo_##fn, x); }},
const Function kFunctions[] = {ZELO_FUNCTIONS(ZELO_FUZZ_ENTRY)};
#undef ZELO_FUZZ_ENTRY
constexpr unsigned kCount = sizeof kFunctions / sizeof kFunctions[0];

zelo_t read_record(FuzzedDataProvider &in) {
    zelo_t z;
    z.mant = int32_t(in.ConsumeIntegral<uint32_t>());
    uint16_t iwl = in.ConsumeIntegral<uint16_t>();
    z.err = in.ConsumeIntegral<uint16_t>();
    z.iwl = in.ConsumeBool() ? iwl : uint16_t(iwl % 32u);
    if (in.ConsumeBool()) zelo_min_iwl(&z);
    return z;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider in(data, size);
    unsigned choice = in.ConsumeIntegralInRange<unsigned>(0, kCount);   // kCount: the chain
    for (zelo_t &z : g_in) z = read_record(in);
    Args x{g_in[0], g_in[1], g_in[2], int32_t(in.ConsumeIntegral<uint32_t>()), in.ConsumeIntegral<uint64_t>()};

    if (choice < kCount) {
        const Function &f = kFunctions[choice];
        g_name = f.name;
        f.check(x);
        for (const Family &fam : kFamilies)
            for (std::string_view name : fam.functions)
                if (name == f.name) fam.check(x);
    } else {
        // A short chain, as a caller would write it: results feed the next call.
        g_name = "chain";
        check_elementary(zelo_mul(x.a, x.b), x.c);
        check_addsub(zelo_div(x.a, x.b), zelo_sin(x.c));
    }
    // The caller's floating-point environment is left alone.
    CHECK(std::fegetround() == FE_TONEAREST);
    return 0;
}
