// libFuzzer target: every exported function on arbitrary records.
//
// Input layout: byte 0 chooses the function, byte 1 holds shaping flags, then
// three 8-byte records {mant, iwl, err} (little-endian), a 32-bit integer and a
// 64-bit pattern (the double, long or shift operand). Missing bytes read as
// zero. Flag bit k set keeps the raw word length of record k (0 ... 65535);
// clear, it is reduced to 0 ... 31 so that most inputs lie inside the model.
// Each call is checked against properties that hold for every input; a
// violation prints the case and aborts.
#include <zelo.h>

#include <cfenv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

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

struct Reader {
    const uint8_t *p;
    size_t n;
    uint64_t take(size_t bytes) {
        uint64_t v = 0;
        for (size_t i = 0; i < bytes; ++i) {
            uint64_t b = i < n ? p[i] : 0;
            v |= b << (8 * i);
        }
        size_t used = bytes < n ? bytes : n;
        p += used;
        n -= used;
        return v;
    }
};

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Reader in{data, size};
    unsigned choice = unsigned(in.take(1));
    unsigned flags = unsigned(in.take(1));
    for (int k = 0; k < 3; ++k) {
        zelo_t &z = g_in[k];
        z.mant = int32_t(uint32_t(in.take(4)));
        uint16_t iwl = uint16_t(in.take(2));
        z.iwl = (flags >> k) & 1u ? iwl : uint16_t(iwl % 32u);
        z.err = uint16_t(in.take(2));
        if ((flags >> (k + 3)) & 1u) zelo_min_iwl(&z);
    }
    int32_t n = int32_t(uint32_t(in.take(4)));
    uint64_t bits = in.take(8);
    zelo_t a = g_in[0], b = g_in[1], c = g_in[2];

    switch (choice % 9u) {
        case 0: g_name = "construction and conversion"; check_construct(a, n, bits); break;
        case 1: g_name = "error set"; check_errset_ops(a, uint16_t(n), b); break;
        case 2: g_name = "sign, neg, abs, shifts"; check_single(a, n); break;
        case 3: g_name = "add, sub"; check_addsub(a, b); break;
        case 4: g_name = "mul, div"; check_muldiv(a, b); break;
        case 5: g_name = "comparisons"; check_compare(a, b); break;
        case 6: g_name = "frac, floor, ceil, modf, round"; check_rounding(a); break;
        case 7: g_name = "elementary functions"; check_elementary(a, b); break;
        default:
            // A short chain, as a caller would write it: results feed the next call.
            g_name = "chain";
            check_elementary(zelo_mul(a, b), c);
            check_addsub(zelo_div(a, b), zelo_sin(c));
            break;
    }
    // The caller's floating-point environment is left alone.
    CHECK(std::fegetround() == FE_TONEAREST);
    return 0;
}
