// libFuzzer target: the C text functions (zelo_text.h) on arbitrary text and
// records, against the C++ text layer.
//
// The input's first 10 bytes are a record (mant 32 bits, iwl 16, err 16), a
// digit count and a buffer size; the word length is kept up to 31 and
// otherwise reduced to 32 ... 543, so that the integer path stays quick. The
// rest, up to its first NUL, is text for zelo_parse. Properties:
// - zelo_parse reads exactly the prefix the C++ from_chars reads, fails
//   exactly where it fails, and leaves the record alone then; it takes the
//   record form as that layer does; a decimal's record is within one unit of
//   the C++ one (which reads through the nearest double);
// - at word lengths 0 ... 31 zelo_format_flags writes what the C++ stream
//   writes with std::fixed (to_string for every digit, to_short_string for the
//   short value), its exact text reads back as the C++ layer reads it, and
//   its record form to the record itself;
// - every buffer size gets a NUL-terminated prefix of the text and the same
//   length, and nothing is written past the buffer.
#include <zelo_text.h>
#include <zelo_text.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const char *what, int line, const std::string &detail) {
    std::fprintf(stderr, "property violated (line %d): %s\n  %s\n", line, what, detail.c_str());
    std::abort();
}

#define CHECK(cond, detail) \
    do {                    \
        if (!(cond)) fail(#cond, __LINE__, detail); \
    } while (0)

bool same(zelo_t a, zelo_t b) { return a.mant == b.mant && a.iwl == b.iwl && a.err == b.err; }

std::string show(zelo_t r) {
    char b[64];
    std::snprintf(b, sizeof b, "{0x%08x, %u, 0x%x}", unsigned(r.mant), unsigned(r.iwl), unsigned(r.err));
    return b;
}

// The value of a record of word length 1 ... 31 in units of 2^-30 (word length 1).
long double value(zelo_t r) { return (long double)r.mant * (long double)(1u << (r.iwl - 1)); }

void check_parse(const std::string &text) {
    zelo_t mine = {0x5a5a5a5a, 77, 0x40};
    const char *end = nullptr;
    const int st = zelo_parse(text.c_str(), &end, &mine);
    zelo::number cx;
    const auto res = zelo::from_chars(text.data(), text.data() + text.size(), cx);
    const std::string where = "text \"" + text.substr(0, 80) + "\"";
    if (res.ec != std::errc{}) {
        CHECK(st == ZELO_TEXT_SYNTAX && end == text.c_str(), where);
        CHECK(same(mine, zelo_t{0x5a5a5a5a, 77, 0x40}), where);
        return;
    }
    CHECK(end == res.ptr, where);
    const zelo_t theirs = cx.record();
    CHECK(st == (mine.err & ZELO_ERR_OVERFLOW ? ZELO_TEXT_OVERFLOW : ZELO_TEXT_OK), where + " " + show(mine));
    zelo_t rec;
    if (zelo::cxx_detail::scan_record_form(text.data(), text.data() + text.size(), rec)) {
        CHECK(same(mine, rec), where + " " + show(mine) + " " + show(rec)); // the record form, taken whole
        return;
    }
    if (mine.err || theirs.err) {
        // saturation: the same, unless the two routes lie on either side of 2^30
        CHECK(same(mine, theirs) || mine.iwl == 31 || theirs.iwl == 31, where + " " + show(mine) + " " + show(theirs));
        return;
    }
    // one unit apart, at most, wherever the nearest double rounds across a boundary
    const long double unit = (long double)(1u << (std::max(mine.iwl, theirs.iwl) - 1));
    const long double d = value(mine) - value(theirs);
    CHECK(d <= unit && d >= -unit, where + " " + show(mine) + " " + show(theirs));
}

void check_format(zelo_t x, int digits, size_t cut) {
    const std::string where = show(x) + " at " + std::to_string(digits);
    std::vector<char> buf(ZELO_TEXT_SIZE(x.iwl, digits < 0 ? 31 : digits) + ZELO_TEXT_RECORD_MAX);
    const int n = zelo_format_flags(buf.data(), buf.size(), x, digits, ZELO_TEXT_RECORD);
    const std::string full = buf.data();
    CHECK(size_t(n) == full.size(), where);
    if (x.iwl <= 31) {
        std::string want;
        if (digits >= 0) {
            std::ostringstream os;
            os << zelo::with_record << std::fixed << std::setprecision(digits) << zelo::number(x);
            want = os.str();
        } else if (digits == ZELO_TEXT_SHORT) {
            want = zelo::to_short_string(x) + zelo::cxx_detail::record_part(x);
        } else {
            want = zelo::to_string(x) + zelo::cxx_detail::record_part(x);
        }
        CHECK(full == want, where + ": " + full + " against " + want);
        const std::string exact = zelo::to_string(x);
        zelo_t back;
        zelo_parse(exact.c_str(), nullptr, &back);
        CHECK(same(back, zelo::parse(exact)->record()), where + ": " + exact);
        char shortest[ZELO_TEXT_EXACT_MAX];
        zelo_format_short(shortest, sizeof shortest, x);
        CHECK(shortest == zelo::to_short_string(x), where + ": " + shortest);
        // the record form reads back whole
        char form[ZELO_TEXT_EXACT_MAX + ZELO_TEXT_RECORD_MAX];
        zelo_format_flags(form, sizeof form, x, ZELO_TEXT_SHORT, ZELO_TEXT_RECORD);
        zelo_parse(form, nullptr, &back);
        CHECK(same(back, x), where + ": " + form);
    }
    // a cut buffer: the prefix, the same length, nothing past it
    std::vector<char> small(cut + 1, '#');
    const int m = zelo_format_flags(cut ? small.data() : nullptr, cut, x, digits, ZELO_TEXT_RECORD);
    CHECK(small[cut] == '#', where);
    if (cut == 0) return;
    if (small[0] == '\0' && x.iwl > 31 && m >= n && full.size() + 1 > cut) return; // no room to work in
    CHECK(m == n && std::string(small.data()) == full.substr(0, cut - 1), where);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 10) return 0;
    uint32_t mant;
    uint16_t iwl, err;
    std::memcpy(&mant, data, 4);
    std::memcpy(&iwl, data + 4, 2);
    std::memcpy(&err, data + 6, 2);
    if (iwl > 31) iwl = uint16_t(32 + iwl % 512);
    const int digits = int(data[8] % 64) - 4;
    const size_t cut = data[9] % 96;
    check_format(zelo_t{int32_t(mant), iwl, err}, digits, cut);
    const char *text = reinterpret_cast<const char *>(data + 10);
    check_parse(std::string(text, strnlen(text, size - 10)));
    return 0;
}
