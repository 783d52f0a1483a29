// libFuzzer target: zelo-calc's parser, evaluator and reports on arbitrary text.
//
// The input is split into lines, evaluated one after the other in one session
// (so assignments and ans carry over), with the trace and both report forms.
// Every line must parse or give an error whose caret lies inside the line,
// the trace must not change the result, and every report must be complete.
#include "calc.h"
#include "report.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void fail(const char *what, std::string_view line) {
    std::fprintf(stderr, "property violated: %s\n  line: %.*s\n", what, int(line.size()), line.data());
    std::abort();
}
#define CHECK(cond, line) ((cond) ? (void)0 : fail(#cond, line))

bool same(zelo_t a, zelo_t b) { return a.mant == b.mant && a.iwl == b.iwl && a.err == b.err; }

void one_line(zelo_calc::Session &session, std::string_view line) {
    zelo_calc::Parsed p = zelo_calc::parse(line, &session);
    if (!p.root) {
        CHECK(p.error.pos <= line.size(), line);
        CHECK(!p.error.message.empty(), line);
        std::string e = zelo_calc::format_error("line 1", line, p.error);
        // One message line, the echo, the caret: the echo holds no line break.
        size_t breaks = 0;
        for (char c : e) breaks += c == '\n';
        CHECK(breaks == 3 && e.size() >= 2 && e.compare(e.size() - 2, 2, "^\n") == 0, line);
        std::string j = zelo_calc::format_json_error("line 1", line, p.error);
        CHECK(j.back() == '\n' && j.find('\n') == j.size() - 1, line);
        return;
    }
    // Traced with the steps inside the elementary functions (--steps), which
    // change no result.
    std::vector<zelo_calc::TraceCall> trace;
    zelo_calc::Value traced = zelo_calc::evaluate(*p.root, &trace, &session, true);
    zelo_calc::Value plain = zelo_calc::evaluate(*p.root, nullptr, &session);
    CHECK(traced.kind == plain.kind, line);
    if (plain.kind == zelo_calc::Kind::Record)
        CHECK(same(traced.rec, plain.rec), line);
    else
        CHECK(traced.ival == plain.ival, line);
    CHECK(plain.conversions.size() <= zelo_calc::kMaxConversionsShown, line);
    std::string t = zelo_calc::format_text(line, traced, &trace);
    CHECK(t.size() > line.size() && t.back() == '\n', line);
    std::string j = zelo_calc::format_json(line, traced, &trace);
    CHECK(j.front() == '{' && j.compare(j.size() - 2, 2, "}\n") == 0 && j.find('\n') == j.size() - 1, line);
    zelo_calc::remember(session, p, plain);
    if (plain.kind == zelo_calc::Kind::Record) CHECK(session.ans && same(*session.ans, plain.rec), line);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string_view text(reinterpret_cast<const char *>(data), size);
    zelo_calc::Session session;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        one_line(session, text.substr(0, nl));
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return 0;
}
