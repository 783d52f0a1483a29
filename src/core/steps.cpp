// The per-thread hook of the instrumented build (ZELO_STEPS only).
#include "core/steps.h"

namespace zelo::detail {

namespace {
thread_local StepSink t_sink{nullptr, nullptr};
}

StepSink set_step_sink(StepSink sink) noexcept {
    StepSink old = t_sink;
    t_sink = sink;
    return old;
}

void report_step(const Step &step) noexcept {
    if (t_sink.fn) t_sink.fn(t_sink.ctx, step);
}

}  // namespace zelo::detail
