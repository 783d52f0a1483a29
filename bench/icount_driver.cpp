// Instruction-count driver, run under callgrind by bench/icount: every case and
// every empty loop runs once over its stream between a zeroing and a dump of the
// counters, so each dump holds exactly one loop. Prints the list of dumps.
#include "cases.h"

#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstring>

namespace {

const char *peer_name(zbench::Peer p) {
    switch (p) {
        case zbench::Peer::zelo: return "zelo";
        case zbench::Peer::fixmath: return "libfixmath";
        case zbench::Peer::dbl: return "double";
    }
    return "?";
}

int dumps = 0;

void measure(const std::function<void()> &run, const char *what) {
    run();   // warm-up outside the counters: lazy binding, first-touch of the stream
    CALLGRIND_ZERO_STATS;
    run();
    CALLGRIND_DUMP_STATS_AT(what);
    ++dumps;
}

}  // namespace

int main(int argc, char **argv) {
    const char *only = argc > 1 ? argv[1] : nullptr;   // optional row filter
    zbench::Streams s;
    std::printf("# dump\tkind\trow\tpeer\tname\tshape\n");
    zbench::empty_loops(s, [&](zbench::Baseline sh, std::function<void()> run) {
        measure(run, "empty");
        std::printf("%d\tempty\t-\t-\t-\t%d\n", dumps, int(sh));
    });
    for (const zbench::Case &c : zbench::all_cases(s)) {
        if (c.chain || (only && c.row != only)) continue;
        measure(c.run, c.name.c_str());
        std::printf("%d\tcase\t%s\t%s\t%s\t%d\n", dumps, c.row.c_str(), peer_name(c.peer),
                    c.name.c_str(), int(c.baseline));
    }
    return 0;
}
