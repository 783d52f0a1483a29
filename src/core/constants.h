// The record constructors, the error bits and the mathematical constants
// (0, +-1, 1/2, pi and its binary multiples, 4/pi, 1/sqrt2, ln 2, log10 2).
// Naming: a constant here is k followed by its value's name (kPi, kHalfPi,
// kInvSqrt2, kLn2); the fitted coefficients and bounds of one kernel live beside
// that kernel with the kernel's prefix (sin_coef, exp_coef, atan_tan_pi_8).
#ifndef ZELO_CORE_CONSTANTS_H
#define ZELO_CORE_CONSTANTS_H

#include "core/primitives.h"
#include "zelo.h"

namespace zelo::detail {

inline constexpr uint16_t kOverflow = ZELO_ERR_OVERFLOW;
inline constexpr uint16_t kUnderflow = ZELO_ERR_UNDERFLOW;
inline constexpr uint16_t kDomain = ZELO_ERR_DOMAIN;
inline constexpr int32_t kMantMin = int32_t(0x80000000u);
inline constexpr int32_t kMantMax = 0x7fffffff;

ZELO_INLINE constexpr zelo_t rec(int32_t mant, unsigned iwl, unsigned err = 0) {
    return zelo_t{mant, uint16_t(iwl), uint16_t(err)};
}
ZELO_INLINE constexpr zelo_t rec_u(uint32_t mant, unsigned iwl, unsigned err = 0) {
    return zelo_t{int32_t(mant), uint16_t(iwl), uint16_t(err)};
}

// pi truncated to 31 fraction bits; pi/4, pi/2, pi and 2pi are this mantissa
// at word lengths 0 to 3.
inline constexpr int32_t kPiMant = 0x6487ed51;

inline constexpr zelo_t kZero = rec(0, 0);                          // 0, word length 0
inline constexpr zelo_t kOne = rec(0x40000000, 1);                  // 1
inline constexpr zelo_t kMinusOne = rec(int32_t(0xc0000000), 1);    // -1
inline constexpr zelo_t kHalf = rec(0x40000000, 0);                 // 0.5
inline constexpr zelo_t kMin = rec(kMantMin, 31);                   // -2^31
inline constexpr zelo_t kMax = rec(kMantMax, 31);                   // 2^31 - 1
inline constexpr zelo_t kQuarterPi = rec(kPiMant, 0);               // 0.7853981633670628
inline constexpr zelo_t kHalfPi = rec(kPiMant, 1);                  // 1.5707963267341256
inline constexpr zelo_t kMinusHalfPi = rec(-kPiMant, 1);            // -1.5707963267341256
inline constexpr zelo_t kPi = rec(kPiMant, 2);                      // 3.1415926534682512
inline constexpr zelo_t kTwoPi = rec(kPiMant, 3);                   // 6.2831853069365025
inline constexpr zelo_t kFourOverPi = rec(0x517cc1b7, 1);           // 1.2732395446, truncated
inline constexpr zelo_t kInvSqrt2 = rec(0x5a82799a, 0);             // 0.70710678119, rounded
inline constexpr zelo_t kLn2 = rec(0x58b90bfc, 0);                  // 0.69314718060
inline constexpr zelo_t kLog10Of2 = rec(0x268826a1, 0);             // 0.30102999554

}  // namespace zelo::detail

#endif
