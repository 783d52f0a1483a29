// zelo-calc --accuracy: sweeps the elementary functions, square root and
// division against long double and writes an HTML page with SVG plots.
#ifndef ZELO_TOOLS_ACCURACY_H
#define ZELO_TOOLS_ACCURACY_H

#include <string>

namespace zelo_calc {

// Writes dir/index.html and dir/accuracy.md from `points` samples per function
// and word length; returns false (after a message on stderr) if it cannot write.
bool write_accuracy(const std::string &dir, long points);

} // namespace zelo_calc

#endif
