// What the target core offers, as named booleans that the primitives and the
// kernels choose on. Each follows from the compiler's target macros and can be
// set by a macro of its name to 0 or 1 (ZELO_TARGET_HAS_CLZ=0 ...), so that a
// build on one machine takes another core's choices: CMake's
// ZELO_CORTEX_M0_CHOICES builds the library on any machine with every choice
// of Cortex-M0, through which CI runs the golden vectors and the differential
// check. Instructions that exist on one instruction set only (x86's conditional
// moves, Thumb-1 blocks) stay under that instruction set's own macros, each
// beside its portable form.
#ifndef ZELO_CORE_TARGET_H
#define ZELO_CORE_TARGET_H

#if defined(__arm__) && __ARM_ARCH_ISA_THUMB == 1 && !defined(__ARM_ARCH_ISA_ARM)
#define ZELO_TARGET_ARMV6M_ 1
#else
#define ZELO_TARGET_ARMV6M_ 0
#endif

// A leading-zero count instruction (not ARMv6-M).
#ifndef ZELO_TARGET_HAS_CLZ
#if defined(__arm__) && !defined(__ARM_FEATURE_CLZ)
#define ZELO_TARGET_HAS_CLZ 0
#else
#define ZELO_TARGET_HAS_CLZ 1
#endif
#endif

// A 32 x 32 -> 64 multiply (ARMv6-M's MULS keeps the low word only).
#ifndef ZELO_TARGET_HAS_MUL64
#define ZELO_TARGET_HAS_MUL64 (!ZELO_TARGET_ARMV6M_)
#endif

// 64-bit shifts by a variable count without a library call (not ARMv6-M).
#ifndef ZELO_TARGET_HAS_SHIFT64
#define ZELO_TARGET_HAS_SHIFT64 (!ZELO_TARGET_ARMV6M_)
#endif

// Moves of the record's 8-byte image as one 64-bit value without a library
// call (not ARMv6-M, where a size-optimized build makes each one a memcpy).
#ifndef ZELO_TARGET_HAS_MOVE64
#define ZELO_TARGET_HAS_MOVE64 (!ZELO_TARGET_ARMV6M_)
#endif

// A 32-bit divide instruction (ARMv7-M and Cortex-A cores with IDIV; every
// 64-bit core).
#ifndef ZELO_TARGET_HAS_DIVIDE
#if defined(__arm__) && !defined(__ARM_FEATURE_IDIV)
#define ZELO_TARGET_HAS_DIVIDE 0
#else
#define ZELO_TARGET_HAS_DIVIDE 1
#endif
#endif

// A divide of a 64-bit dividend (32-bit ARM has none: there the library's own
// long division keeps the compiler's 64-bit division helper out).
#ifndef ZELO_TARGET_HAS_DIVIDE64
#if defined(__arm__)
#define ZELO_TARGET_HAS_DIVIDE64 0
#else
#define ZELO_TARGET_HAS_DIVIDE64 ZELO_TARGET_HAS_DIVIDE
#endif
#endif

// Whether a branch on data that does not predict costs more than computing
// both sides and selecting: on cores that speculate (x86-64, AArch64 ...) a
// mispredicted branch throws away a pipeline's worth of work; Cortex-M predicts
// nothing and refills its short pipeline in one to three cycles.
#ifndef ZELO_TARGET_SPECULATES
#if defined(__ARM_ARCH_PROFILE) && __ARM_ARCH_PROFILE == 'M'
#define ZELO_TARGET_SPECULATES 0
#else
#define ZELO_TARGET_SPECULATES 1
#endif
#endif

namespace zelo::detail::target {

inline constexpr bool has_clz = ZELO_TARGET_HAS_CLZ;
inline constexpr bool has_mul64 = ZELO_TARGET_HAS_MUL64;
inline constexpr bool has_shift64 = ZELO_TARGET_HAS_SHIFT64;
inline constexpr bool has_move64 = ZELO_TARGET_HAS_MOVE64;
inline constexpr bool has_divide = ZELO_TARGET_HAS_DIVIDE;
inline constexpr bool has_divide64 = ZELO_TARGET_HAS_DIVIDE64;
inline constexpr bool speculates = ZELO_TARGET_SPECULATES;

}  // namespace zelo::detail::target

#endif
