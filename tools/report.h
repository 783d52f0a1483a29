// How zelo-calc shows a result: text for people, JSON lines for scripts, and
// the one-line parse error with its caret.
#ifndef ZELO_TOOLS_REPORT_H
#define ZELO_TOOLS_REPORT_H

#include "calc.h"

#include <string>
#include <string_view>
#include <vector>

namespace zelo_calc {

// "where": "argument 2" or "line 7". The message line, then the expression and a caret.
std::string format_error(std::string_view where, std::string_view expr, const ParseError &e);

// A whole report: the head, the trace's calls (when trace is set) and the
// result. The parts let a caller write each call as it is made.
std::string format_text(std::string_view expr, const Value &v, const std::vector<TraceCall> *trace);
std::string format_text_head(std::string_view expr);   // the expression's line
std::string format_trace_call(const TraceCall &t);     // its line, and its steps' lines
std::string format_trace(const std::vector<TraceCall> &trace);
std::string format_text_result(const Value &v);        // from "  = ..." on

// One line of JSON: {"expression": ..., "trace": [call, ...], "ok": true, ...}.
std::string format_json(std::string_view expr, const Value &v, const std::vector<TraceCall> *trace);
std::string format_json_head(std::string_view expr);   // up to the expression
std::string format_json_call(const TraceCall &t);      // one element of "trace"
std::string format_json_result(const Value &v);        // from "ok" to the end of the line
std::string format_json_error(std::string_view where, std::string_view expr, const ParseError &e);

std::string json_string(std::string_view s);

// "0.1 is held as 0.0999999998509883880615234375 {0x06666666, 1, 0} (truncated toward zero)"
std::string conversion_text(const Conversion &c);

} // namespace zelo_calc

#endif
