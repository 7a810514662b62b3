#include "app/line_index.h"

#include <algorithm>
#include <cstring>

namespace quillet {

void LineIndex::Build(std::string_view text) {
    text_ = text;
    starts_.clear();
    starts_.push_back(0);
    const char* data = text.data();
    size_t size = text.size();
    size_t at = 0;
    auto add = [this](size_t start) { starts_.push_back(static_cast<uint32_t>(start)); };
    while (at < size) {
        auto* found = static_cast<const char*>(std::memchr(data + at, '\n', size - at));
        size_t newline = found ? static_cast<size_t>(found - data) : size;
        // A CR just before the LF belongs to it; any other CR breaks the line.
        size_t plainEnd =
            found && newline > at && data[newline - 1] == '\r' ? newline - 1 : newline;
        for (size_t from = at; from < plainEnd;) {
            auto* cr = static_cast<const char*>(std::memchr(data + from, '\r', plainEnd - from));
            if (!cr) break;
            from = static_cast<size_t>(cr - data) + 1;
            add(from);
        }
        if (!found) break;
        at = newline + 1;
        add(at);
    }
    for (size_t line = 0; line < starts_.size(); ++line)
        longest_ = std::max(longest_, Next(line) - starts_[line]);
}

size_t LineIndex::Next(size_t line) const {
    return line + 1 < starts_.size() ? starts_[line + 1] : text_.size();
}

size_t LineIndex::End(size_t line) const {
    size_t start = starts_[line];
    size_t end = Next(line);
    if (line + 1 == starts_.size()) return end;
    if (end > start && text_[end - 1] == '\n') --end;
    if (end > start && text_[end - 1] == '\r') --end;
    return end;
}

size_t LineIndex::LineOf(size_t offset) const {
    auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
    return static_cast<size_t>(after - starts_.begin()) - 1;
}

}  // namespace quillet
