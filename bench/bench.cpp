// Throughput (one pass over a 65536-entry stream per iteration) and dependent-
// chain latency of every exported function, beside libfixmath and glibc double
// on the same inputs. Time per call = reported time / 65536.
#include "cases.h"

#include <benchmark/benchmark.h>

int main(int argc, char **argv) {
    static zbench::Streams streams;
    static std::vector<zbench::Case> cases = zbench::all_cases(streams);
    for (const zbench::Case &c : cases) {
        const char *peer = c.peer == zbench::Peer::zelo ? "zelo"
                         : c.peer == zbench::Peer::fixmath ? "libfixmath" : "double";
        std::string name = c.row + "/" + peer + "/" + c.name;
        const zbench::Case *cp = &c;
        benchmark::RegisterBenchmark(name.c_str(), [cp](benchmark::State &st) {
            for (auto _ : st) cp->run();
            st.SetItemsProcessed(int64_t(st.iterations()) * zbench::kStream);
        });
    }
#if !defined(ZELO_BENCH_FIXMATH)
    std::fprintf(stderr, "libfixmath's sources not given at configure time (-DZELO_LIBFIXMATH_SRC=DIR): "
                         "its cases are skipped\n");
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
