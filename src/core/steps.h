// Steps of the general compositions, for zelo-calc --steps. A second
// compilation of the library with ZELO_STEPS defined (and the fixed
// evaluations left out: ZELO_FIXED_PATHS=0, core/config.h, as they form no
// intermediate records) reports every record kernel it runs, and a few named
// decisions, to a per-thread hook. In libzelo the hooks are empty.
#ifndef ZELO_CORE_STEPS_H
#define ZELO_CORE_STEPS_H

#include "zelo.h"

namespace zelo::detail {

#if defined(ZELO_STEPS)
// What the hook receives: a kernel with its operands and result, or a note
// (a decision, with a number or a record where it has one).
struct Step {
    const char *op;        // "add", "mul", ... or the note's text
    int nin;               // 0 (a note), 1 or 2 operands
    zelo_t in[2];
    zelo_t out;            // the kernel's result, or the note's record
    bool has_out;
    long value;            // a note's number (an octant, a word length, ...)
    bool has_value;
};
using StepHook = void (*)(void *ctx, const Step &step);

// Installs the hook of this thread (nullptr: none) and returns the previous one.
struct StepSink {
    StepHook fn;
    void *ctx;
};
StepSink set_step_sink(StepSink sink) noexcept;
void report_step(const Step &step) noexcept;

// Every hook reports one Step, never while a constant is being evaluated.
#define ZELO_REPORT_STEP(...) \
    (__builtin_is_constant_evaluated() ? void(0) : ::zelo::detail::report_step(::zelo::detail::Step{__VA_ARGS__}))
#define ZELO_STEP1(op, a, r) ZELO_REPORT_STEP(op, 1, {a, a}, r, true, 0, false)
#define ZELO_STEP2(op, a, b, r) ZELO_REPORT_STEP(op, 2, {a, b}, r, true, 0, false)
#define ZELO_NOTE(text) ZELO_REPORT_STEP(text, 0, {}, {}, false, 0, false)
#define ZELO_NOTE_VALUE(text, v) ZELO_REPORT_STEP(text, 0, {}, {}, false, long(v), true)
#define ZELO_NOTE_RECORD(text, r) ZELO_REPORT_STEP(text, 0, {}, r, true, 0, false)
// Where libzelo would take a fixed evaluation instead of the steps that follow.
#define ZELO_NOTE_FIXED(takes) \
    ((takes) ? ZELO_NOTE("libzelo takes its fixed evaluation for the steps below: the same bits") \
             : void(0))
#else
#define ZELO_STEP1(op, a, r) ((void)0)
#define ZELO_STEP2(op, a, b, r) ((void)0)
#define ZELO_NOTE(text) ((void)0)
#define ZELO_NOTE_VALUE(text, v) ((void)0)
#define ZELO_NOTE_RECORD(text, r) ((void)0)
#define ZELO_NOTE_FIXED(takes) ((void)0)
#endif

}  // namespace zelo::detail

#endif
