#include "cli/line_tally.h"

#include <algorithm>

namespace quillet::cli {

void LineTally::Add(const unsigned char* data, size_t n) {
    const size_t ends = static_cast<size_t>(std::count(data, data + n, '\n'));
    if (ends > 0) {
        lineEnds_ += ends;
        size_t last = n - 1;
        while (data[last] != '\n') --last;
        lineStart_ = counted_ + last + 1;
    }
    counted_ += n;
}

bool LineTally::Place(uint64_t offset, TextPosition* position) const {
    if (offset < lineStart_) return false;
    position->line = lineEnds_ + 1;
    position->column = offset - lineStart_ + 1;
    return true;
}

}  // namespace quillet::cli
