// Records whose word lengths are known where the code is compiled: the record
// kernels' rules (product, sum, difference, quotient, normalization) on
// mantissas whose word lengths are constants (wl<I>) or, where the data fixes
// them at run time, plain numbers. A chain of steps whose value ranges fix
// every word length is then written as the same composition as its general
// path, and compiles to a few shifts and one product a step.
//
// A value is held at one word length and knows the one normalize() gives it,
// which the value's range fixes and norm<K>() states; a sum aligns the held
// mantissa directly, so a normalization that the next alignment undoes costs
// nothing. A product stays 64 bits wide until it is aligned or normalized.
//
// Each step is the general kernel bit for bit for operands in its range: debug
// builds compute the general kernel beside every step and trap where the two
// differ, so every test of a fixed path also checks each of its steps.
#ifndef ZELO_CORE_FIXED_H
#define ZELO_CORE_FIXED_H

#include "core/kernels.h"

#include <type_traits>

namespace zelo::detail {

#if defined(NDEBUG)
#define ZELO_FIXED_CHECK(cond) ((void)0)
#else
#define ZELO_FIXED_CHECK(cond) ((cond) ? void(0) : __builtin_trap())
#endif

// Records equal field by field (debug checks only).
ZELO_ALWAYS_INLINE constexpr bool rec_eq(zelo_t a, zelo_t b) {
    return a.mant == b.mant && a.iwl == b.iwl && a.err == b.err;
}

// A word length known at compile time; a run-time one is an unsigned.
template <unsigned I>
struct wl {
    static constexpr unsigned value = I;
    constexpr operator unsigned() const { return I; }
};
// A normalized word length not yet stated (a sum or a quotient before norm),
// or only bounded: normalize() gives the value a word length of at most B.
struct lazy {};
template <unsigned B>
struct atmost {};

template <class T>
inline constexpr bool is_wl = false;
template <unsigned I>
inline constexpr bool is_wl<wl<I>> = true;
template <class T>
inline constexpr bool is_atmost = false;
template <unsigned B>
inline constexpr bool is_atmost<atmost<B>> = true;
// Whether K states the normalized word length itself (a constant or a number).
template <class K>
inline constexpr bool states = !std::is_same_v<K, lazy> && !is_atmost<K>;

// a + b and max(a, b) + 1, constant where both are.
template <class A, class B>
ZELO_ALWAYS_INLINE constexpr auto wl_sum(A a, B b) {
    if constexpr (is_wl<A> && is_wl<B>) return wl<A::value + B::value>{};
    else return unsigned(a) + unsigned(b);
}
template <class A, class B>
ZELO_ALWAYS_INLINE constexpr auto wl_above(A a, B b) {
    if constexpr (is_wl<A> && is_wl<B>) return wl<(A::value > B::value ? A::value : B::value) + 1u>{};
    else return (unsigned(a) > unsigned(b) ? unsigned(a) : unsigned(b)) + 1u;
}
template <class A, class B>
ZELO_ALWAYS_INLINE constexpr auto wl_max(A a, B b) {
    if constexpr (is_wl<A> && is_wl<B>) return wl<(A::value > B::value ? A::value : B::value)>{};
    else return unsigned(a) > unsigned(b) ? unsigned(a) : unsigned(b);
}

// A value: the mantissa m held at word length i, whose normalized word length
// is k (or not yet stated: lazy).
template <class I, class K = I>
struct fx {
    int32_t m;
    [[no_unique_address]] I i;
    [[no_unique_address]] K k;
};

// A product not yet narrowed: the low word of p >> sh at word length s.
template <class S, class K = lazy, class Sh = unsigned>
struct fprod {
    int64_t p;
    [[no_unique_address]] S s;
    [[no_unique_address]] Sh sh;
};

// A normalized record at a known word length (a constant's, or the record a
// fixed path starts from).
template <unsigned I>
ZELO_ALWAYS_INLINE constexpr fx<wl<I>> fx_of(zelo_t r) {
    ZELO_FIXED_CHECK(r.iwl == I);
    return {r.mant, {}, {}};
}
template <unsigned I>
ZELO_ALWAYS_INLINE constexpr fx<wl<I>> fx_of(int32_t m) { return {m, {}, {}}; }
ZELO_ALWAYS_INLINE constexpr fx<unsigned> fx_at(int32_t m, unsigned i) { return {m, i, i}; }

// The record the general kernels hold: the mantissa at the normalized word length.
// (Normalization only ever moves a mantissa left.)
template <class I, class K>
ZELO_ALWAYS_INLINE constexpr int32_t norm_mant(fx<I, K> a) {
    ZELO_FIXED_CHECK(unsigned(a.i) >= unsigned(a.k));
    return int32_t(uint32_t(a.m) << (unsigned(a.i) - unsigned(a.k)));
}
template <class I, class K>
ZELO_ALWAYS_INLINE constexpr zelo_t to_rec(fx<I, K> a, unsigned err = 0) {
    return rec(norm_mant(a), unsigned(a.k), err);
}

// v, a's mantissa or its magnitude, aligned to word length w as the kernels
// align a's normalized form (right, toward -inf): w is at least a's
// normalized word length, or for a value without one, its held word length.
// Where the word lengths are constants, one shift either way (a left one
// where the normalization moved v further than the alignment takes it back).
template <class W, class I, class K>
ZELO_ALWAYS_INLINE constexpr int32_t at_wl(int32_t v, fx<I, K> a, W w) {
    if constexpr (is_wl<I> && is_wl<W>) {
        if constexpr (W::value >= I::value) return v >> (W::value - I::value);
        else return int32_t(uint32_t(v) << (I::value - W::value));
    } else if constexpr (!states<K>) {
        ZELO_FIXED_CHECK(unsigned(w) >= unsigned(a.i));
        return v >> (unsigned(w) - unsigned(a.i));
    } else {
        ZELO_FIXED_CHECK(unsigned(w) >= unsigned(a.k));
        return int32_t(uint32_t(v) << (unsigned(a.i) - unsigned(a.k))) >> (unsigned(w) - unsigned(a.k));
    }
}

// frac() of a non-negative value at its normalized word length: the bits
// below the binary point, moved to the top of the word and back down to that
// word length (the held word length is at most 31).
template <class I, class K>
ZELO_ALWAYS_INLINE constexpr fx<K, K> frac_nonneg(fx<I, K> a) {
    static_assert(states<K>);
    ZELO_FIXED_CHECK(a.m >= 0 && unsigned(a.i) <= 31u);
    uint32_t f = ((uint32_t(a.m) << unsigned(a.i)) & 0x7fffffffu) >> unsigned(a.k);
    fx<K, K> r{int32_t(f), a.k, a.k};
    ZELO_FIXED_CHECK(rec_eq(to_rec(r), rec(frac_mant(to_rec(a)), unsigned(a.k))));
    return r;
}

// A value whose range spans several word lengths, normalized as the general
// kernels do it, at run time.
template <class I>
ZELO_ALWAYS_INLINE constexpr zelo_t to_rec_general(fx<I, lazy> a, unsigned err) {
    return normalize(a.m, unsigned(a.i), err);
}

// The same value, held as it is, whatever normalize() would make of it (debug
// checks only).
template <class I, class K>
ZELO_ALWAYS_INLINE constexpr zelo_t held_normalized(fx<I, K> a) { return normalize(a.m, unsigned(a.i), 0); }
template <class S, class K, class Sh>
ZELO_ALWAYS_INLINE constexpr int32_t narrow(fprod<S, K, Sh> a) { return sar64_low(a.p, unsigned(a.sh)); }

// What the general kernel holds for an operand (debug checks only).
template <class I, class K>
ZELO_ALWAYS_INLINE constexpr zelo_t general_of(fx<I, K> a) {
    if constexpr (states<K>) return to_rec(a);
    else return held_normalized(a);
}
template <class S, class K, class Sh>
ZELO_ALWAYS_INLINE constexpr zelo_t general_of(fprod<S, K, Sh> a) { return normalize(narrow(a), unsigned(a.s), 0); }

// A factor's pre-shift: its normalized mantissa, held << (i - k), shifted
// right by the other factor's word length ko, as the held mantissa shifted
// left by .up, right by .right and left by .left, which the product's own
// shift takes over (no bit is lost either way: the normalized mantissa fits
// 32 bits). Constant word lengths fold it to one shift at most; a constant
// normalization before a run-time ko is made first (.up), run-time ones fold
// where they cancel.
template <class U, class R, class L>
struct PreShift {
    [[no_unique_address]] U up;
    [[no_unique_address]] R right;
    [[no_unique_address]] L left;
};
template <class I, class K, class KO>
ZELO_ALWAYS_INLINE constexpr auto pre_shift(I i, K k, KO ko) {
    if constexpr (is_wl<I> && is_wl<K> && is_wl<KO>) {
        constexpr unsigned d = I::value - K::value;
        if constexpr (d >= KO::value) return PreShift<wl<0>, wl<0>, wl<d - KO::value>>{};
        else return PreShift<wl<0>, wl<KO::value - d>, wl<0>>{};
    } else if constexpr (is_wl<I> && is_wl<K>) {
        return PreShift<wl<I::value - K::value>, unsigned, wl<0>>{{}, unsigned(ko), {}};
    } else {
        unsigned d = unsigned(i) - unsigned(k), o = unsigned(ko), both = d < o ? d : o;
        return PreShift<wl<0>, unsigned, unsigned>{{}, o - both, d - both};
    }
}

// The product rule (product()): each normalized mantissa pre-shifted by the
// other's word length, word length the sum. For operands whose product is
// not +2^31 and whose word lengths add up to 31 at most.
template <class I1, class K1, class I2, class K2>
ZELO_ALWAYS_INLINE constexpr auto operator*(fx<I1, K1> a, fx<I2, K2> b) {
    static_assert(states<K1> && states<K2>, "normalize a factor first (norm)");
    auto s = wl_sum(a.k, b.k);
    auto pa = pre_shift(a.i, a.k, b.k);
    auto pb = pre_shift(b.i, b.k, a.k);
    auto sh = [&] {
        if constexpr (is_wl<decltype(s)> && is_wl<decltype(pa.left)> && is_wl<decltype(pb.left)>)
            return wl<31u - decltype(s)::value - decltype(pa.left)::value - decltype(pb.left)::value>{};
        else return 31u - unsigned(s) - unsigned(pa.left) - unsigned(pb.left);
    }();
    ZELO_FIXED_CHECK(unsigned(s) <= 31u && unsigned(pa.left) + unsigned(pb.left) <= 31u - unsigned(s));
    int32_t x = int32_t(uint32_t(a.m) << unsigned(pa.up)) >> unsigned(pa.right);
    int32_t y = int32_t(uint32_t(b.m) << unsigned(pb.up)) >> unsigned(pb.right);
    fprod<decltype(s), lazy, decltype(sh)> r{smul64(x, y), s, sh};
    ZELO_FIXED_CHECK(rec_eq(general_of(r), product(to_rec(a), to_rec(b))));
    return r;
}

// The factor 1 (kOne, 2^30 at word length 1), whose product with b the rule
// makes exact: b's normalized mantissa >> 1 at word length 1 + b's, for b at
// word lengths up to 30.
struct fx_unit {};
template <class I, class K>
ZELO_ALWAYS_INLINE constexpr auto operator*(fx_unit, fx<I, K> b) {
    static_assert(states<K>, "normalize a factor first (norm)");
    auto s = wl_sum(wl<1>{}, b.k);
    fx<decltype(s), lazy> r{norm_mant(b) >> 1, s, {}};
    ZELO_FIXED_CHECK(unsigned(b.k) <= 30u && rec_eq(held_normalized(r), product(kOne, to_rec(b))));
    return r;
}

// The product's low word at its word length.
template <class S, class K, class Sh>
ZELO_ALWAYS_INLINE constexpr fx<S, K> held(fprod<S, K, Sh> a) { return {narrow(a), a.s, {}}; }

// States that normalize() gives a value a word length of at most B (its range
// says so), so that it may enter a sum with an operand of word length B or more
// while held at a larger one.
template <unsigned B, class I, class K>
ZELO_ALWAYS_INLINE constexpr fx<I, atmost<B>> within(fx<I, K> a) {
    ZELO_FIXED_CHECK(held_normalized(a).iwl <= B);
    return {a.m, a.i, {}};
}
template <unsigned B, class S, class K, class Sh>
ZELO_ALWAYS_INLINE constexpr fprod<S, atmost<B>, Sh> within(fprod<S, K, Sh> a) {
    ZELO_FIXED_CHECK(general_of(a).iwl <= B);
    return {a.p, a.s, a.sh};
}

// An operand of a sum, aligned to word length r as addsub() aligns its
// normalized form. A value whose normalized word length is not stated may
// enter where the other operand's fixes r (its own, as held, is at most r - 1).
template <class R, class I, class K>
ZELO_ALWAYS_INLINE constexpr int32_t aligned(fx<I, K> a, R r) { return at_wl(a.m, a, r); }
template <class R, class S, class K, class Sh>
ZELO_ALWAYS_INLINE constexpr int32_t aligned(fprod<S, K, Sh> a, R r) {
    // the narrowed product moved right by r - s, in one shift
    ZELO_FIXED_CHECK(unsigned(r) >= unsigned(a.s));
    return sar64_low(a.p, unsigned(a.sh) + (unsigned(r) - unsigned(a.s)));
}

// The normalized word length an operand brings to a sum: its own, or for a
// value without one (lazy, a product) its held word length, which the other
// operand's must then reach.
template <class K, class I>
ZELO_ALWAYS_INLINE constexpr auto bound_wl(K k, I i) {
    if constexpr (std::is_same_v<K, lazy>) return i;
    else if constexpr (is_atmost<K>) return wl<[]<unsigned B>(atmost<B>) { return B; }(K{})>{};
    else return k;
}
template <class I, class K>
ZELO_ALWAYS_INLINE constexpr auto sum_wl(fx<I, K> a) { return bound_wl(a.k, a.i); }
template <class S, class K, class Sh>
ZELO_ALWAYS_INLINE constexpr auto sum_wl(fprod<S, K, Sh> a) { return bound_wl(K{}, a.s); }
template <class T>
inline constexpr bool states_wl = false;
template <class I, class K>
inline constexpr bool states_wl<fx<I, K>> = states<K>;

// The sum rule (addsub()): word length max + 1, both operands aligned to it;
// for sums that stay within word length 31.
template <bool kSub, class A, class B>
ZELO_ALWAYS_INLINE constexpr auto addsub_fx(A a, B b) {
    auto wa = sum_wl(a);
    auto wb = sum_wl(b);
    // r is max + 1 of the stated word lengths; an operand without one enters
    // below the other's, so a single stated one decides r alone
    auto r = [&] {
        if constexpr (states_wl<A> && !states_wl<B>) return wl_sum(wa, wl<1>{});
        else if constexpr (states_wl<B> && !states_wl<A>) return wl_sum(wb, wl<1>{});
        else return wl_above(wa, wb);
    }();
    // an operand without a stated word length must not decide r
    ZELO_FIXED_CHECK((states_wl<A> || unsigned(wa) <= unsigned(wb)) &&
                     (states_wl<B> || unsigned(wb) <= unsigned(wa)) && unsigned(r) <= 31u);
    int32_t x = aligned(a, r), y = aligned(b, r);
    fx<decltype(r), lazy> s{kSub ? x - y : x + y, r, {}};
    ZELO_FIXED_CHECK(rec_eq(held_normalized(s), addsub(general_of(a), general_of(b), kSub)));
    return s;
}
template <class T>
inline constexpr bool is_fixed = false;
template <class I, class K>
inline constexpr bool is_fixed<fx<I, K>> = true;
template <class S, class K, class Sh>
inline constexpr bool is_fixed<fprod<S, K, Sh>> = true;
template <class A, class B>
    requires(is_fixed<A> && is_fixed<B>)
ZELO_ALWAYS_INLINE constexpr auto operator+(A a, B b) { return addsub_fx<false>(a, b); }
template <class A, class B>
    requires(is_fixed<A> && is_fixed<B>)
ZELO_ALWAYS_INLINE constexpr auto operator-(A a, B b) { return addsub_fx<true>(a, b); }

// States the word length normalize() gives a value: the one its range fixes.
template <unsigned K, class I, class K0>
ZELO_ALWAYS_INLINE constexpr fx<I, wl<K>> norm(fx<I, K0> a) {
    if constexpr (is_wl<I>) static_assert(K <= I::value);
    fx<I, wl<K>> r{a.m, a.i, {}};
    ZELO_FIXED_CHECK(rec_eq(held_normalized(a), to_rec(r)));
    return r;
}
template <unsigned K, class S, class K0, class Sh>
ZELO_ALWAYS_INLINE constexpr auto norm(fprod<S, K0, Sh> a) { return norm<K>(held(a)); }
template <class I, class K0>
ZELO_ALWAYS_INLINE constexpr fx<I, unsigned> norm(fx<I, K0> a, unsigned k) {
    fx<I, unsigned> r{a.m, a.i, k};
    ZELO_FIXED_CHECK(rec_eq(held_normalized(a), to_rec(r)));
    return r;
}

// norm(a, k), held at that word length: for a run-time k that the next steps
// take as it is (a sum that feeds the next sum).
template <class I, class K0>
ZELO_ALWAYS_INLINE constexpr fx<unsigned, unsigned> normalized(fx<I, K0> a, unsigned k) {
    auto n = norm(a, k);
    return {norm_mant(n), k, k};
}

// The quotient rule (quotient()) where the quotient's word length R is known
// (a divisor whose integer part is not zero at the aligned word length gives
// that word length): the magnitudes aligned to the larger word length, the
// quotient at word length R, then the sign. For quotients below 2^31 at that
// word length. An operand known to be positive (kSigns) is its own magnitude.
// In two parts, so that a choice between two quotients on data can pick the
// operands of one division: the operands, then the quotient.
enum class Signs { any, positive_divisor, positive };
template <class R>
struct QuotOperands {
    uint64_t n;
    uint32_t d;
    bool neg;
    [[no_unique_address]] R r;
};
// The operands of a / b at the aligned word length w (max of the two,
// by default) and quotient word length r, constants or run-time numbers.
template <Signs kSigns = Signs::any, class I1, class K1, class I2, class K2, class R, class W>
ZELO_ALWAYS_INLINE constexpr QuotOperands<R> quot_operands(fx<I1, K1> a, fx<I2, K2> b, R r, W w) {
    static_assert(states<K1> && states<K2>, "normalize first (norm)");
    constexpr bool kSignedA = kSigns != Signs::positive, kSignedB = kSigns == Signs::any;
    ZELO_FIXED_CHECK((kSignedA || a.m > 0) && (kSignedB || b.m > 0));
    ZELO_FIXED_CHECK(unsigned(w) == unsigned(wl_max(a.k, b.k)));
    uint32_t ma = kSignedA ? mag(a.m) : uint32_t(a.m);
    uint64_t n = 0;
    if constexpr (is_wl<I1> && is_wl<W> && is_wl<R>) {
        // a dividend held above the aligned word length moves left: with the
        // quotient's shift, in one 64-bit shift
        constexpr int up = int(31u - R::value) + int(I1::value) - int(W::value);
        static_assert(up >= 0);
        if constexpr (I1::value > W::value) n = uint64_t(ma) << up;
        else n = uint64_t(ma >> (W::value - I1::value)) << (31u - R::value);
    } else {
        // aligned in 32 bits first: the quotient's shift is then a constant
        // one where r is (a 64-bit shift by a variable count is a library call
        // on ARMv6-M)
        n = uint64_t(uint32_t(at_wl(int32_t(ma), a, w))) << (31u - unsigned(r));
    }
    uint32_t B = uint32_t(at_wl(kSignedB ? int32_t(mag(b.m)) : b.m, b, w));
    return {n, B, kSignedA && (kSignedB ? (a.m ^ b.m) < 0 : a.m < 0), r};
}
template <unsigned R, Signs kSigns = Signs::any, class I1, class K1, class I2, class K2>
ZELO_ALWAYS_INLINE constexpr QuotOperands<wl<R>> quot_operands(fx<I1, K1> a, fx<I2, K2> b) {
    return quot_operands<kSigns>(a, b, wl<R>{}, wl_max(a.k, b.k));
}
template <class R>
ZELO_ALWAYS_INLINE constexpr fx<R, lazy> quot(QuotOperands<R> op) {
    uint32_t q = udiv64_32(op.n, op.d);
    ZELO_FIXED_CHECK(q < 0x80000000u);
    return {apply_sign(q, op.neg), op.r, {}};
}
template <unsigned R, Signs kSigns = Signs::any, class I1, class K1, class I2, class K2>
ZELO_ALWAYS_INLINE constexpr fx<wl<R>, lazy> quot(fx<I1, K1> a, fx<I2, K2> b) {
    fx<wl<R>, lazy> r = quot(quot_operands<R, kSigns>(a, b));
    ZELO_FIXED_CHECK(rec_eq(held_normalized(r), quotient(to_rec(a), to_rec(b))));
    return r;
}

}  // namespace zelo::detail

#endif
