// The function registry (include/zelo_registry.h) as C++ constants, for the
// tools, the tests and the benchmarks: one Function per exported function, in
// the order of zelo_functions.h, with its library call, its reference, its
// benchmark streams, the sweep's plan, its accuracy envelope and its plot.
// Compiling this header checks the registry against the interface list.
#ifndef ZELO_TOOLS_REGISTRY_H
#define ZELO_TOOLS_REGISTRY_H

#include "sweep_judge.h" // LegacyUnderflow

#include <zelo.h>
#include <zelo_functions.h>
#include <zelo_registry.h>

#include <cmath>
#include <cstddef>
#include <string_view>

namespace zelo_registry {

using zelo_tools::LegacyUnderflow;

// The signatures of zelo_functions.h.
enum class Shape { R_R, R_RR, R_RI, R_RP, I_R, I_RR, I_RE, L_R, D_R, P_P, S_P, S_PI, S_PL, S_PD, S_PM, S_PE, S_PR };

// The benchmark argument streams, in the order of ZELO_STREAMS.
enum class Stream {
#define ZR_STREAM_ENUM(s, draw) s,
    ZELO_STREAMS(ZR_STREAM_ENUM)
#undef ZR_STREAM_ENUM
};
inline constexpr int kStreams = 0
#define ZR_STREAM_COUNT(s, draw) +1
    ZELO_STREAMS(ZR_STREAM_COUNT)
#undef ZR_STREAM_COUNT
    ;
inline constexpr const char *kStreamNames[] = {
#define ZR_STREAM_NAME(s, draw) #s,
    ZELO_STREAMS(ZR_STREAM_NAME)
#undef ZR_STREAM_NAME
};

// How a stream draws a value from u, uniform in [0, 1), and a fair coin.
enum class Draw { uniform, log, signed_log };
struct StreamDraw {
    Draw draw;
    double lo, span; // width (uniform) or ratio of the ends (log)
};
inline constexpr StreamDraw kStreamDraws[] = {
#define ZR_DRAW_UNIFORM(lo, width) {Draw::uniform, lo, width}
#define ZR_DRAW_LOG(lo, ratio) {Draw::log, lo, ratio}
#define ZR_DRAW_SIGNED_LOG(lo, ratio) {Draw::signed_log, lo, ratio}
#define ZR_STREAM_DRAW(s, draw) ZR_DRAW_##draw,
    ZELO_STREAMS(ZR_STREAM_DRAW)
#undef ZR_STREAM_DRAW
#undef ZR_DRAW_UNIFORM
#undef ZR_DRAW_LOG
#undef ZR_DRAW_SIGNED_LOG
};

enum class Axis { Linear, Log, SymLog };

// The one-argument plan of zelo-sweep.
struct Sweep {
    bool on = false;
    int swept_to = 0, unflagged_to = 0;
    LegacyUnderflow legacy = LegacyUnderflow::None;
    bool half_pi = false;
};
// The pairs of zelo-sweep.
struct Pairs {
    bool on = false;
    bool positive_first = false;
    LegacyUnderflow legacy = LegacyUnderflow::None;
};

inline constexpr int kAllSmall = -31; // Envelope::binade_lo: every argument below 2^binade_hi

struct Envelope {
    bool on = false;
    int binade_lo = 0, binade_hi = 0;
    double bound = 0;
};

// The accuracy page's plot: f(x), f(x, operand) or f(operand, x).
enum class Fixed { none, second, first };

// The domain of the (first) argument, as the registry's rows name it.
enum class Domain { NONE, REALS, NONNEG, POSITIVE, UNIT };
struct Plot {
    bool on = false;
    const char *label = nullptr; // null: "name(x)"
    double lo = 0, hi = 0;
    Axis axis = Axis::Linear;
    const char *unit = "";
    Fixed fixed = Fixed::none;
    double operand = 0;
};

struct Function {
    const char *name;
    Shape shape;
    const char *calc = nullptr; // zelo-calc's name, null if none
    bool elementary = false;    // it has a domain: composed of the record kernels
    Domain domain = Domain::NONE;
    // The library function; the member of its shape is set.
    zelo_t (*r_r)(zelo_t) = nullptr;
    zelo_t (*r_rr)(zelo_t, zelo_t) = nullptr;
    zelo_t (*r_ri)(zelo_t, int) = nullptr;
    zelo_t (*r_rp)(zelo_t, zelo_t *) = nullptr;
    int (*i_r)(zelo_t) = nullptr;
    int (*i_rr)(zelo_t, zelo_t) = nullptr;
    zelo_t *(*p_p)(zelo_t *) = nullptr;
    // The true value, by arity; null where the registry has none.
    long double (*ref)(long double) = nullptr;
    double (*ref_d)(double) = nullptr;
    long double (*ref2)(long double, long double) = nullptr;
    double (*ref2_d)(double, double) = nullptr;
    long double (*ref_n)(long double, int) = nullptr;
    // The libm function of the same name, when the reference is one.
    double (*libm)(double) = nullptr;
    double (*libm2)(double, double) = nullptr;
    Stream a = Stream::operand, b = Stream::operand; // benchmark arguments
    Sweep sweep{};
    Pairs pairs{};
    Envelope envelope{};
    Plot plot{};
};

constexpr const char *calc_name(const char *s) { return std::string_view(s) == "NONE" ? nullptr : s; }

// ---------------------------------------------------------------- expanding a row

// The library function, by shape.
#define ZR_FN_R_R(n) .r_r = zelo_##n,
#define ZR_FN_R_RR(n) .r_rr = zelo_##n,
#define ZR_FN_R_RI(n) .r_ri = zelo_##n,
#define ZR_FN_R_RP(n) .r_rp = zelo_##n,
#define ZR_FN_I_R(n) .i_r = zelo_##n,
#define ZR_FN_I_RR(n) .i_rr = zelo_##n,
#define ZR_FN_P_P(n) .p_p = zelo_##n,
#define ZR_FN_I_RE(n)
#define ZR_FN_L_R(n)
#define ZR_FN_D_R(n)
#define ZR_FN_S_P(n)
#define ZR_FN_S_PI(n)
#define ZR_FN_S_PL(n)
#define ZR_FN_S_PD(n)
#define ZR_FN_S_PM(n)
#define ZR_FN_S_PE(n)
#define ZR_FN_S_PR(n)

// The reference, by arity: one argument, two, or a record and an int.
#define ZR_REF1_NONE
#define ZR_REF1_LIBM(f) ZR_REF1_EXPR(std::f(x))
#define ZR_REF1_EXPR(e) \
    .ref = [](long double x) -> long double { return e; }, .ref_d = [](double x) -> double { return e; },
#define ZR_REF2_NONE
#define ZR_REF2_LIBM(f) ZR_REF2_EXPR(std::f(x, y))
#define ZR_REF2_EXPR(e)                                                      \
    .ref2 = [](long double x, long double y) -> long double { return e; }, \
    .ref2_d = [](double x, double y) -> double { return e; },
#define ZR_REFN_NONE
#define ZR_REFN_EXPR(e) .ref_n = [](long double x, int n) -> long double { return e; },
#define ZR_LIBM1_NONE
#define ZR_LIBM1_EXPR(e)
#define ZR_LIBM1_LIBM(f) .libm = static_cast<double (*)(double)>(std::f),
#define ZR_LIBM2_NONE
#define ZR_LIBM2_EXPR(e)
#define ZR_LIBM2_LIBM(f) .libm2 = static_cast<double (*)(double, double)>(std::f),

#define ZR_REFS_R_R(r) ZR_REF1_##r ZR_LIBM1_##r
#define ZR_REFS_R_RR(r) ZR_REF2_##r ZR_LIBM2_##r
#define ZR_REFS_R_RI(r) ZR_REFN_##r
#define ZR_REFS_R_RP(r) ZR_REF1_##r
#define ZR_REFS_I_R(r) ZR_REF1_##r
#define ZR_REFS_I_RR(r) ZR_REF2_##r
#define ZR_REFS_L_R(r) ZR_REF1_##r
#define ZR_REFS_D_R(r) ZR_REF1_##r
#define ZR_REFS_P_P(r) ZR_REF1_##r
#define ZR_REFS_I_RE(r)
#define ZR_REFS_S_P(r)
#define ZR_REFS_S_PI(r)
#define ZR_REFS_S_PL(r)
#define ZR_REFS_S_PD(r)
#define ZR_REFS_S_PM(r)
#define ZR_REFS_S_PE(r)
#define ZR_REFS_S_PR(r)

#define ZR_ELEMENTARY_NONE false
#define ZR_ELEMENTARY_REALS true
#define ZR_ELEMENTARY_NONNEG true
#define ZR_ELEMENTARY_POSITIVE true
#define ZR_ELEMENTARY_UNIT true

#define ZR_STREAM_NONE .a = Stream::operand, .b = Stream::operand,
#define ZR_STREAM_STREAM(s) .a = Stream::s, .b = Stream::operand,
#define ZR_STREAM_STREAMS(s, t) .a = Stream::s, .b = Stream::t,

#define ZR_SWEEP_NONE .sweep = {}, .pairs = {},
#define ZR_SWEEP_SWEEP(to, unflagged, legacy, half_pi) \
    .sweep = {true, to, unflagged, LegacyUnderflow::legacy, (half_pi) != 0}, .pairs = {},
#define ZR_SWEEP_PAIRS(positive, legacy) .sweep = {}, .pairs = {true, (positive) != 0, LegacyUnderflow::legacy},

#define ZR_ENV_NONE .envelope = {},
#define ZR_ENV_BELOW(hi, bound) .envelope = {true, kAllSmall, hi, bound},
#define ZR_ENV_WITHIN(lo, hi, bound) .envelope = {true, lo, hi, bound},

#define ZR_PLOT_NONE .plot = {}
#define ZR_PLOT_PLOT(lo, hi, axis, unit) .plot = {true, nullptr, lo, hi, Axis::axis, unit, Fixed::none, 0}
#define ZR_PLOT_PLOT_B(label, lo, hi, axis, unit, b) .plot = {true, label, lo, hi, Axis::axis, unit, Fixed::second, b}
#define ZR_PLOT_PLOT_A(label, lo, hi, axis, unit, a) .plot = {true, label, lo, hi, Axis::axis, unit, Fixed::first, a}

#define ZR_ROW(shape_, name_, calc_, ref_, domain_, stream_, sweep_, envelope_, plot_, x86_, miss_, m0_) \
    Function{.name = #name_, .shape = Shape::shape_, .calc = calc_name(#calc_),   \
             .elementary = ZR_ELEMENTARY_##domain_, .domain = Domain::domain_,   \
             ZR_FN_##shape_(name_) ZR_REFS_##shape_(ref_) ZR_STREAM_##stream_ ZR_SWEEP_##sweep_                 \
                 ZR_ENV_##envelope_ ZR_PLOT_##plot_},

inline constexpr Function kFunctions[] = {ZELO_REGISTRY(ZR_ROW)};

#undef ZR_ROW
#undef ZR_FN_R_R
#undef ZR_FN_R_RR
#undef ZR_FN_R_RI
#undef ZR_FN_R_RP
#undef ZR_FN_I_R
#undef ZR_FN_I_RR
#undef ZR_FN_P_P
#undef ZR_FN_I_RE
#undef ZR_FN_L_R
#undef ZR_FN_D_R
#undef ZR_FN_S_P
#undef ZR_FN_S_PI
#undef ZR_FN_S_PL
#undef ZR_FN_S_PD
#undef ZR_FN_S_PM
#undef ZR_FN_S_PE
#undef ZR_FN_S_PR
#undef ZR_REF1_NONE
#undef ZR_REF1_LIBM
#undef ZR_REF1_EXPR
#undef ZR_REF2_NONE
#undef ZR_REF2_LIBM
#undef ZR_REF2_EXPR
#undef ZR_REFN_NONE
#undef ZR_REFN_EXPR
#undef ZR_LIBM1_NONE
#undef ZR_LIBM1_EXPR
#undef ZR_LIBM1_LIBM
#undef ZR_LIBM2_NONE
#undef ZR_LIBM2_EXPR
#undef ZR_LIBM2_LIBM
#undef ZR_REFS_R_R
#undef ZR_REFS_R_RR
#undef ZR_REFS_R_RI
#undef ZR_REFS_R_RP
#undef ZR_REFS_I_R
#undef ZR_REFS_I_RR
#undef ZR_REFS_L_R
#undef ZR_REFS_D_R
#undef ZR_REFS_P_P
#undef ZR_REFS_I_RE
#undef ZR_REFS_S_P
#undef ZR_REFS_S_PI
#undef ZR_REFS_S_PL
#undef ZR_REFS_S_PD
#undef ZR_REFS_S_PM
#undef ZR_REFS_S_PE
#undef ZR_REFS_S_PR
#undef ZR_ELEMENTARY_NONE
#undef ZR_ELEMENTARY_REALS
#undef ZR_ELEMENTARY_NONNEG
#undef ZR_ELEMENTARY_POSITIVE
#undef ZR_ELEMENTARY_UNIT
#undef ZR_STREAM_NONE
#undef ZR_STREAM_STREAM
#undef ZR_STREAM_STREAMS
#undef ZR_SWEEP_NONE
#undef ZR_SWEEP_SWEEP
#undef ZR_SWEEP_PAIRS
#undef ZR_ENV_NONE
#undef ZR_ENV_BELOW
#undef ZR_ENV_WITHIN
#undef ZR_PLOT_NONE
#undef ZR_PLOT_PLOT
#undef ZR_PLOT_PLOT_B
#undef ZR_PLOT_PLOT_A

inline constexpr int kNumFunctions = int(std::size(kFunctions));

// The registry names every function of the interface list, in its order, with its shape.
namespace detail {
struct Listed {
    std::string_view shape, name;
};
#define ZR_LISTED(shape, name) Listed{#shape, #name},
inline constexpr Listed kListed[] = {ZELO_FUNCTIONS(ZR_LISTED)};
#undef ZR_LISTED
inline constexpr std::string_view kShapeNames[] = {"R_R",  "R_RR", "R_RI", "R_RP", "I_R",  "I_RR",
                                                   "I_RE", "L_R",  "D_R",  "P_P",  "S_P",  "S_PI",
                                                   "S_PL", "S_PD", "S_PM", "S_PE", "S_PR"};
constexpr bool matches_interface() {
    if (std::size(kListed) != std::size(kFunctions)) return false;
    for (std::size_t i = 0; i < std::size(kListed); ++i)
        if (kListed[i].name != kFunctions[i].name || kListed[i].shape != kShapeNames[int(kFunctions[i].shape)])
            return false;
    return true;
}
} // namespace detail
static_assert(detail::matches_interface(),
              "zelo_registry.h must list the functions of zelo_functions.h, in its order, with their shapes");

// The row of a function, or null.
constexpr const Function *find(std::string_view name) {
    for (const Function &f : kFunctions)
        if (name == f.name) return &f;
    return nullptr;
}

} // namespace zelo_registry

#endif
