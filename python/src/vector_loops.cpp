// The ufunc inner loops of vector_loops.h.
//
// Every function has an element form, which runs the tails, the strided
// operands and the machines without a vector path: for the core functions with
// a vector form, the scalar kernel the exported function is made of, inlined
// from src/ (ceil and round: the exported function, their kernel is local to
// rounding.cpp); for the others, the elementary functions among them, the
// exported function itself (inlining their kernels measured 0 to 11 % slower
// per element than the call on x86-64).
//
// The vector forms (AVX2, four or eight records at a time) are the same integer
// steps as the scalar kernels of src/core/kernels.h and src/core/rounding.cpp,
// lane by lane: the same shifts (a variable shift by 32 or more gives what the
// scalar code's capped or guarded shift gives), the same 32 x 32 -> 64
// products, the same selects; the quotient's 64/32 division is a double
// estimate, one off at most, made exact by its remainder. Nothing else is
// rounded or approximated, so they return the scalar functions' bits for every
// record, including word lengths above 31 and any error set.
//
// Those of sin, cos, tan, exp, log2, log, log10, sinh, cosh and tanh are the
// fixed paths of src/circular/octant.h, src/explog/exp.h and src/explog/log2.h
// (in their form for cores that speculate) and the steps around them, step for
// step, on 8 or 16 records, with every answer the exported function gives from
// those steps alone (0, 1, exp's table ends, tan's pole); a lane outside them
// (a raw record, or one that takes a general composition: |x| > 2 pi for the
// octant, log2's reduced argument from 2^24 on, tan's cosine below 2 units) is
// the exported function's answer, one call per lane.
// python/tests/test_vector_loops.cpp and .ci/checks/80-vector-loops.sh hold
// them to the exported functions on random and edge records and on the golden
// vectors.
#include "vector_loops.h"

#include <zelo.h>

#include "circular/octant.h"
#include "circular/tan.h"
#include "core/kernels.h"
#include "explog/exp.h"
#include "explog/log2.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ZV_AVX2 1
#define ZV_TARGET __attribute__((target("avx2")))
// the lane steps of the elementary functions, inlined into one loop body
#define ZV_LANES __attribute__((target("avx2"), always_inline)) inline
// The vectors each elementary function's form interleaves (4 records each).
#ifndef ZV_WIDE_OCTANT
#define ZV_WIDE_OCTANT 2
#endif
#ifndef ZV_WIDE_EXP
#define ZV_WIDE_EXP 2
#endif
#ifndef ZV_WIDE_LOG
#define ZV_WIDE_LOG 4
#endif
#else
#define ZV_AVX2 0
#endif

namespace {

using namespace zelo::detail;

zelo_t load(const char *p) {
    zelo_t r;
    std::memcpy(&r, p, sizeof r);
    return r;
}
void store(char *p, zelo_t r) { std::memcpy(p, &r, sizeof r); }
void store(char *p, bool b) { *reinterpret_cast<npy_bool *>(p) = npy_bool(b); }

constexpr npy_intp kRec = npy_intp(sizeof(zelo_t));

// ---- element forms

// Each function is a struct: its exported name, its element form f, and where
// it has one, a vector form v over eight records (see below).
struct Add { static constexpr const char *name = "zelo_add"; static zelo_t f(zelo_t a, zelo_t b) { return addsub(a, b, false); } };
struct Sub { static constexpr const char *name = "zelo_sub"; static zelo_t f(zelo_t a, zelo_t b) { return addsub(a, b, true); } };
struct Mul { static constexpr const char *name = "zelo_mul"; static zelo_t f(zelo_t a, zelo_t b) { return mul_checked(a, b); } };
struct Div { static constexpr const char *name = "zelo_div"; static zelo_t f(zelo_t a, zelo_t b) { return div_checked(a, b); } };
struct Pow { static constexpr const char *name = "zelo_pow"; static zelo_t f(zelo_t a, zelo_t b) { return zelo_pow(a, b); } };

struct Eq { static constexpr const char *name = "zelo_eq"; static bool f(zelo_t a, zelo_t b) { return eq(a, b); } };
struct Neq { static constexpr const char *name = "zelo_neq"; static bool f(zelo_t a, zelo_t b) { return !eq(a, b); } };
struct Geq { static constexpr const char *name = "zelo_geq"; static bool f(zelo_t a, zelo_t b) { return geq(a, b); } };
struct Leq { static constexpr const char *name = "zelo_leq"; static bool f(zelo_t a, zelo_t b) { return leq(a, b); } };
struct Gtr { static constexpr const char *name = "zelo_gtr"; static bool f(zelo_t a, zelo_t b) { return gtr(a, b); } };
struct Lss { static constexpr const char *name = "zelo_lss"; static bool f(zelo_t a, zelo_t b) { return lss(a, b); } };

struct Neg { static constexpr const char *name = "zelo_neg"; static zelo_t f(zelo_t a) { return neg(a); } };
// zelo_abs is the mantissa's magnitude modulo 2^32 (kernels.h's abs is not).
struct Abs { static constexpr const char *name = "zelo_abs"; static zelo_t f(zelo_t a) { return rec_u(mag(a.mant), a.iwl, a.err); } };
struct Frac { static constexpr const char *name = "zelo_frac"; static zelo_t f(zelo_t a) { return with_mant(a, uint32_t(frac_mant(a))); } };
struct Floor { static constexpr const char *name = "zelo_floor"; static zelo_t f(zelo_t a) { return with_mant(a, uint32_t(a.mant) & ~frac_mask(a.iwl)); } };
struct Ceil { static constexpr const char *name = "zelo_ceil"; static zelo_t f(zelo_t a) { return zelo_ceil(a); } };
struct Round { static constexpr const char *name = "zelo_round"; static zelo_t f(zelo_t a) { return zelo_round(a); } };

struct Sqrt { static constexpr const char *name = "zelo_sqrt"; static zelo_t f(zelo_t a) { return zelo_sqrt(a); } };
struct Sin { static constexpr const char *name = "zelo_sin"; static zelo_t f(zelo_t a) { return zelo_sin(a); } };
struct Cos { static constexpr const char *name = "zelo_cos"; static zelo_t f(zelo_t a) { return zelo_cos(a); } };
struct Tan { static constexpr const char *name = "zelo_tan"; static zelo_t f(zelo_t a) { return zelo_tan(a); } };
struct Atan { static constexpr const char *name = "zelo_atan"; static zelo_t f(zelo_t a) { return zelo_atan(a); } };
struct Asin { static constexpr const char *name = "zelo_asin"; static zelo_t f(zelo_t a) { return zelo_asin(a); } };
struct Acos { static constexpr const char *name = "zelo_acos"; static zelo_t f(zelo_t a) { return zelo_acos(a); } };
struct Exp { static constexpr const char *name = "zelo_exp"; static zelo_t f(zelo_t a) { return zelo_exp(a); } };
struct Log2 { static constexpr const char *name = "zelo_log2"; static zelo_t f(zelo_t a) { return zelo_log2(a); } };
struct Log { static constexpr const char *name = "zelo_log"; static zelo_t f(zelo_t a) { return zelo_log(a); } };
struct Log10 { static constexpr const char *name = "zelo_log10"; static zelo_t f(zelo_t a) { return zelo_log10(a); } };
struct Sinh { static constexpr const char *name = "zelo_sinh"; static zelo_t f(zelo_t a) { return zelo_sinh(a); } };
struct Cosh { static constexpr const char *name = "zelo_cosh"; static zelo_t f(zelo_t a) { return zelo_cosh(a); } };
struct Tanh { static constexpr const char *name = "zelo_tanh"; static zelo_t f(zelo_t a) { return zelo_tanh(a); } };

template <class Op> constexpr bool kBinary = requires(zelo_t a) { Op::f(a, a); };
template <class Op> auto result_of() {
    if constexpr (kBinary<Op>) return Op::f(zelo_t{}, zelo_t{});
    else return Op::f(zelo_t{});
}

// The element loop, for any strides (a reduction passes its output as an input
// with step 0: each element is read after the previous one is stored).
template <class Op> void loop_scalar(char **args, const npy_intp *dimensions, const npy_intp *steps, void *) {
    npy_intp n = dimensions[0];
    using R = decltype(result_of<Op>());
    constexpr npy_intp kOut = npy_intp(sizeof(R) == 1 ? 1 : kRec);
    if constexpr (kBinary<Op>) {
        if (steps[0] == kRec && steps[1] == kRec && steps[2] == kOut) {
            const char *a = args[0], *b = args[1];
            char *o = args[2];
            for (npy_intp i = 0; i < n; ++i) store(o + i * kOut, Op::f(load(a + i * kRec), load(b + i * kRec)));
            return;
        }
        const char *a = args[0], *b = args[1];
        char *o = args[2];
        for (npy_intp i = 0; i < n; ++i, a += steps[0], b += steps[1], o += steps[2])
            store(o, Op::f(load(a), load(b)));
    } else {
        const char *a = args[0];
        char *o = args[1];
        if (steps[0] == kRec && steps[1] == kOut) {
            for (npy_intp i = 0; i < n; ++i) store(o + i * kOut, Op::f(load(a + i * kRec)));
            return;
        }
        for (npy_intp i = 0; i < n; ++i, a += steps[0], o += steps[1]) store(o, Op::f(load(a)));
    }
}

#if ZV_AVX2

// ---- AVX2 forms
//
// Two layouts. "Split": eight records as two vectors of eight 32-bit words,
// the mantissas and the upper words (iwl | err << 16), for the functions that
// work on both fields in 32 bits; the lanes then hold records 0 1 4 5 | 2 3 6 7,
// and joining undoes that. "Whole": four records as 64-bit lanes, for the
// product (32 x 32 -> 64 multiplies take the low word of each 64-bit lane) and
// the functions that change the mantissa alone.

struct Split {
    __m256i m, h;
};

ZV_TARGET inline Split split(const char *p) {
    __m256 a = _mm256_loadu_ps(reinterpret_cast<const float *>(p));
    __m256 b = _mm256_loadu_ps(reinterpret_cast<const float *>(p + 32));
    return {_mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))),
            _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)))};
}

ZV_TARGET inline void join(char *p, __m256i m, __m256i h) {
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), _mm256_unpacklo_epi32(m, h));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(p + 32), _mm256_unpackhi_epi32(m, h));
}

ZV_TARGET inline __m256i whole(const char *p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)); }
ZV_TARGET inline void put(char *p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), v); }

// Leading zeros of each 32-bit lane, x != 0. x without the bit below its top
// one converts to a float below 1.5 times its top bit, so rounding keeps the
// exponent; a lane with bit 31 set converts to a negative float, whose sign
// bit takes the difference below zero, where it is clamped.
ZV_TARGET inline __m256i clz32x8(__m256i x) {
    __m256i y = _mm256_andnot_si256(_mm256_srli_epi32(x, 1), x);
    __m256i e = _mm256_srli_epi32(_mm256_castps_si256(_mm256_cvtepi32_ps(y)), 23);
    return _mm256_max_epi32(_mm256_sub_epi32(_mm256_set1_epi32(158), e), _mm256_setzero_si256());
}

// norm_shift: max(min(clz(|mant| | 1), iwl), 1) - 1, lane by lane.
ZV_TARGET inline __m256i norm_shift8(__m256i mant, __m256i iwl) {
    __m256i lz = clz32x8(_mm256_or_si256(_mm256_abs_epi32(mant), _mm256_set1_epi32(1)));
    __m256i one = _mm256_set1_epi32(1);
    return _mm256_sub_epi32(_mm256_max_epu32(_mm256_min_epu32(lz, iwl), one), one);
}

// addsub: word length r = max + 1, both mantissas shifted right to it, the sum
// normalized; r > 31 saturates to zelo_max with OVERFLOW. For r <= 31 both
// shifts are 1 ... 31.
template <bool kSub> ZV_TARGET inline void addsub8(const char *pa, const char *pb, char *po) {
    Split a = split(pa), b = split(pb);
    __m256i low = _mm256_set1_epi32(0xffff);
    __m256i ia = _mm256_and_si256(a.h, low), ib = _mm256_and_si256(b.h, low);
    __m256i err = _mm256_andnot_si256(low, _mm256_or_si256(a.h, b.h));
    __m256i r = _mm256_add_epi32(_mm256_max_epu32(ia, ib), _mm256_set1_epi32(1));
    __m256i x = _mm256_srav_epi32(a.m, _mm256_sub_epi32(r, ia));
    __m256i y = _mm256_srav_epi32(b.m, _mm256_sub_epi32(r, ib));
    __m256i s = kSub ? _mm256_sub_epi32(x, y) : _mm256_add_epi32(x, y);
    __m256i sh = norm_shift8(s, r);
    __m256i m = _mm256_sllv_epi32(s, sh);
    __m256i h = _mm256_or_si256(_mm256_sub_epi32(r, sh), err);
    __m256i sat = _mm256_cmpgt_epi32(r, _mm256_set1_epi32(31));
    m = _mm256_blendv_epi8(m, _mm256_set1_epi32(kMantMax), sat);
    h = _mm256_blendv_epi8(h, _mm256_or_si256(err, _mm256_set1_epi32(31 | kOverflow << 16)), sat);
    join(po, m, h);
}

// One byte 0 or 1 per record from the sign bits of eight split lanes, in the
// records' order: entry k of the table spreads the bits of k.
struct BoolBytes {
    uint64_t v[256];
    constexpr BoolBytes() : v() {
        constexpr unsigned record_of_lane[8] = {0, 1, 4, 5, 2, 3, 6, 7};
        for (unsigned k = 0; k < 256; ++k)
            for (unsigned j = 0; j < 8; ++j)
                if ((k >> j) & 1u) v[k] |= uint64_t(1) << (8u * record_of_lane[j]);
    }
};
constexpr BoolBytes kBoolBytes{};

ZV_TARGET inline void put_bools(char *p, __m256i mask) {
    uint64_t bytes = kBoolBytes.v[_mm256_movemask_ps(_mm256_castsi256_ps(mask))];
    std::memcpy(p, &bytes, sizeof bytes);
}

// align_pair: the finer mantissa shifted right by the difference of the word
// lengths; a difference of 32 or more leaves its sign, as sar(x, 31) does.
enum class Cmp { eq, neq, lss, gtr, leq, geq };
template <Cmp kC> ZV_TARGET inline void compare8(const char *pa, const char *pb, char *po) {
    Split a = split(pa), b = split(pb);
    __m256i low = _mm256_set1_epi32(0xffff), zero = _mm256_setzero_si256();
    __m256i ia = _mm256_and_si256(a.h, low), ib = _mm256_and_si256(b.h, low);
    __m256i x = _mm256_srav_epi32(a.m, _mm256_max_epi32(_mm256_sub_epi32(ib, ia), zero));
    __m256i y = _mm256_srav_epi32(b.m, _mm256_max_epi32(_mm256_sub_epi32(ia, ib), zero));
    __m256i ones = _mm256_set1_epi32(-1);
    __m256i c;
    if constexpr (kC == Cmp::eq) c = _mm256_cmpeq_epi32(x, y);
    else if constexpr (kC == Cmp::neq) c = _mm256_xor_si256(_mm256_cmpeq_epi32(x, y), ones);
    else if constexpr (kC == Cmp::lss) c = _mm256_cmpgt_epi32(y, x);
    else if constexpr (kC == Cmp::gtr) c = _mm256_cmpgt_epi32(x, y);
    else if constexpr (kC == Cmp::leq) c = _mm256_xor_si256(_mm256_cmpgt_epi32(x, y), ones);
    else c = _mm256_xor_si256(_mm256_cmpgt_epi32(y, x), ones);
    put_bools(po, c);
}

// product_loss and mul_checked on four whole records. Word length s = ia + ib;
// the pre-shifted product shifted left by s, q, holds the result's mantissa
// in bits 31 ... 62 and is +2^31 (top) when q >= 2^62; the exact product
// minus q without its low 31 bits is the loss, against 2^53 >> sh (2^54 for
// top) as in kernels.h. s > 31, and top at s = 31, saturate with OVERFLOW.
ZV_TARGET inline __m256i mul4(__m256i a, __m256i b) {
    __m256i low16 = _mm256_set1_epi64x(0xffff);
    __m256i ia = _mm256_and_si256(_mm256_srli_epi64(a, 32), low16);
    __m256i ib = _mm256_and_si256(_mm256_srli_epi64(b, 32), low16);
    __m256i err = _mm256_and_si256(_mm256_or_si256(a, b), _mm256_set1_epi64x(int64_t(0xffff000000000000u)));
    __m256i s = _mm256_add_epi64(ia, ib);   // upper words 0
    // (a >> ib) (b >> ia) << s; the products read the low word of each lane
    __m256i pre = _mm256_mul_epi32(_mm256_srav_epi32(a, ib), _mm256_srav_epi32(b, ia));
    __m256i q = _mm256_sllv_epi64(pre, s);
    __m256i m = _mm256_srli_epi64(q, 31);   // low word: the shifted product p
    __m256i top = _mm256_cmpgt_epi64(q, _mm256_set1_epi64x(0x3fffffffffffffff));
    __m256i loss = _mm256_sub_epi64(_mm256_mul_epi32(a, b),
                                    _mm256_andnot_si256(_mm256_set1_epi64x(0x7fffffff), q));
    __m256i sh = norm_shift8(m, s);          // upper words: min with s's 0, so 0
    __m256i lo32 = _mm256_set1_epi64x(0xffffffff);
    __m256i mant = _mm256_and_si256(_mm256_sllv_epi32(m, sh), lo32);
    __m256i iwl = _mm256_sub_epi64(s, sh);
    __m256i lim = _mm256_srlv_epi64(_mm256_set1_epi64x(int64_t(1) << 53), sh);
    // +2^31: 2^30 at word length s + 1
    mant = _mm256_blendv_epi8(mant, _mm256_set1_epi64x(0x40000000), top);
    iwl = _mm256_blendv_epi8(iwl, _mm256_add_epi64(s, _mm256_set1_epi64x(1)), top);
    lim = _mm256_blendv_epi8(lim, _mm256_set1_epi64x(int64_t(1) << 54), top);
    // |loss| > lim: loss + lim > 2 lim unsigned, compared with the sign bits flipped
    __m256i flip = _mm256_set1_epi64x(int64_t(0x8000000000000000u));
    __m256i lost = _mm256_cmpgt_epi64(_mm256_xor_si256(_mm256_add_epi64(loss, lim), flip),
                                      _mm256_xor_si256(_mm256_add_epi64(lim, lim), flip));
    __m256i under = _mm256_and_si256(lost, _mm256_set1_epi64x(int64_t(kUnderflow) << 48));
    __m256i r = _mm256_or_si256(_mm256_or_si256(mant, _mm256_slli_epi64(iwl, 32)), _mm256_or_si256(err, under));
    // saturation: zelo_min when the signs differ, zelo_max otherwise (top is a
    // positive product)
    __m256i neg = _mm256_srai_epi32(_mm256_xor_si256(a, b), 31);
    __m256i sat_rec = _mm256_or_si256(_mm256_and_si256(_mm256_xor_si256(neg, _mm256_set1_epi64x(kMantMax)), lo32),
                                      _mm256_or_si256(err, _mm256_set1_epi64x(int64_t(31 | kOverflow << 16) << 32)));
    __m256i s31 = _mm256_set1_epi64x(31);
    __m256i sat = _mm256_or_si256(_mm256_cmpgt_epi64(s, s31), _mm256_and_si256(top, _mm256_cmpeq_epi64(s, s31)));
    return _mm256_blendv_epi8(r, sat_rec, sat);
}

// 64-bit lane helpers: the unsigned maximum, and a mask of a 32-bit lane
// condition (the low words' sign bits) over the whole 64-bit lane.
ZV_TARGET inline __m256i flip64(__m256i v) { return _mm256_xor_si256(v, _mm256_set1_epi64x(int64_t(0x8000000000000000u))); }
ZV_TARGET inline __m256i gt_u64(__m256i a, __m256i b) { return _mm256_cmpgt_epi64(flip64(a), flip64(b)); }
ZV_TARGET inline __m256i low_sign64(__m256i v) {
    return _mm256_shuffle_epi32(_mm256_srai_epi32(v, 31), _MM_SHUFFLE(2, 2, 0, 0));
}
ZV_TARGET inline __m256i sel(__m256i c, __m256i yes, __m256i no) { return _mm256_blendv_epi8(no, yes, c); }

// A non-negative 64-bit lane below 2^52 as a double, exactly, and back.
ZV_TARGET inline __m256d to_double(__m256i v) {
    __m256d magic = _mm256_set1_pd(4503599627370496.0);   // 2^52
    return _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(v, _mm256_castpd_si256(magic))), magic);
}
ZV_TARGET inline __m256i from_double(__m256d d) {
    __m256d magic = _mm256_set1_pd(4503599627370496.0);
    return _mm256_sub_epi64(_mm256_castpd_si256(_mm256_add_pd(d, magic)), _mm256_castpd_si256(magic));
}

// udiv64_32: floor(n / d) for n < 2^63, 0 < d < 2^32 and a quotient below 2^32.
// The double quotient of n (rounded once) and d is within 2^-19 of n / d, so
// its integer part is floor(n / d) or one off; the remainder corrects it.
ZV_TARGET inline __m256i udiv64_32x4(__m256i n, __m256i d) {
    __m256i lo32 = _mm256_set1_epi64x(0xffffffff);
    __m256d nd = _mm256_add_pd(_mm256_mul_pd(to_double(_mm256_srli_epi64(n, 32)), _mm256_set1_pd(4294967296.0)),
                               to_double(_mm256_and_si256(n, lo32)));
    __m256d qd = _mm256_round_pd(_mm256_div_pd(nd, to_double(d)), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    __m256i q = from_double(qd);
    __m256i qdp = _mm256_add_epi64(_mm256_mul_epu32(q, d), _mm256_slli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(q, 32), d), 32));
    __m256i rem = _mm256_sub_epi64(n, qdp);
    __m256i below = _mm256_cmpgt_epi64(_mm256_setzero_si256(), rem);
    __m256i above = _mm256_cmpgt_epi64(rem, _mm256_sub_epi64(d, _mm256_set1_epi64x(1)));
    // below: -1 (all ones); above: +1
    return _mm256_sub_epi64(_mm256_add_epi64(q, below), above);
}

// saturate(neg, err | bits) in 64-bit lanes: err in place, neg a lane mask.
ZV_TARGET inline __m256i saturate4(__m256i neg, __m256i err, unsigned bits) {
    __m256i m = _mm256_and_si256(_mm256_xor_si256(neg, _mm256_set1_epi64x(kMantMax)), _mm256_set1_epi64x(0xffffffff));
    return _mm256_or_si256(_mm256_or_si256(m, err), _mm256_set1_epi64x(int64_t(31u | bits << 16) << 32));
}

// quotient_loss and div_checked (kCheck) or quotient on four whole records,
// every step of kernels.h on 64-bit lanes; the answers that end it early (x /
// 0, a divisor or dividend that vanished in alignment, word lengths beyond 31)
// are blended in afterwards, the earliest last.
template <bool kCheck = true> ZV_TARGET inline __m256i div4(__m256i a, __m256i b) {
    __m256i lo32 = _mm256_set1_epi64x(0xffffffff), low16 = _mm256_set1_epi64x(0xffff);
    __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi64x(1), k31 = _mm256_set1_epi64x(31);
    __m256i ia = _mm256_and_si256(_mm256_srli_epi64(a, 32), low16);
    __m256i ib = _mm256_and_si256(_mm256_srli_epi64(b, 32), low16);
    __m256i err = _mm256_and_si256(_mm256_or_si256(a, b), _mm256_set1_epi64x(int64_t(0xffff000000000000u)));
    __m256i neg_q = low_sign64(_mm256_xor_si256(a, b)), neg_a = low_sign64(a);
    __m256i A0 = _mm256_and_si256(_mm256_abs_epi32(a), lo32), B0 = _mm256_and_si256(_mm256_abs_epi32(b), lo32);
    __m256i b_finer = _mm256_cmpgt_epi64(ia, ib), a_finer = _mm256_cmpgt_epi64(ib, ia);
    __m256i B = sel(b_finer, _mm256_srlv_epi64(B0, _mm256_sub_epi64(ia, ib)), B0);
    __m256i A = sel(a_finer, _mm256_srlv_epi64(A0, _mm256_sub_epi64(ib, ia)), A0);
    __m256i w = sel(a_finer, ib, ia);
    // r: w, or w + clz(B) - ib + ia where the divisor has no integer part
    __m256i clz_b = _mm256_and_si256(clz32x8(_mm256_or_si256(B, one)), lo32);
    __m256i no_int = _mm256_cmpeq_epi64(_mm256_srlv_epi64(B, _mm256_sub_epi64(k31, ib)), zero);
    __m256i r0 = sel(no_int, _mm256_add_epi64(_mm256_sub_epi64(_mm256_add_epi64(w, clz_b), ib), ia), w);
    __m256i q = udiv64_32x4(_mm256_sllv_epi64(A, _mm256_sub_epi64(k31, r0)), _mm256_or_si256(B, _mm256_cmpeq_epi64(B, zero)));
    // a quotient of 2^31 or more: -2^31 exactly where negative, else one bit coarser
    __m256i wide = _mm256_cmpgt_epi64(q, _mm256_set1_epi64x(0x7fffffff));
    __m256i exact_min = _mm256_and_si256(_mm256_and_si256(wide, neg_q), _mm256_cmpeq_epi64(q, _mm256_set1_epi64x(0x80000000)));
    q = sel(wide, _mm256_srli_epi64(q, 1), q);
    __m256i r = sel(wide, _mm256_add_epi64(r0, one), r0);
    // the loss, scaled by 2^K: c = ia - ib + 31 - r
    __m256i c = _mm256_sub_epi64(_mm256_add_epi64(_mm256_sub_epi64(ia, ib), k31), r);
    __m256i c_pos = _mm256_cmpgt_epi64(c, zero);
    __m256i up = _mm256_and_si256(c_pos, c), K = _mm256_andnot_si256(c_pos, _mm256_sub_epi64(zero, c));
    __m256i qb = _mm256_sllv_epi64(_mm256_mul_epu32(q, B0), K);
    __m256i loss = _mm256_sub_epi64(_mm256_sllv_epi64(A0, up), qb);
    __m256i unit = _mm256_sllv_epi64(B0, _mm256_add_epi64(_mm256_sub_epi64(k31, r), K));
    __m256i lim = _mm256_srli_epi64(sel(gt_u64(qb, unit), qb, unit), 8);
    __m256i lost = gt_u64(_mm256_add_epi64(loss, lim), _mm256_add_epi64(lim, lim));
    // normalized, then negated where the signs differ
    __m256i sh = norm_shift8(q, r);
    __m256i mant = _mm256_sllv_epi32(q, sh);
    mant = _mm256_and_si256(_mm256_sub_epi32(_mm256_xor_si256(mant, neg_q), neg_q), lo32);
    __m256i under = _mm256_set1_epi64x(kCheck ? int64_t(kUnderflow) << 48 : 0);
    __m256i res = _mm256_or_si256(_mm256_or_si256(mant, _mm256_slli_epi64(_mm256_sub_epi64(r, sh), 32)),
                                  _mm256_or_si256(err, _mm256_and_si256(lost, under)));
    // the early answers, the latest step first
    res = sel(_mm256_cmpgt_epi64(r, k31), saturate4(neg_q, err, kOverflow), res);
    res = sel(exact_min, _mm256_or_si256(_mm256_or_si256(_mm256_set1_epi64x(0x80000000), _mm256_slli_epi64(r0, 32)), err), res);
    res = sel(_mm256_cmpgt_epi64(r0, k31), saturate4(neg_q, err, kOverflow), res);
    res = sel(_mm256_cmpgt_epi64(w, k31), saturate4(neg_q, err, kOverflow), res);
    // a dividend that vanished: zero at word length 0, lost where |a / b| > 2^-8
    __m256i d = _mm256_sub_epi64(ib, ia);
    d = sel(_mm256_cmpgt_epi64(d, _mm256_set1_epi64x(40)), _mm256_set1_epi64x(40), d);
    __m256i lost_a = gt_u64(_mm256_slli_epi64(A0, 8), _mm256_sllv_epi64(B0, d));
    res = sel(_mm256_and_si256(a_finer, _mm256_cmpeq_epi64(A, zero)), _mm256_or_si256(err, _mm256_and_si256(lost_a, under)), res);
    res = sel(_mm256_and_si256(b_finer, _mm256_cmpeq_epi64(B, zero)), saturate4(neg_q, err, kDomain), res);
    res = sel(_mm256_cmpeq_epi64(B0, zero), saturate4(neg_a, err, kDomain), res);
    return res;
}

// The fraction mask low_mask31(iwl) of four whole records, in the low words:
// a shift of 31 or more (64 or more included) leaves none.
ZV_TARGET inline __m256i frac_mask4(__m256i v) {
    __m256i iwl = _mm256_and_si256(_mm256_srli_epi64(v, 32), _mm256_set1_epi64x(0xffff));
    return _mm256_srlv_epi64(_mm256_set1_epi64x(0x7fffffff), iwl);
}

// clear_frac of rounding.cpp: (mant + add) without the fraction bits, and the
// largest mantissa where a non-negative mantissa carried into bit 31. add and
// mask are 0 in the upper words, which the sum and the mask then leave alone.
ZV_TARGET inline __m256i clear_frac4(__m256i v, __m256i add, __m256i mask) {
    __m256i c = _mm256_andnot_si256(mask, _mm256_add_epi32(v, add));
    __m256i carried = _mm256_srai_epi32(_mm256_andnot_si256(v, c), 31);   // upper words 0
    return _mm256_blendv_epi8(c, _mm256_set1_epi64x(kMantMax), carried);
}

ZV_TARGET inline __m256i low_words(__m256i v, __m256i m) { return _mm256_blend_epi32(v, m, 0x55); }

enum class Un { neg, abs, frac, floor, ceil, round };
template <Un kU> ZV_TARGET inline __m256i unary4(__m256i v) {
    if constexpr (kU == Un::neg) return low_words(v, _mm256_sub_epi32(_mm256_setzero_si256(), v));
    if constexpr (kU == Un::abs) return low_words(v, _mm256_abs_epi32(v));
    __m256i mask = frac_mask4(v);
    if constexpr (kU == Un::floor) return _mm256_andnot_si256(mask, v);
    if constexpr (kU == Un::ceil) return clear_frac4(v, mask, mask);
    if constexpr (kU == Un::round) {
        // half a unit, less one step below 0
        __m256i nonneg = _mm256_srli_epi32(_mm256_andnot_si256(v, _mm256_set1_epi64x(0x80000000)), 31);
        return clear_frac4(v, _mm256_srli_epi32(_mm256_add_epi32(mask, nonneg), 1), mask);
    }
    if constexpr (kU == Un::frac) {
        __m256i sign = _mm256_srai_epi32(v, 31);
        __m256i f = _mm256_and_si256(_mm256_abs_epi32(v), mask);
        return low_words(v, _mm256_sub_epi32(_mm256_xor_si256(f, sign), sign));
    }
}

// The vector forms over eight records: in pa (and pb), out po.
template <class Op> struct Vec {};
template <> struct Vec<Add> { ZV_TARGET static void v(const char *a, const char *b, char *o) { addsub8<false>(a, b, o); } };
template <> struct Vec<Sub> { ZV_TARGET static void v(const char *a, const char *b, char *o) { addsub8<true>(a, b, o); } };
template <> struct Vec<Div> {
    ZV_TARGET static void v(const char *a, const char *b, char *o) {
        put(o, div4(whole(a), whole(b)));
        put(o + 32, div4(whole(a + 32), whole(b + 32)));
    }
};
template <> struct Vec<Mul> {
    ZV_TARGET static void v(const char *a, const char *b, char *o) {
        put(o, mul4(whole(a), whole(b)));
        put(o + 32, mul4(whole(a + 32), whole(b + 32)));
    }
};
#define ZV_CMP(Op, c) \
    template <> struct Vec<Op> { ZV_TARGET static void v(const char *a, const char *b, char *o) { compare8<Cmp::c>(a, b, o); } };
ZV_CMP(Eq, eq)
ZV_CMP(Neq, neq)
ZV_CMP(Lss, lss)
ZV_CMP(Gtr, gtr)
ZV_CMP(Leq, leq)
ZV_CMP(Geq, geq)
#undef ZV_CMP
#define ZV_UN(Op, u)                                                   \
    template <> struct Vec<Op> {                                      \
        ZV_TARGET static void v(const char *a, char *o) {             \
            put(o, unary4<Un::u>(whole(a)));                          \
            put(o + 32, unary4<Un::u>(whole(a + 32)));                \
        }                                                             \
    };
ZV_UN(Neg, neg)
ZV_UN(Abs, abs)
ZV_UN(Frac, frac)
ZV_UN(Floor, floor)
ZV_UN(Ceil, ceil)
ZV_UN(Round, round)
#undef ZV_UN

// ---- the elementary functions: their fixed paths, lane by lane
//
// A vector form evaluates the fixed path of circular/octant.h, explog/exp.h or
// explog/log2.h (the one the exported function takes for most records, in its
// form for cores that speculate) on every lane, and marks the lanes where that
// path's predicate holds; the exported function answers the others one by one.
// Every step is the scalar step: the same products, the same shifts (a 64-bit
// shift right keeps the low word of the scalar code's arithmetic one wherever
// the count is at most 32 or the product is non-negative), the same selects.
// Values are held in whole 64-bit lanes, as their full value where the scalar
// code's ranges keep that below 2^31 (those the fixed path states), else
// masked to their low word.
//
// N vectors of four records, every operation applied to each in turn: a fixed
// path is a long chain of dependent steps, and interleaved, the N chains
// overlap in the core's window (one after the other, they did not: two
// interleaved took about 20 % less time than one for sin, four about 45 %
// less for log2).
template <int N> struct Wn {
    __m256i v[N];
};
template <int N> struct WDn {
    __m256d v[N];
};
#define ZV_EACH(T, expr)                             \
    T r;                                             \
    for (int k = 0; k < N; ++k) r.v[k] = (expr);      \
    return r
#define ZV_W2(name, f) \
    template <int N> ZV_LANES Wn<N> name(Wn<N> x, Wn<N> y) { ZV_EACH(Wn<N>, f(x.v[k], y.v[k])); }
ZV_W2(operator&, _mm256_and_si256)
ZV_W2(operator|, _mm256_or_si256)
ZV_W2(operator^, _mm256_xor_si256)
ZV_W2(operator+, _mm256_add_epi64)
ZV_W2(operator-, _mm256_sub_epi64)
ZV_W2(srlv, _mm256_srlv_epi64)
ZV_W2(sllv, _mm256_sllv_epi64)
ZV_W2(mulu, _mm256_mul_epu32)   // low words, unsigned
ZV_W2(muls, _mm256_mul_epi32)   // low words, signed
ZV_W2(gt, _mm256_cmpgt_epi64)
ZV_W2(andnot, _mm256_andnot_si256)   // ~x & y
ZV_W2(eq, _mm256_cmpeq_epi64)
// the same on the low words (int32 values whose upper words are ignored)
ZV_W2(add32, _mm256_add_epi32)
ZV_W2(sub32, _mm256_sub_epi32)
ZV_W2(srav32, _mm256_srav_epi32)
ZV_W2(sllv32, _mm256_sllv_epi32)
ZV_W2(srlv32, _mm256_srlv_epi32)
ZV_W2(gt32, _mm256_cmpgt_epi32)
#undef ZV_W2
template <int N> ZV_LANES Wn<N> sel(Wn<N> c, Wn<N> yes, Wn<N> no) { ZV_EACH(Wn<N>, sel(c.v[k], yes.v[k], no.v[k])); }
template <int N> ZV_LANES Wn<N> splat(int64_t x) { ZV_EACH(Wn<N>, _mm256_set1_epi64x(x)); }
template <int K, int N> ZV_LANES Wn<N> srli(Wn<N> x) { ZV_EACH(Wn<N>, _mm256_srli_epi64(x.v[k], K)); }
template <int K, int N> ZV_LANES Wn<N> slli(Wn<N> x) { ZV_EACH(Wn<N>, _mm256_slli_epi64(x.v[k], K)); }
template <int N> ZV_LANES Wn<N> abs32(Wn<N> x) { ZV_EACH(Wn<N>, _mm256_abs_epi32(x.v[k])); }
template <int N> ZV_LANES Wn<N> low_sign(Wn<N> x) { ZV_EACH(Wn<N>, low_sign64(x.v[k])); }
template <int K, int N> ZV_LANES Wn<N> srai32(Wn<N> x) { ZV_EACH(Wn<N>, _mm256_srai_epi32(x.v[k], K)); }
// a condition on the low words (a 32-bit mask there) over the whole lanes
template <int N> ZV_LANES Wn<N> spread(Wn<N> m) { ZV_EACH(Wn<N>, _mm256_shuffle_epi32(m.v[k], _MM_SHUFFLE(2, 2, 0, 0))); }
template <int N> ZV_LANES Wn<N> gather(const void *table, Wn<N> index) {   // 8-byte entries
    ZV_EACH(Wn<N>, _mm256_i64gather_epi64(static_cast<const long long *>(table), index.v[k], 8));
}
template <int N> ZV_LANES Wn<N> norm_shift(Wn<N> mant, Wn<N> iwl) { ZV_EACH(Wn<N>, norm_shift8(mant.v[k], iwl.v[k])); }
template <int N> ZV_LANES Wn<N> clz(Wn<N> x) { ZV_EACH(Wn<N>, clz32x8(x.v[k])); }   // x != 0
template <int N> ZV_LANES Wn<N> loadw(const char *p) { ZV_EACH(Wn<N>, whole(p + 32 * k)); }
template <int N> ZV_LANES WDn<N> to_double(Wn<N> x) { ZV_EACH(WDn<N>, to_double(x.v[k])); }
template <int N> ZV_LANES Wn<N> from_double(WDn<N> x) { ZV_EACH(Wn<N>, from_double(x.v[k])); }
template <int N> ZV_LANES WDn<N> operator*(WDn<N> x, WDn<N> y) { ZV_EACH(WDn<N>, _mm256_mul_pd(x.v[k], y.v[k])); }
template <int N> ZV_LANES WDn<N> operator/(WDn<N> x, WDn<N> y) { ZV_EACH(WDn<N>, _mm256_div_pd(x.v[k], y.v[k])); }
template <int N> ZV_LANES WDn<N> as_double(Wn<N> x) { ZV_EACH(WDn<N>, _mm256_castsi256_pd(x.v[k])); }
#undef ZV_EACH
template <int N> ZV_LANES unsigned lanes(Wn<N> c) {
    unsigned m = 0;
    for (int k = 0; k < N; ++k) m |= unsigned(_mm256_movemask_pd(_mm256_castsi256_pd(c.v[k]))) << (4 * k);
    return m;
}
template <int N> ZV_LANES Wn<N> lo32() { return splat<N>(0xffffffff); }
template <int N> ZV_LANES Wn<N> iwl_of(Wn<N> v) { return srli<32>(v) & splat<N>(0xffff); }
template <int N> ZV_LANES Wn<N> err_of(Wn<N> v) { return v & splat<N>(int64_t(0xffff000000000000u)); }

// The vector answers r of the records v, and where ok is clear (lanes all
// ones or all zeros) the exported function's answer instead.
template <class Op, int N> ZV_LANES void put_checked(char *o, Wn<N> v, Wn<N> r, Wn<N> ok) {
    constexpr unsigned kAll = (1u << (4 * N)) - 1u;
    unsigned good = lanes(ok);
    if (good == kAll) [[likely]] {
        for (int k = 0; k < N; ++k) put(o + 32 * k, r.v[k]);
        return;
    }
    // the inputs first: o may be the input itself
    alignas(32) zelo_t in[4 * N];
    for (int k = 0; k < N; ++k) _mm256_store_si256(reinterpret_cast<__m256i *>(in + 4 * k), v.v[k]);
    for (int k = 0; k < N; ++k) put(o + 32 * k, r.v[k]);
    for (unsigned j = 0; j < 4 * N; ++j)
        if (!((good >> j) & 1u)) store(o + j * kRec, Op::f(in[j]));
}

// udiv64_32 for a dividend n = num << sh (num < 2^31, sh <= 30) and a divisor
// 0 < d < 2^32 with a quotient below 2^31, given dd, the double d 2^-sh: num /
// dd rounded to nearest is the double quotient of n and d (both exact), never
// below n / d and less than 2^-21 above it, so the integer nearest to it is
// floor(n / d) or one more, which the sign of the remainder tells.
template <int N> ZV_LANES Wn<N> udiv_small(Wn<N> num, Wn<N> n, WDn<N> dd, Wn<N> d) {
    using W = Wn<N>;
    W q = from_double(to_double(num) / dd);
    return q + gt(splat<N>(0), n - mulu(q, d));
}

// circ_kernel_read (circular/octant.h), the row of circ_kernel_table chosen by
// sine (cosine 0, sine 1), for f = fm at word length fw and its powers z, z^2.
template <int N> ZV_LANES Wn<N> circ_kernel8(Wn<N> sine, Wn<N> fm, Wn<N> fw, Wn<N> z, Wn<N> z2) {
    using W = Wn<N>;
    using WD = WDn<N>;
    constexpr CircKernelRow kc = circ_kernel_table[0], ks = circ_kernel_table[1];
#define ZV_ROW(field) sel(sine, splat<N>(int64_t(ks.field)), splat<N>(int64_t(kc.field)))
    static_assert(kc.c2h > 0 && ks.c2h > 0 && kc.psh <= 32 && ks.psh <= 32);
    constexpr int kT2 = (31 - 1) + int(SineKernel::c0.k + 1u - 1u);
    // c2 z^2 (not negative) and c1 z (not positive, shifted by 32 at most)
    W t2 = srli<kT2>(mulu(ZV_ROW(c2h), z2));
    W t1 = srlv(muls(ZV_ROW(c1h), srlv(z, ZV_ROW(zsh))), ZV_ROW(psh));
    W num = (ZV_ROW(c0h) + t1 + t2) & lo32<N>();
    W q = slli<1>(ZV_ROW(qh) + srlv(z, ZV_ROW(qsh)));
    W nsh = ZV_ROW(nsh);
    // q 2^-nsh as a double: the power's exponent field is 1023 - nsh
    WD dq = to_double(q) * as_double(slli<52>(splat<N>(1023) - nsh));
    W qt = sllv(udiv_small(num, sllv(num, nsh), dq, q), ZV_ROW(rsh));
#undef ZV_ROW
    // circ_times_f: f times the quotient, at word length fw + 1, normalized to 1
    W kf = sllv(srlv(mulu(srli<1>(fm), srlv(qt, fw)), splat<N>(30) - fw), fw);
    return sel(sine, kf, qt);
}

// octant_fixed (circular/octant.h) with circ_kernel_read; d = 0 (sine) or 2
// (cosine). ok: circ_unreduced. With kBoth also sin(|x| + (d + 2) pi/4) in c,
// from the octant's other kernel.
template <unsigned kD, bool kBoth = false, int N> ZV_LANES Wn<N> octant8(Wn<N> v, Wn<N> &ok, Wn<N> *c = nullptr) {
    using W = Wn<N>;
    const W m32 = lo32<N>(), one = splat<N>(1), k30 = splat<N>(30), k31 = splat<N>(31);
    W ai = iwl_of(v);
    W am = abs32(v) & m32;
    // circ_unreduced: iwl <= 30, mant != -2^31 and |x| 2^iwl <= 8 T + 7
    W lim = splat<N>(int64_t((uint64_t(uint32_t(kTwoPi.mant)) << 3) + 7u));
    W bad = gt(ai, k30) | eq(am, splat<N>(0x80000000)) | gt(sllv(am, ai), lim);
    ok = kFixedPaths ? bad ^ splat<N>(-1) : splat<N>(0);
    // circ_split: y = 4/pi |x| at word length 1 + ai, n = floor(y)
    W s1 = k30 - ai;
    W y = srlv(mulu(srlv(splat<N>(kFourOverPi.mant), ai), srli<1>(am)), s1);
    W n = srlv(y, s1);
    // fi = bit length of n | 1 (n <= 7); f = frac(y) at fi; 1 - f at word length 1
    W fi = one - gt(n, one) - gt(n, splat<N>(3));
    W f = srlv(sllv(y, ai + one) & splat<N>(0x7fffffff), fi);
    W fo = sllv(srlv(splat<N>(kOne.mant), fi) - srli<1>(f), fi);
    W odd = eq(n & one, one);
    W fm = sel(odd, fo, f), fw = sel(odd, one, fi);
    // circ_powers: z = f^2 from word length 2 fw, z^2 from 2, both normalized to 1
    W fw2 = fw + fw;
    W xz = srlv(fm, fw);
    W z = sllv(srlv(mulu(xz, xz), k31 - fw2), fw2 - one);
    W zh = srli<1>(z);
    W z2 = slli<1>(srli<29>(mulu(zh, zh)));
    // the octant's kernel (octants 0, 3, 4, 7 take the sine kernel)
    W m = (n + splat<N>(kD)) & splat<N>(7);
    W sine = eq(srlv(splat<N>(0x99), m) & one, one);
    W k = circ_kernel8(sine, fm, fw, z, z2);
    // the sign: octants 4 ... 7, and a negative angle's sine
    W neg = gt(m, splat<N>(3));
    if constexpr (kD == 0) neg = neg ^ low_sign(v);
    k = ((k ^ neg) - neg) & m32;
    W wl1 = err_of(v) | splat<N>(int64_t(1) << 32);
    if constexpr (kBoth) {
        // octant m + 2: the other kernel, negative in octants 4 ... 7
        W k2 = circ_kernel8(sine ^ splat<N>(-1), fm, fw, z, z2);
        W neg2 = gt((m + splat<N>(2)) & splat<N>(7), splat<N>(3));
        *c = (((k2 ^ neg2) - neg2) & m32) | wl1;
    }
    return k | wl1;
}

// The vector form of an elementary function over 4 N records: its evaluation
// F::eval on N interleaved vectors (as many as its chain's length keeps the
// core busy with, measured), the exported function where that does not apply.
template <class Op, int N, class F> struct Elementary {
    static constexpr int block = 4 * N;
    ZV_LANES static void v(const char *a, char *o) {
        Wn<N> x = loadw<N>(a), ok;
        Wn<N> r = F::eval(x, ok);
        put_checked<Op>(o, x, r, ok);
    }
};
template <unsigned kD> struct OctantEval {
    template <int N> ZV_LANES static Wn<N> eval(Wn<N> v, Wn<N> &ok) { return octant8<kD>(v, ok); }
};
template <> struct Vec<Sin> : Elementary<Sin, ZV_WIDE_OCTANT, OctantEval<0>> {};
template <> struct Vec<Cos> : Elementary<Cos, ZV_WIDE_OCTANT, OctantEval<2>> {};

// zelo_tan (tan.cpp) where the octant took its fixed path: the pole (c = 0),
// UNDERFLOW near it (tan_near_pole of an unreduced angle: |c| 2 against
// tan_pole_bounds by the angle's word length) and tan_quotient_fixed, the
// record quotient of s and c at word length 1; ok also needs
// tan_quotient_fixed_applies. That quotient (quotient_loss's steps): no
// alignment, word length r = 1 where |c| >= 1 (bit 30), else 1 + clz(|c|),
// at most 31 as |c| >= 2; |s| < 2^31 keeps q below 2^31.
struct TanEval {
    template <int N> ZV_LANES static Wn<N> eval(Wn<N> v, Wn<N> &ok) {
        using W = Wn<N>;
        W c;
        W s = octant8<0, true>(v, ok, &c);
        W m32 = lo32<N>(), err = err_of(v);
        W cm = c & m32, cmag = abs32(c) & m32;
        // |s| < 2^31 and 2 <= |c| < 2^31
        W off = eq(s & m32, splat<N>(0x80000000)) | eq(cmag, splat<N>(0x80000000)) | eq(cmag, splat<N>(1));
        W pole = eq(cm, splat<N>(0));
        ok = andnot(andnot(pole, off), ok);
        W iwl = iwl_of(v);
        W bound = gather(tan_pole_bounds.v + 9,
                         sel(gt(iwl, splat<N>(20)), splat<N>(20), iwl));
        W near = gt(bound, slli<1>(cmag)) & splat<N>(int64_t(kUnderflow) << 48);
        W sa = abs32(s) & m32;
        W r1 = splat<N>(1) + andnot(gt(cmag, splat<N>(0x3fffffff)), clz(cmag | splat<N>(1)) & m32);
        W up = splat<N>(31) - r1;
        W q = udiv_small(sa, sllv(sa, up), to_double(cmag) * as_double(slli<52>(splat<N>(1023) - up)), cmag);
        W sh = norm_shift(q, r1);
        W neg = low_sign(s ^ c);
        W r = (((sllv(q, sh) ^ neg) - neg) & m32) | slli<32>(r1 - sh) | err;
        return sel(pole, splat<N>(int64_t(kMantMax) | int64_t(31u | unsigned(kDomain) << 16) << 32) | err, r | near);
    }
};
template <> struct Vec<Tan> : Elementary<Tan, ZV_WIDE_OCTANT, TanEval> {};

// mul_checked (product_loss) of a = {am, ia} and b for positive mantissas,
// a normalized at word length 1 or 2 and b at any word length up to 30, with
// the error set err: no shifted product reaches +2^31, and the loss, the exact
// product less the shifted one, is never negative; word lengths adding up to
// more than 31 saturate.
template <bool kCheck, int N> ZV_LANES Wn<N> mul_positive(Wn<N> am, Wn<N> ia, Wn<N> b, Wn<N> err) {
    using W = Wn<N>;
    W ib = iwl_of(b), s = ia + ib;
    W q = sllv(mulu(srlv32(am, ib), srlv32(b, ia)), s);
    W m = srli<31>(q);
    W loss = mulu(am, b) - andnot(splat<N>(0x7fffffff), q);
    W sh = norm_shift(m, s);
    W lost = gt(loss, srlv(splat<N>(int64_t(1) << 53), sh)) & splat<N>(kCheck ? int64_t(kUnderflow) << 48 : 0);
    W r = sllv(m, sh) | slli<32>(s - sh) | err | lost;
    return sel(gt(s, splat<N>(31)), splat<N>(int64_t(kMantMax) | int64_t(31u | unsigned(kOverflow) << 16) << 32) | err, r);
}

// exp_eval (explog/exp.h) with exp_series_fixed: the integer part's table
// entry, the fraction's series and the checked product of the two, beside the
// answers beyond the table and the table entries of integers. ok: word lengths
// up to 31 (the raw records above go to the exported function).
//
// The two ways of settling the series' partial sums are one here: a sum s
// held at word length ks + 1 normalizes to ks + g, g = s >> 30 where the
// sums rise (f > 0: g is 0 or 1) and 0 where they stay below one (f < 0); the
// next sum aligns s >> g and the term >> (ks + g), which is what both settle
// functions' normalized sums give.
template <bool kCheck, int N> ZV_LANES Wn<N> exp8(Wn<N> v, Wn<N> &ok) {
    using W = Wn<N>;
    const W m32 = lo32<N>(), one = splat<N>(1), k31 = splat<N>(31);
    W ai = iwl_of(v);
    ok = kFixedPaths ? gt(splat<N>(32), ai) : splat<N>(0);
    W s = k31 - ai;
    W n = srav32(v, s);                                    // floor(x)
    W over = spread(gt32(n, splat<N>(20))), under = spread(gt32(splat<N>(-20), n));
    // f = frac(x), toward zero; k = trunc(x)
    W sign = srai32<31>(v);
    W f = sub32((abs32(v) & srlv32(splat<N>(0x7fffffff), ai)) ^ sign, sign);
    W k = srav32(sub32(v, f), s);
    W in_table = andnot(over | under, ok);
    W e = gather(exp_int_pow, sel(in_table, add32(k, splat<N>(21)) & m32, splat<N>(21)));
    // the series: p = f^i at word length 1 + fi, the terms c_i f^i at 1
    W fh = srai32<1>(f);
    W sh = splat<N>(30) - ai;
    W p = fh;
    W sum = add32(splat<N>(exp_sum0.mant >> 1), srai32<1>(sllv32(p, ai)));
    W rise = andnot(spread(sign), one), ks = one;
    for (int i = 2; i < 8; ++i) {
        p = srlv(muls(p, fh), sh);
        W term = srlv(muls(splat<N>(exp_coef[i].mant >> 1), p), sh);
        W g = srlv32(sum, splat<N>(30)) & rise;
        ks = ks + g;
        sum = add32(srav32(sum, g), srav32(term, ks));
    }
    W g = srlv32(sum, splat<N>(30)) & rise;
    ks = ks + g;
    sum = sllv32(sum, one - g) & m32;                      // S > 0 at word length ks
    // k = 20 and the series below 1 (1 at word length ks): taken as 1
    W k20 = eq(k & m32, splat<N>(20)) & gt(srlv(splat<N>(kOne.mant), ks - one), sum);
    W err = err_of(v);
    static_assert(exp_int_pow[1].err == 0 && exp_int_pow[41].err == 0);
    W prod = mul_positive<kCheck>(sel(k20, splat<N>(kOne.mant), sum), sel(k20, one, ks), e, err);
    W r = sel(eq(f & m32, splat<N>(0)), e | err, prod);
    r = sel(over, splat<N>(int64_t(kMantMax) | int64_t(31u | unsigned(kOverflow) << 16) << 32) | err, r);
    return sel(under, splat<N>(int64_t(kUnderflow) << 48) | err, r);
}
struct ExpEval {
    template <int N> ZV_LANES static Wn<N> eval(Wn<N> v, Wn<N> &ok) { return exp8<true>(v, ok); }
};
template <> struct Vec<Exp> : Elementary<Exp, ZV_WIDE_EXP, ExpEval> {};

// addsub (kernels.h) on whole records: word length r = max + 1, both
// mantissas shifted right to it, the sum normalized; r > 31 saturates.
template <bool kSub, int N> ZV_LANES Wn<N> addsub_w(Wn<N> a, Wn<N> b) {
    using W = Wn<N>;
    W ia = iwl_of(a), ib = iwl_of(b), err = err_of(a) | err_of(b);
    W r = sel(gt(ia, ib), ia, ib) + splat<N>(1);
    W x = srav32(a, r - ia), y = srav32(b, r - ib);
    W s = kSub ? sub32(x, y) : add32(x, y);
    W sh = norm_shift(s, r);
    W res = (sllv32(s, sh) & lo32<N>()) | slli<32>(r - sh) | err;
    return sel(gt(r, splat<N>(31)), splat<N>(int64_t(kMantMax) | int64_t(31u | unsigned(kOverflow) << 16) << 32) | err, res);
}

// -x at its true magnitude (exp_neg, hyperbolic.cpp): the mantissa's
// negation, or abs() of -2^31: 2^30 one word length up below 31
template <int N> ZV_LANES Wn<N> neg_magnitude(Wn<N> v) {
    using W = Wn<N>;
    W iwl = iwl_of(v), err = err_of(v);
    W negated = (sub32(splat<N>(0), v) & lo32<N>()) | slli<32>(iwl) | err;
    W of_min = sel(gt(splat<N>(31), iwl), splat<N>(kOne.mant) | slli<32>(iwl + splat<N>(1)),
                   splat<N>(kMantMax) | slli<32>(iwl)) | err;
    return sel(eq(v & lo32<N>(), splat<N>(0x80000000)), of_min, negated);
}

// zelo_sinh and zelo_cosh (hyperbolic.cpp): (e^x -/+ e^-x) times 1/2; the
// product with kHalf (word length 0) is the sum's mantissa times 2^30 >> iwl,
// shifted back, normalized.
template <bool kSub> struct HyperbolicEval {
    template <int N> ZV_LANES static Wn<N> eval(Wn<N> v, Wn<N> &ok) {
        using W = Wn<N>;
        W ok_n;
        W em = exp8<true>(neg_magnitude(v), ok_n);
        W ep = exp8<true>(v, ok);
        ok = ok & ok_n;
        W s = addsub_w<kSub>(ep, em);
        W si = iwl_of(s);
        W m = srli<31>(sllv(muls(s, srlv32(splat<N>(kHalf.mant), si)), si));
        W sh = norm_shift(m, si);
        return (sllv32(m, sh) & lo32<N>()) | slli<32>(si - sh) | err_of(s);
    }
};
static_assert(kHalf.iwl == 0);
template <> struct Vec<Sinh> : Elementary<Sinh, ZV_WIDE_EXP, HyperbolicEval<true>> {};
template <> struct Vec<Cosh> : Elementary<Cosh, ZV_WIDE_EXP, HyperbolicEval<false>> {};

// zelo_tanh: (e^x - e^-x) / (e^x + e^-x), the exponentials' products and the
// quotient unchecked (the quotient cancels their loss).
struct TanhEval {
    template <int N> ZV_LANES static Wn<N> eval(Wn<N> v, Wn<N> &ok) {
        Wn<N> ok_n;
        Wn<N> em = exp8<false>(neg_magnitude(v), ok_n);
        Wn<N> ep = exp8<false>(v, ok);
        ok = ok & ok_n;
        Wn<N> num = addsub_w<true>(ep, em), den = addsub_w<false>(ep, em), r;
        for (int k = 0; k < N; ++k) r.v[k] = div4<false>(num.v[k], den.v[k]);
        return r;
    }
};
template <> struct Vec<Tanh> : Elementary<Tanh, ZV_WIDE_EXP, TanhEval> {};

// log2_eval (explog/log2.h) with log2_series_fixed: for x > 1 log2_scaled of
// x, for 1/2 <= x < 1 the series of x, below 1/2 -log2_scaled of the quotient
// 1 / x, beside the answers for 0 and 1; ok is clear for the records that take
// the general series (1 / x or x at 2^24 or more: no reduction by the word
// length keeps the series' range), a saturated 1 / x, or are raw (word
// lengths above 31, the mantissa -2^31).
template <int N, bool kRecip> ZV_LANES Wn<N> log2_8(Wn<N> v, Wn<N> &ok) {
    using W = Wn<N>;
    const W m32 = lo32<N>(), one = splat<N>(1), k2 = splat<N>(2);
    W ai = iwl_of(v);
    W am = abs32(v) & m32;
    // a negative argument: its magnitude, and DOMAIN through the accumulator
    W err = err_of(v) | (low_sign(v) & splat<N>(int64_t(kDomain) << 48));
    // normalize<true>: x at word length ni
    W sh0 = norm_shift(am, ai);
    W nm = sllv(am, sh0), ni = ai - sh0;
    W n1 = eq(ni, one), n0 = eq(ni, splat<N>(0));
    W zero = eq(am, splat<N>(0));
    W is_one = n1 & eq(nm, splat<N>(kOne.mant));
    W above = gt(ni, one) | (n1 & gt(nm, splat<N>(kOne.mant)));
    W below = (n0 & gt(splat<N>(kHalf.mant), nm)) | (n1 & gt(splat<N>(kHalf.mant >> 1), nm));
    W special = zero | is_one;
    W scalar = gt(ai, splat<N>(31)) | eq(am, splat<N>(0x80000000));
    // the record reduced by its word length: x, or below 1/2 the quotient 1 / x
    // (quotient() of kOne and x: word length 2 + clz(B) - ni, B = x aligned to
    // word length 1), normalized; without kRecip, those go to the scalar code
    below = andnot(special, below);
    W vm = nm, vi = ni;
    if constexpr (!kRecip) {
        scalar = scalar | below;
    } else {
        W b = srlv(nm, n0 & one);
        W r = (splat<N>(2) - ni) + (clz(b | one) & m32);
        W up = splat<N>(31) - r;
        W q = udiv_small(splat<N>(kOne.mant), sllv(splat<N>(kOne.mant), up),
                         to_double(b) * as_double(slli<52>(splat<N>(1023) - up)), b);
        W sh = norm_shift(q, r);
        vm = sel(below, sllv(q, sh), nm);
        vi = sel(below, r - sh, ni);
        scalar = scalar | (below & (eq(b, splat<N>(0)) | gt(r, splat<N>(31))));
    }
    W reduced = above | below;
    scalar = scalar | andnot(special, reduced & gt(vi, splat<N>(24)));
    ok = kFixedPaths ? scalar ^ splat<N>(-1) : splat<N>(0);
    // the series' u at word length ui: v / 2^E where reduced (E = vi), else x
    W um = sel(reduced, srlv(vm, vi), vm), ui = vi;
    W hs = srlv(splat<N>(kInvSqrt2.mant), ui + one), uh = srli<1>(um);
    W num = uh - hs, den = sllv(uh + hs, ui);            // den normalized (at 1)
    // z = num / den at word length 1 where den >= 1, else 3; normalized to 1
    W r1 = gt(splat<N>(kOne.mant), den);                     // the quotient at 3
    W qsh = splat<N>(31 - 1) + (r1 & k2);                    // 31 - R (R = 3: 28)
    W nsign = low_sign(num);
    W ma = sllv(abs32(num) & m32, ui) & m32;
    W q = udiv_small(ma, sllv(ma, qsh), to_double(den) * as_double(slli<52>(splat<N>(1023) - qsh)), den);
    W z = sllv32(sub32(q ^ nsign, nsign), r1 & k2);
    // the odd powers, held at word length 2
    W zh = srai32<1>(z);
    W z2 = srli<29>(muls(zh, zh));
    W z3 = srli<29>(muls(z2, zh));
    W z5 = srli<29>(muls(srli<29>(muls(z3, zh)), zh));
    constexpr int32_t kC0 = log2_coef[0].mant >> 1, kC1 = log2_coef[1].mant >> 1, kC2 = log2_coef[2].mant >> 1;
    static_assert(log2_coef[0].iwl == 2 && log2_coef[1].iwl == 0 && log2_coef[2].iwl == 0);
    W sum = sllv32(srli<28>(muls(splat<N>(kC0), srai32<2>(z))), one);
    sum = add32(sum, srai32<1>(srli<29>(muls(splat<N>(kC1), z3))));
    sum = add32(sum, srai32<1>(srli<29>(muls(splat<N>(kC2), z5))));
    sum = sub32(sum, splat<N>(kHalf.mant >> 2));
    // normalize(sum, 2): one step left where |sum| < 2^30
    W sh1 = gt(splat<N>(0x40000000), abs32(sum) & m32) & one;
    W ri = k2 - sh1;
    W rm = sllv32(sum, sh1);
    // above 1: add(r, from_int(E)), from_int(E) = E << (31 - nf) at word length
    // nf = 1 + bit length of E - 1 (read from its float's exponent)
    W e1 = vi - one;
    W bl = {};
    for (int k = 0; k < N; ++k) {
        __m256i ex = _mm256_srli_epi32(_mm256_castps_si256(_mm256_cvtepi32_ps(e1.v[k])), 23);
        bl.v[k] = _mm256_max_epi32(_mm256_sub_epi32(ex, _mm256_set1_epi32(126)), _mm256_setzero_si256());
    }
    W nf = (bl & m32) + one;
    W fm = sllv32(vi, splat<N>(31) - nf);
    W rr = sel(gt(ri, nf), ri, nf) + one;
    W s2 = add32(srav32(rm, rr - ri), srav32(fm, rr - nf));
    W sh2 = norm_shift(s2, rr);
    W s3 = sllv32(s2, sh2);
    W scaled = (sub32(s3 ^ below, below) & m32) | slli<32>(rr - sh2);   // -log2(1 / x) below 1/2
    W r = sel(reduced, scaled, (rm & m32) | slli<32>(ri)) | err;
    r = sel(is_one, err, r);
    return sel(zero, splat<N>(int64_t(uint32_t(kMantMin)) | int64_t(31u | unsigned(kDomain) << 16) << 32) | err, r);
}

// product (unchecked) of a positive constant c at word length 0 and b at any
// word length up to 31: word length that of b, each mantissa pre-shifted by
// the other's word length (c's is 0), the shifted product normalized; no
// product reaches +2^31 and none saturates.
template <int N> ZV_LANES Wn<N> product_c(int32_t c, Wn<N> b) {
    using W = Wn<N>;
    W ib = iwl_of(b);
    W m = srli<31>(sllv(muls(srav32(splat<N>(c), ib), b), ib));
    W sh = norm_shift(m, ib);
    return (sllv32(m, sh) & lo32<N>()) | slli<32>(ib - sh) | err_of(b);
}

// log2, or its product with a constant (log, log10: log.cpp)
// (With a block's every x at 1/2 or more, the form without the quotient
// 1 / x: computed for every lane, it costs those blocks about 9 %.)
template <int32_t kScale> struct LogEval {
    template <int N> ZV_LANES static Wn<N> eval(Wn<N> v, Wn<N> &ok) {
        // 0 < |x| < 1/2: |mant| < 2^(30 - iwl)
        Wn<N> am = abs32(v) & lo32<N>();
        Wn<N> small = andnot(eq(am, splat<N>(0)), gt(srlv(splat<N>(kHalf.mant), iwl_of(v)), am));
        Wn<N> r = lanes(small) != 0u ? log2_8<N, true>(v, ok) : log2_8<N, false>(v, ok);
        if constexpr (kScale != 0) r = product_c(kScale, r);
        return r;
    }
};
static_assert(kLn2.iwl == 0 && kLog10Of2.iwl == 0 && kLn2.mant > 0 && kLog10Of2.mant > 0);
template <> struct Vec<Log2> : Elementary<Log2, ZV_WIDE_LOG, LogEval<0>> {};
template <> struct Vec<Log> : Elementary<Log, ZV_WIDE_LOG, LogEval<kLn2.mant>> {};
template <> struct Vec<Log10> : Elementary<Log10, ZV_WIDE_LOG, LogEval<kLog10Of2.mant>> {};

// The records a vector form takes at a time: eight, or its own block.
template <class Op> constexpr int block_of() {
    if constexpr (requires { Vec<Op>::block; }) return Vec<Op>::block;
    else return 8;
}

// The vector loop: a block of elements at a time where every input is
// contiguous or broadcast (step 0: its record repeated in a local block) and
// the output contiguous; the element form for the rest of them and for any
// other strides.
template <class Op> ZV_TARGET void loop_avx2(char **args, const npy_intp *dimensions, const npy_intp *steps, void *data) {
    constexpr int kIn = kBinary<Op> ? 2 : 1;
    using R = decltype(result_of<Op>());
    constexpr npy_intp kOut = npy_intp(sizeof(R) == 1 ? 1 : kRec);
    constexpr int kB = block_of<Op>();
    npy_intp n = dimensions[0];
    bool fits = steps[kIn] == kOut && n >= kB;
    for (int k = 0; k < kIn; ++k) fits = fits && (steps[k] == kRec || steps[k] == 0);
    if (!fits) return loop_scalar<Op>(args, dimensions, steps, data);
    alignas(32) char rep[2][kB * sizeof(zelo_t)];
    const char *in[2] = {nullptr, nullptr};
    npy_intp adv[2] = {0, 0};
    for (int k = 0; k < kIn; ++k) {
        if (steps[k] == 0) {
            for (int j = 0; j < kB; ++j) std::memcpy(rep[k] + j * kRec, args[k], sizeof(zelo_t));
            in[k] = rep[k];
        } else {
            in[k] = args[k];
            adv[k] = kB * kRec;
        }
    }
    char *o = args[kIn];
    npy_intp i = 0;
    for (; i + kB <= n; i += kB, in[0] += adv[0], in[1] += adv[1], o += kB * kOut) {
        if constexpr (kBinary<Op>) Vec<Op>::v(in[0], in[1], o);
        else Vec<Op>::v(in[0], o);
    }
    char *rest[3] = {nullptr, nullptr, nullptr};
    for (int k = 0; k < kIn; ++k) rest[k] = args[k] + i * steps[k];
    rest[kIn] = o;
    npy_intp left = n - i;
    loop_scalar<Op>(rest, &left, steps, data);
}

template <class Op> constexpr bool kHasVec = requires { &Vec<Op>::v; };

bool have_avx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}

#endif  // ZV_AVX2

struct Entry {
    const char *name;
    zelo_vec::Loop scalar, vec;
};

template <class Op> constexpr Entry entry() {
#if ZV_AVX2
    if constexpr (kHasVec<Op>) return {Op::name, &loop_scalar<Op>, &loop_avx2<Op>};
#endif
    return {Op::name, &loop_scalar<Op>, nullptr};
}

template <class... Op> struct Table {
    static constexpr Entry entries[] = {entry<Op>()...};
    static constexpr const char *list[] = {Op::name..., nullptr};
};
using All = Table<Add, Sub, Mul, Div, Pow, Eq, Neq, Geq, Leq, Gtr, Lss, Neg, Abs, Frac, Floor, Ceil, Round, Sqrt,
                  Sin, Cos, Tan, Atan, Asin, Acos, Exp, Log2, Log, Log10, Sinh, Cosh, Tanh>;

const Entry *lookup(const char *function) {
    if (!function) return nullptr;
    for (const Entry &e : All::entries)
        if (std::strcmp(e.name, function) == 0) return &e;
    return nullptr;
}

}  // namespace

namespace zelo_vec {

const char *isa() {
#if ZV_AVX2
    if (have_avx2()) return "avx2";
#endif
    return "";
}

Loop find(const char *function) {
    const Entry *e = lookup(function);
    if (!e) return nullptr;
    return e->vec && *isa() ? e->vec : e->scalar;
}

Loop find_scalar(const char *function) {
    const Entry *e = lookup(function);
    return e ? e->scalar : nullptr;
}

const char *const *names() { return All::list; }

}  // namespace zelo_vec
