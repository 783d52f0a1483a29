// Text and JSON output of zelo-calc.
#include "report.h"
#include "decimal.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>

namespace zelo_calc {

namespace {

// Signed error and its size in units of the result's last place.
struct Deviation {
    // False when the reference is infinite or NaN; abs and ulps then keep their zeros, which don't
    // mean an exact result, so callers test this first.
    bool defined = false;
    long double abs = 0;
    // Carries the sign of abs: negative when the result lies below the reference.
    long double ulps = 0;
};

// Measures against the long double reference and ignores the record's error bits, so a saturated
// result still gets a deviation as long as the reference is finite.
Deviation deviation(zelo_t r, long double ref) {
    Deviation d;
    if (!std::isfinite(ref)) return d;
    d.defined = true;
    d.abs = record_value(r) - ref;
    d.ulps = d.abs / record_ulp(r);
    return d;
}

// The format must hold exactly one conversion with the L modifier (such as "%.3Lg"), because v
// goes through varargs as a long double; any other type there is undefined behaviour.
std::string fmt(const char *f, long double v) {
    char b[64];
    std::snprintf(b, sizeof b, f, v);
    return b;
}

// JSON has no infinity or NaN, so those become null, and a reader must accept null wherever a
// number is expected.
std::string json_number(long double v, int digits = 21) {
    if (!std::isfinite(v)) return "null";
    return ld_text(v, digits);
}

// The mantissa is a quoted string since JSON has no hexadecimal numbers. The unsigned cast shows a
// negative one as its two's complement bits: -2^30 reads 0xc0000000.
std::string json_record(zelo_t z) {
    char b[96];
    std::snprintf(b, sizeof b, "{\"mant\": \"0x%08x\", \"iwl\": %u, \"err\": %u}", uint32_t(z.mant),
                  unsigned(z.iwl), unsigned(z.err));
    return b;
}

} // namespace

std::string conversion_text(const Conversion &c) {
    const zelo_t h = c.held;
    std::string how;
    // Overflow is tested before the mantissa, so a literal with that bit is always called
    // saturated, whatever mantissa it was left with.
    if (h.err & ZELO_ERR_OVERFLOW)
        how = "saturated, OVERFLOW";
    else if (h.mant == 0)
        how = "truncated to zero";
    else
        how = "truncated toward zero";
    return c.text + " is held as " + exact_decimal(h) + " " + record_text(h) + " (" + how + ")";
}

namespace {

// One line per literal that its record does not hold exactly.
std::string input_lines(const Value &v) {
    std::string s;
    for (const auto &c : v.conversions) s += "  input        " + conversion_text(c) + "\n";
    // The conversions list may be cut short; this counter holds the rest, so the number of inexact
    // literals is the list's size plus the counter.
    if (v.conversions_left_out)
        s += "  input        and " + std::to_string(v.conversions_left_out) + " more literals not held exactly\n";
    return s;
}

} // namespace

// e.pos is a byte offset from 0, so pos 4 is reported as column 5.
std::string format_error(std::string_view where, std::string_view expr, const ParseError &e) {
    std::string s = "zelo-calc: " + std::string(where) + ", column " + std::to_string(e.pos + 1) +
                    ": error: " + e.message + "\n";
    // The echo shows every character in one column: white space as a blank,
    // other control characters (NUL among them) as '?'. The caret counts
    // characters, not the bytes of their UTF-8 encoding.
    std::string shown(expr);
    // Each replacement is one byte for one byte, so the echo keeps the length of the expression
    // and the caret below still lines up.
    for (char &c : shown) {
        // Without the unsigned copy, a UTF-8 byte above 0x7f would be negative where char is
        // signed, pass the test for less than 0x20 and become '?'.
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
        else if (u < 0x20 || u == 0x7f) c = '?';
    }
    size_t column = 0;
    // Skips continuation bytes (binary 10xxxxxx): "é", bytes c3 a9, counts once, for c3. The size
    // check lets an error position at or past the end put the caret just after the last character.
    for (size_t i = 0; i < e.pos && i < expr.size(); ++i)
        if ((static_cast<unsigned char>(expr[i]) & 0xc0) != 0x80) ++column;
    s += "    " + shown + "\n";
    s += "    " + std::string(column, ' ') + "^\n";
    return s;
}

// One inner step of an elementary function, indented under its call: a kernel
// as "mul(a, b) = r  exact", a decision as "- octant 1" or "- text: r  exact".
std::string step_line(const InnerStep &st) {
    // No inputs marks a decision; its value and its record are each optional and print
    // independently.
    if (st.in.empty())
        return "      - " + st.op + (st.has_value ? " " + std::to_string(st.value) : std::string()) +
               (st.has_out ? ": " + record_text(st.out) + "  " + exact_decimal(st.out) : std::string()) + "\n";
    // A step with inputs is a kernel, whose out is printed without looking at has_out.
    std::string line = "      " + st.op + "(";
    for (size_t i = 0; i < st.in.size(); ++i) line += (i ? ", " : "") + record_text(st.in[i]);
    return line + ") = " + record_text(st.out) + "  " + exact_decimal(st.out) + "\n";
}

std::string format_trace_call(const TraceCall &t) {
    std::string line = "  " + t.function;
    // rfind with position 0 is a "starts with" test. A call without arguments prints as a bare
    // name, except the zelo_init family and zelo_erraddset, which keep their empty "()".
    bool is_constant = t.args.empty() && t.function.rfind("zelo_init", 0) != 0 && t.function != "zelo_erraddset";
    if (!is_constant) {
        line += "(";
        for (size_t i = 0; i < t.args.size(); ++i) line += (i ? ", " : "") + t.args[i];
        line += ")";
    }
    if (t.int_result) {
        line += " = " + std::to_string(t.iresult);
    } else {
        line += " = " + record_text(t.result) + "  " + exact_decimal(t.result);
        // The finiteness test here guarantees a defined deviation, so the code below reads d.abs
        // without checking d.defined.
        if (t.has_local_ref && std::isfinite(t.local_ref) && t.function != "zelo_init_mask") {
            Deviation d = deviation(t.result, t.local_ref);
            // The sign is kept here, unlike in the final result: "off by -..." means the call's
            // result lies below its own reference.
            if (d.abs != 0) line += "  (off by " + fmt("%.3Lg", d.abs) + ", " + fmt("%.3Lg", d.ulps) + " ulp)";
        }
    }
    line += "\n";
    for (const InnerStep &st : t.steps) line += step_line(st);
    return line;
}

std::string format_trace(const std::vector<TraceCall> &trace) {
    std::string s;
    for (const auto &t : trace) s += format_trace_call(t);
    return s;
}

std::string format_text(std::string_view expr, const Value &v, const std::vector<TraceCall> *trace) {
    return format_text_head(expr) + (trace ? format_trace(*trace) : std::string()) + format_text_result(v);
}

std::string format_text_head(std::string_view expr) { return std::string(expr) + "\n"; }

std::string format_text_result(const Value &v) {
    std::string s;
    if (v.kind == Kind::Int) {
        s += "  = " + std::to_string(v.ival) + "\n";
        s += input_lines(v);
        // The comparison is exact, with no tolerance, and a NaN reference reads as "(differs)".
        s += "  long double  " + ld_text(v.ref) + (v.ref == (long double)v.ival ? "  (agrees)\n" : "  (differs)\n");
        return s;
    }
    const zelo_t r = v.rec;
    s += "  = " + exact_decimal(r) + "\n";
    s += "  record       " + record_text(r) + "   error bits: " + err_names(r.err) + "\n";
    s += "  bits         " + record_bits(r) + "\n";
    s += input_lines(v);
    s += "  long double  " + ld_text(v.ref) + (v.conversions.empty() ? "" : "  (from the inputs as held)") + "\n";
    Deviation d = deviation(r, v.ref);
    if (d.defined) {
        // Magnitudes are printed and the direction is given in words. The unit follows the word
        // length: iwl 3 gives 2^-28. A zero error prints alone, without unit or direction.
        s += "  abs error    " + fmt("%.6Lg", std::fabs(d.abs));
        if (d.abs != 0)
            s += " = " + fmt("%.4Lg", std::fabs(d.ulps)) + " units of the last place (2^" +
                 std::to_string(int(r.iwl) - 31) + "), zelo " + (d.abs < 0 ? "below" : "above");
        s += "\n";
    } else {
        s += "  abs error    undefined: the long double result is " + ld_text(v.ref) + "\n";
    }
    return s;
}

// Bytes that are not UTF-8 (an expression may hold any) become U+FFFD, so
// that every line is valid JSON.
std::string json_string(std::string_view in) {
    // The result includes its surrounding quotes, so callers add none. Valid non-ASCII text passes
    // through unescaped; the replace handler matters because the default one throws on invalid
    // UTF-8.
    return nlohmann::json(std::string(in)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The head leaves the object open and the result closes it, so the pieces are valid JSON only when
// joined in this order.
std::string format_json(std::string_view expr, const Value &v, const std::vector<TraceCall> *trace) {
    std::string s = format_json_head(expr);
    if (trace) {
        s += ", \"trace\": [";
        for (size_t i = 0; i < trace->size(); ++i) s += (i ? ", " : "") + format_json_call((*trace)[i]);
        s += "]";
    }
    return s + format_json_result(v);
}

std::string format_json_head(std::string_view expr) { return "{\"expression\": " + json_string(expr); }

// Yields a bare object without a separator; whoever builds the "trace" array adds the commas and
// brackets.
std::string format_json_call(const TraceCall &t) {
    std::string s = "{\"call\": " + json_string(t.function) + ", \"args\": [";
    for (size_t k = 0; k < t.args.size(); ++k) s += (k ? ", " : "") + json_string(t.args[k]);
    s += "], \"result\": ";
    s += t.int_result ? std::to_string(t.iresult) : json_record(t.result);
    if (!t.steps.empty()) {
        s += ", \"steps\": [";
        for (size_t k = 0; k < t.steps.size(); ++k) {
            const InnerStep &st = t.steps[k];
            s += std::string(k ? ", " : "") + "{\"step\": " + json_string(st.op);
            // The same split as in step_line: a decision has optional "value" and "record", a
            // kernel has "args" and "result".
            if (st.in.empty()) {
                if (st.has_value) s += ", \"value\": " + std::to_string(st.value);
                if (st.has_out) s += ", \"record\": " + json_record(st.out);
            } else {
                s += ", \"args\": [";
                for (size_t j = 0; j < st.in.size(); ++j) s += (j ? ", " : "") + json_record(st.in[j]);
                s += "], \"result\": " + json_record(st.out);
            }
            s += "}";
        }
        s += "]";
    }
    return s + "}";
}

// Starts with a comma, so it must follow the head or the closed trace array, and ends with the
// brace and newline that finish the line.
std::string format_json_result(const Value &v) {
    std::string s = ", \"ok\": true";
    if (v.kind == Kind::Int) {
        s += ", \"type\": \"int\", \"int\": " + std::to_string(v.ival);
        s += ", \"long_double\": " + json_number(v.ref);
    } else {
        const zelo_t r = v.rec;
        char b[160];
        std::snprintf(b, sizeof b, ", \"type\": \"record\", \"mant\": \"0x%08x\", \"mant_int\": %d, \"iwl\": %u, \"err\": %u",
                      uint32_t(r.mant), int(r.mant), unsigned(r.iwl), unsigned(r.err));
        s += b;
        s += ", \"errors\": [";
        const char *names[] = {"OVERFLOW", "UNDERFLOW", "DOMAIN"};
        bool first = true;
        // The order of names must match the bit positions: err 5 (bits 0 and 2) gives OVERFLOW and
        // DOMAIN.
        for (unsigned i = 0; i < 3; ++i)
            if (r.err & (1u << i)) {
                s += std::string(first ? "" : ", ") + "\"" + names[i] + "\"";
                first = false;
            }
        s += "]";
        s += ", \"value\": " + json_string(exact_decimal(r));
        s += ", \"bits\": " + json_string(record_bits(r));
        s += ", \"long_double\": " + json_number(v.ref);
        Deviation d = deviation(r, v.ref);
        // The absolute error drops its sign while ulp_error keeps it, so the direction is read
        // from ulp_error; both are null when the reference is not finite.
        s += ", \"abs_error\": " + (d.defined ? json_number(std::fabs(d.abs), 6) : std::string("null"));
        s += ", \"ulp_error\": " + (d.defined ? json_number(d.ulps, 6) : std::string("null"));
    }
    // The literals not held exactly (the first few), and how many more.
    s += ", \"inputs\": [";
    for (size_t i = 0; i < v.conversions.size(); ++i) {
        const Conversion &c = v.conversions[i];
        s += std::string(i ? ", " : "") + "{\"typed\": " + json_string(c.text) +
             ", \"held\": " + json_string(exact_decimal(c.held)) + ", \"record\": " + json_record(c.held) + "}";
    }
    s += "], \"inputs_left_out\": " + std::to_string(v.conversions_left_out);
    return s + "}\n";
}

// A complete line by itself, not to be joined to format_json_head; scripts tell it from a result
// by "ok".
std::string format_json_error(std::string_view where, std::string_view expr, const ParseError &e) {
    return "{\"expression\": " + json_string(expr) + ", \"ok\": false, \"where\": " + json_string(where) +
           ", \"column\": " + std::to_string(e.pos + 1) + ", \"error\": " + json_string(e.message) + "}\n";
}

} // namespace zelo_calc
