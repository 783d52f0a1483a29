// Writes the golden vectors: for every exported function a few thousand inputs
// (edge records that reach each branch, saturation and error path, values next
// to the special points of the elementary functions, random records) with the
// results of this build. Deterministic (every draw is sequenced): the same
// library gives the same file whichever compiler builds the generator.
//
//   zelo_gen_vectors > tests/golden/vectors.txt
#include "vectors.h"
#include "../splitmix.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Prints one section per entry of kFunctions: a header with the signature, then a line per input
// with the results the linked library computes for it. main picks a pool of inputs by signature;
// the pools join fixed edge cases with random draws from a generator that is seeded anew for each
// function. The number and order of draws decide the output, so adding, removing or reordering one
// changes the later random vectors of that section. Some inputs pass through zelo_init_d and
// zelo_min_iwl, so they too depend on the library.
struct Rng : SplitMix64 {
    // n must not be zero, as the draw is reduced modulo n.
    uint64_t below(uint64_t n) { return next() % n; }
};

zelo_t rec(uint32_t m, unsigned iwl, unsigned err = 0) {
    return zelo_t{int32_t(m), uint16_t(iwl), uint16_t(err)};
}

// The status of zelo_init_d is ignored; the record it leaves is used even for a value out of
// range.
zelo_t from_double(double x) {
    zelo_t z;
    zelo_init_d(&z, x);
    return z;
}

// These sit at and beside 0, 2^30 and 2^31 in both signs, as 32-bit patterns: 0xc0000000 is -2^30.
// The 19 entries are counted by hand in record_pool, as are the 15 of kModelIwls.
const uint32_t kEdgeMants[] = {0, 1, 0xffffffff, 2, 0x3fffffff, 0x40000000, 0x40000001, 0x7ffffffe,
                               0x7fffffff, 0x80000000, 0x80000001, 0xc0000000, 0xbfffffff, 0xc0000001,
                               0x6487ed51, 0x9b7812af, 0x5a82799a, 0x3504f334, 0x12345678};
const unsigned kModelIwls[] = {0, 1, 2, 3, 4, 5, 7, 8, 15, 16, 27, 28, 29, 30, 31};
const unsigned kRawIwls[] = {32, 33, 62, 63, 64, 1054, 1055, 65535};

// Values next to which the elementary functions change branch or saturate.
std::vector<double> special_values() {
    const double pi = 3.14159265358979323846;
    std::vector<double> v;
    // Runs from -5 pi to 5 pi, so the multiples of pi/4 and pi/2 are included.
    for (int k = -40; k <= 40; ++k) v.push_back(k * pi / 8);
    for (int k = -48; k <= 48; ++k) v.push_back(k * 0.5);
    const double more[] = {0.41421356237309503, 2.414213562373095, 0.70710678118654757, 1e-9, 1e-5,
                           0.001, 0.1, 0.9, 0.99, 0.999999, 1.000001, 1.5707963267948966, 6.2831853071795862,
                           12.566370614359172, 100, 1000, 1e5, 1e6, 1e9, 2147483647.0, 20.5, 20.999,
                           -20.001, -19.999, 21.0, 31, 32, 1.0 / 3, 2.0 / 3, 0.25, 0.125};
    for (double m : more) {
        v.push_back(m);
        v.push_back(-m);
    }
    for (int k = -31; k <= 30; ++k) v.push_back(std::ldexp(1.0, k));
    return v;
}

// Records for one-operand functions; in_model_only drops word lengths above 31.
std::vector<zelo_t> record_pool(Rng &rng, bool in_model_only) {
    std::vector<zelo_t> p;
    for (uint32_t m : kEdgeMants)
        for (unsigned i : kModelIwls) p.push_back(rec(m, i));
    if (!in_model_only)
        for (uint32_t m : kEdgeMants)
            for (unsigned i : kRawIwls) p.push_back(rec(m, i));
    for (int k = 0; k < 40; ++k) {   // error sets travel (any 16-bit pattern)
        // The bounds 19 and 15 are the lengths of the two tables and must follow them: too large
        // reads past the end, too small leaves entries undrawn. Each draw gets its own statement
        // because the order in which function arguments are evaluated is unspecified.
        uint32_t m = kEdgeMants[rng.below(19)];
        unsigned i = kModelIwls[rng.below(15)];
        p.push_back(rec(m, i, unsigned(rng.next()) & 0xffffu));
    }
    for (double x : special_values()) {
        zelo_t z = from_double(x);
        p.push_back(z);
        // Steps to the neighbouring mantissas in unsigned arithmetic, so 0x7fffffff + 1 wraps to
        // 0x80000000 instead of overflowing. The neighbours start with no error bits.
        p.push_back(rec(uint32_t(z.mant) + 1u, z.iwl));
        p.push_back(rec(uint32_t(z.mant) - 1u, z.iwl));
    }
    for (int k = 0; k < 500; ++k) {   // random normalized records
        uint32_t m = uint32_t(rng.next());
        unsigned i = unsigned(rng.below(32));
        // About one record in four draws an error set from 0 to 7; the second draw happens only
        // for those.
        unsigned e = rng.below(4) == 0 ? unsigned(rng.below(8)) : 0u;
        zelo_t z = rec(m, i, e);
        zelo_min_iwl(&z);
        p.push_back(z);
    }
    for (int k = 0; k < 300; ++k) {   // random raw records, small mantissas too
        // A shift by 24 leaves a mantissa below 256, and only a shift by 0 can leave a negative
        // one. Since C++17 the left operand of a shift is evaluated first, which fixes the order
        // of the two draws.
        uint32_t m = uint32_t(rng.next()) >> rng.below(32);
        unsigned i = unsigned(rng.below(32));
        p.push_back(rec(m, i, unsigned(rng.below(8))));
    }
    if (!in_model_only)
        for (int k = 0; k < 100; ++k) {
            uint32_t m = uint32_t(rng.next());
            p.push_back(rec(m, unsigned(rng.next()) & 0xffffu));
        }
    return p;
}

std::vector<std::pair<zelo_t, zelo_t>> pair_pool(Rng &rng, bool power) {
    std::vector<std::pair<zelo_t, zelo_t>> p;
    const uint32_t mants[] = {0, 1, 0xffffffff, 0x40000000, 0x7fffffff, 0x80000000, 0xc0000000, 0x6487ed51};
    const unsigned iwls[] = {0, 1, 2, 16, 30, 31, 32};
    std::vector<zelo_t> edges;
    for (uint32_t m : mants)
        for (unsigned i : iwls) edges.push_back(rec(m, i));
    // Samples the 56 * 56 = 3136 edge pairs with repeats. Braced initializers are evaluated left
    // to right, so the two draws keep their order.
    for (int k = 0; k < 800; ++k) p.push_back({edges[rng.below(edges.size())], edges[rng.below(edges.size())]});
    std::vector<zelo_t> singles = record_pool(rng, false);
    for (int k = 0; k < 900; ++k) p.push_back({singles[rng.below(singles.size())], singles[rng.below(singles.size())]});
    for (int k = 0; k < 100; ++k) {   // equal values at different word lengths
        zelo_t a = singles[rng.below(singles.size())], b = a;
        zelo_min_iwl(&b);
        p.push_back({a, b});
        p.push_back({b, a});
    }
    std::vector<double> sv = special_values();
    for (int k = 0; k < 200; ++k) {
        double x = sv[rng.below(sv.size())], y = sv[rng.below(sv.size())];
        // For zelo_pow this group has bases of zero or more, moved by 0 to 3 sixteenths; exponents
        // keep their sign. Negative bases still come from the groups above.
        if (power) x = std::fabs(x) + 0.0625 * double(rng.below(4));
        p.push_back({from_double(x), from_double(y)});
    }
    return p;
}

std::vector<int32_t> int_pool(Rng &rng) {
    std::vector<int32_t> v = {0, 1, -1, INT_MAX, INT_MIN, INT_MAX - 1, INT_MIN + 1};
    for (int k = 0; k <= 31; ++k) {
        int64_t p = int64_t(1) << k;
        for (int64_t d : {-1, 0, 1})
            for (int64_t s : {1, -1}) {
                // Computed in 64 bits because 2^31 does not fit an int: for k = 31 the range test
                // keeps 2^31 - 1, -2^31 and -2^31 + 1 and drops the other three.
                int64_t x = s * p + d;
                if (x >= INT_MIN && x <= INT_MAX) v.push_back(int32_t(x));
            }
    }
    while (v.size() < 2000) {
        int32_t x = int32_t(uint32_t(rng.next()) >> rng.below(32));
        v.push_back(rng.below(2) ? x : int32_t(0u - uint32_t(x)));   // wraps for INT_MIN
    }
    return v;
}

std::vector<double> double_pool(Rng &rng) {
    std::vector<double> v = {0.0, -0.0, HUGE_VAL, -HUGE_VAL, NAN, -NAN, 5e-324, -5e-324, 2.2250738585072014e-308};
    // Reaches beyond both ends of the format: 2^-31 is the mantissa step at word length 0, and
    // 2^31 - 1 is the largest value at word length 31.
    for (int k = -34; k <= 32; ++k) {
        double p = std::ldexp(1.0, k);
        for (double x : {p, std::nextafter(p, 0.0), std::nextafter(p, 1e300)}) {
            v.push_back(x);
            v.push_back(-x);
        }
    }
    for (double x : special_values()) v.push_back(x);
    while (v.size() < 1500) {
        // The shift leaves a signed 53-bit integer, which a double holds exactly; the scaling by
        // 2^-90 to 2^-11 then gives magnitudes up to 2^41.
        double m = double(int64_t(rng.next()) >> 11);
        v.push_back(std::ldexp(m, int(rng.below(80)) - 90));
    }
    while (v.size() < 2000) v.push_back(golden::unpack_d(rng.next()));
    return v;
}

}  // namespace

int main() {
    using namespace golden;
    std::printf("# zelo golden vectors, format 1. Each section \"@ name inputs results\" names a\n"
                "# function and the kinds of its inputs and results (r record mmmmmmmmiiiieeee,\n"
                "# i int, l long in the 32-bit range, d double bits, h 16-bit code; all hex);\n"
                "# each line below it is \"inputs = results\". Pointer functions add their\n"
                "# null-pointer answer. From 1.0 on, results never change within a major version.\n");
    uint64_t seed = 1;
    for (const Fn &f : kFunctions) {
        // The seed follows the position in kFunctions, so one function's draws don't disturb
        // another's, but an entry inserted in the middle reseeds the functions after it.
        Rng rng{seed++ * 0x5851f42d4c957f2dull};
        std::string sig = f.args;
        std::string name = f.name;
        // An empty input list is written as "-" because the checker scans three fields separated
        // by blanks.
        std::printf("@ %s %s %s\n", f.name, sig.empty() ? "-" : f.args, f.results);
        std::vector<std::vector<uint64_t>> inputs;
        if (sig.empty()) {
            // One empty row still yields one line, holding just "=" and the results.
            inputs.push_back({});
        } else if (sig == "r") {
            for (zelo_t z : record_pool(rng, name == "zelo_tol")) inputs.push_back({pack(z)});
        } else if (sig == "rr") {
            for (auto [a, b] : pair_pool(rng, name == "zelo_pow")) inputs.push_back({pack(a), pack(b)});
        } else if (sig == "rh") {
            const uint16_t codes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 0x10, 0x8000, 0xffff};
            std::vector<zelo_t> recs = record_pool(rng, false);
            for (size_t k = 0; k < recs.size(); ++k) {
                zelo_t z = recs[k];
                z.err = uint16_t(rng.next());
                // Every third record keeps only the three low error bits; the others carry
                // arbitrary 16-bit sets.
                if (k % 3 == 0) z.err &= 7;
                inputs.push_back({pack(z), codes[k % 12]});
            }
        } else if (sig == "ri") {
            const int32_t counts[] = {0, 1, 2, 5, 30, 31, 32, 33, 63, 64, -1, -31, -32, INT_MIN, INT_MAX};
            std::vector<zelo_t> recs = record_pool(rng, false);
            // Odd k walk through the 15 counts in turn (k = 1 takes 0, k = 29 takes INT_MAX, k =
            // 31 starts again); even k draw a random one.
            for (size_t k = 0; k < recs.size(); ++k)
                inputs.push_back({pack(recs[k]), pack_i(k % 2 ? counts[k / 2 % 15] : int32_t(rng.next()))});
        } else if (sig == "i" || sig == "l") {
            for (int32_t x : int_pool(rng)) inputs.push_back({pack_i(x)});
        } else if (sig == "ih") {
            std::vector<zelo_t> recs = record_pool(rng, false);
            for (zelo_t z : recs) inputs.push_back({pack_i(z.mant), z.iwl});
        } else if (sig == "d") {
            for (double x : double_pool(rng)) inputs.push_back({pack_d(x)});
        } else {
            // A signature without a branch above ends the run with status 1 after its header and
            // the earlier sections were printed, so the output is then incomplete.
            std::fprintf(stderr, "no inputs for %s\n", f.name);
            return 1;
        }
        for (const auto &in : inputs) std::printf("%s\n", format_line(f, in.data()).c_str());
    }
    return 0;
}
