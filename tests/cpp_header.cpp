// zelo.hpp compiles cleanly under strict warnings in the standard this target
// selects, and links; every part of the interface is used once.
#include <zelo_text.hpp>

#include <iomanip>
#include <limits>
#include <sstream>

// Calls the C++ interface on a few small values and folds the checks into ok, which decides the
// exit status. The long sums in y, c and m are tested for error bits rather than for their values,
// while text, rounding and conversion results are compared exactly. x (0.5), z (9) and p (2.25)
// are reused further down, so changing one of them changes expected strings and numbers there.
int main() {
    zelo::number x(0.5), z = 9, ip;
    zelo::number y = sin(x) * 2 + sqrt(z) - cos(x) / tan(x);
    y += atan(x) + asin(x) + acos(x) + exp(x) + log2(z) + log(z) + log10(z) + pow(z, x);
    y -= sinh(x) + cosh(x) + tanh(x) + abs(-x) + floor(x) + ceil(x) + round(x) + frac(x);
    y *= modf(x, &ip) + shl(x, 1) + shr(x, 1) + x.normalized() + zelo::number::pi();
    y /= zelo::number::from_mask(0x40000000, 3);
    bool ok = (x < z) && (z > x) && (x <= x) && (x >= x) && (x == x) && !(x != x) && !signbit(x);
#if defined(__cpp_lib_three_way_comparison) && __cpp_lib_three_way_comparison >= 201907L
    ok = ok && (x <=> z) < 0;
#endif
    zelo::number p;
    const char text[] = "2.25";
    auto res = zelo::from_chars(text, text + 4, p);
    ok = ok && res.ec == std::errc{} && zelo::parse("2.25").has_value();
    ok = ok && zelo::to_string(p) == "2.25" && zelo::to_short_string(p) == "2.25";
    std::ostringstream os, osr;
    os << p;
    osr << zelo::with_record << p << zelo::value_only << ' ' << p;
    ok = ok && os.str() == "2.25" && osr.str() == "2.25 {0x24000000, 3} 2.25";
    // Twenty characters cover "2.25 {0x24000000, 3}" and cut off the value-only copy after it. At
    // word length 3 the mantissa counts steps of 2^-28, and 0x24000000 / 2^28 = 2.25.
    const auto back = zelo::parse(osr.str().substr(0, 20)); // the record form alone
    ok = ok && back && zelo::same_record(*back, p);
    ok = ok && !y.any_error() && !y.overflow() && !y.underflow() && !y.domain();
    ok = ok && y.record().mant == y.mant() && y.iwl() > 0 && y.err() == 0;
    ok = ok && p.to_int() == 2 && p.to_long() == 2L && p.to_double() == 2.25 && double(p) == 2.25;
    using namespace zelo::literals;
    zelo::number c = atan2(x, z) + hypot(x, z) + trunc(x) + exp2(x) + cbrt(z) + 1.5_zelo + 2_zelo;
    ok = ok && !c.any_error() && std::numeric_limits<zelo::number>::is_specialized;
    std::ostringstream fx;
    fx << std::fixed << std::setprecision(1) << p << ' ' << std::hex << p;
    // 2.25 is an exact tie at one decimal and must go up to 2.3 here; in hex it is 2 + 4/16, hence
    // 0x2.4.
    ok = ok && fx.str() == "2.3 0x2.4";
    constexpr zelo::number k = -1.5_zelo, h(0.5);
    static_assert(k.mant() == -0x30000000 && h.iwl() == 1, "constexpr from a double");
    int e = 0;
    zelo::number m = fabs(k) + fmin(k, h) + fmax(k, h) + fdim(h, k) + copysign(h, k) + fmod(z, h) +
                     remainder(z, h) + ldexp(h, 2) + scalbn(h, -1) + frexp(z, &e) + nextafter(h, z);
    // e is 4 because frexp splits 9 into 0.5625 * 2^4.
    ok = ok && !m.any_error() && e == 4 && isfinite(m) && !isnan(m) && !isinf(m);
    // Both rounding rules take -1.5 to -2; only llrint(0.5) == 0 shows ties going to even.
    ok = ok && lround(k) == -2 && llround(k) == -2 && lrint(k) == -2 && llrint(h) == 0;
    ok = ok && std::hash<zelo::number>{}(h) == std::hash<zelo::number>{}(zelo::number(0.75));
    std::istringstream in("0.5");
    zelo::number r;
    in >> r;
    ok = ok && r == x;
    zelo::number q = zelo::number::max() + zelo::number::one();
    ok = ok && q.overflow() && q.merge_errors(zelo::number::zero()).clear_errors().err() == 0;
    ok = ok && zelo::same_record(zelo::number::min(), zelo_min);
    return ok ? 0 : 1;
}
