// Recomputes every golden vector with the library it is linked against and
// compares the results field by field. Needs nothing but the library and the
// C++ runtime, so it runs on any target that can read the file:
//
//   zelo_golden path/to/vectors.txt
//
// Exit status 0 when every line matches and every exported function has a
// section, 1 otherwise (the first mismatches are printed with their lines).
// A last line names the layout of the machine it ran on.
#include "vectors.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool parse_hex(const char *&p, int digits, uint64_t &out) {
    out = 0;
    for (int k = 0; k < digits; ++k, ++p) {
        char c = *p;
        unsigned v;
        if (c >= '0' && c <= '9') v = unsigned(c - '0');
        else if (c >= 'a' && c <= 'f') v = unsigned(c - 'a' + 10);
        else return false;
        out = out << 4 | v;
    }
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    using namespace golden;
    const char *path = argc > 1 ? argv[1] : "vectors.txt";
    std::FILE *in = std::fopen(path, "r");
    if (!in) {
        std::fprintf(stderr, "cannot open %s\n", path);
        return 1;
    }
    const size_t nfn = sizeof kFunctions / sizeof kFunctions[0];
    std::vector<long> seen(nfn, 0);
    const Fn *fn = nullptr;
    long lineno = 0, checked = 0, failures = 0;
    std::string line;
    char buf[512];
    while (std::fgets(buf, sizeof buf, in)) {
        ++lineno;
        line = buf;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '@') {
            char name[64], args[16], results[16];
            fn = nullptr;
            if (std::sscanf(line.c_str(), "@ %63s %15s %15s", name, args, results) == 3) {
                for (size_t k = 0; k < nfn; ++k) {
                    const char *a = kFunctions[k].args[0] ? kFunctions[k].args : "-";
                    if (std::strcmp(kFunctions[k].name, name) == 0 && std::strcmp(a, args) == 0 &&
                        std::strcmp(kFunctions[k].results, results) == 0) {
                        fn = &kFunctions[k];
                        ++seen[k];
                    }
                }
            }
            if (!fn) {
                std::fprintf(stderr, "%s:%ld: unknown section: %s\n", path, lineno, line.c_str());
                return 1;
            }
            continue;
        }
        if (!fn) {
            std::fprintf(stderr, "%s:%ld: vector outside a section\n", path, lineno);
            return 1;
        }
        uint64_t args[kMaxTokens] = {};
        const char *p = line.c_str();
        bool ok = true;
        for (int k = 0; fn->args[k] && ok; ++k) {
            ok = parse_hex(p, width(fn->args[k]), args[k]) && *p++ == ' ';
        }
        if (!ok) {
            std::fprintf(stderr, "%s:%ld: malformed vector: %s\n", path, lineno, line.c_str());
            return 1;
        }
        ++checked;
        std::string got = format_line(*fn, args);
        if (got != line) {
            if (++failures <= 20)
                std::fprintf(stderr, "%s:%ld: %s\n  expected %s\n  computed %s\n", path, lineno, fn->name,
                             line.c_str(), got.c_str());
        }
    }
    std::fclose(in);
    for (size_t k = 0; k < nfn; ++k) {
        if (seen[k] == 0) {
            std::fprintf(stderr, "no vectors for %s\n", kFunctions[k].name);
            ++failures;
        }
    }
    std::printf("%ld vectors checked, %ld mismatches\n", checked, failures);
    const uint16_t probe = 1;
    unsigned char first;
    std::memcpy(&first, &probe, 1);
    std::printf("sizeof(zelo_t) %zu, alignof(zelo_t) %zu, long %zu bits, %s-endian\n", sizeof(zelo_t),
                alignof(zelo_t), sizeof(long) * 8, first ? "little" : "big");
    return failures == 0 && checked > 0 ? 0 : 1;
}
