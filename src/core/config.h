// What one build of the library is configured to do: the target's choices
// (core/target.h) and whether the fixed evaluations are compiled in. With
// ZELO_FIXED_PATHS=0 every function takes its general composition of record
// kernels; the instrumented build for zelo-calc --steps is built so, and so can
// any build that is to check the fixed evaluations against it.
#ifndef ZELO_CORE_CONFIG_H
#define ZELO_CORE_CONFIG_H

#include "core/target.h"

#ifndef ZELO_FIXED_PATHS
#define ZELO_FIXED_PATHS 1
#endif

namespace zelo::detail {

inline constexpr bool kFixedPaths = ZELO_FIXED_PATHS;

}  // namespace zelo::detail

#endif
