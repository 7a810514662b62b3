#include "shell/common/text_view/line_index.h"

#include <algorithm>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace quillet {
namespace {

// Offset of the first CR or LF at or after `from`, or `size`. Results are
// mostly short lines, so this looks at sixteen bytes at a time rather than
// calling memchr twice per line.
size_t NextBreakByte(const char* data, size_t from, size_t size) {
    size_t at = from;
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; at + 16 <= size; at += 16) {
        __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        int hits =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, lf), _mm_cmpeq_epi8(block, cr)));
        if (hits != 0) return at + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(hits)));
    }
#endif
    for (; at < size; ++at)
        if (data[at] == '\n' || data[at] == '\r') return at;
    return size;
}

}  // namespace

void LineIndex::Build(std::string_view text) {
    text_ = text;
    checkpoints_.clear();
    checkpoints_.push_back({0, 0});
    count_ = 1;
    longest_ = 0;
    const char* data = text.data();
    size_t size = text.size();
    size_t lineStart = 0;
    for (size_t at = NextBreakByte(data, 0, size); at < size; at = NextBreakByte(data, at, size)) {
        // CR LF is one break; a lone CR or LF is one too.
        at += data[at] == '\r' && at + 1 < size && data[at + 1] == '\n' ? 2 : 1;
        longest_ = std::max(longest_, at - lineStart);
        const Checkpoint& last = checkpoints_.back();
        if (count_ - last.line >= kLinesPerCheckpoint || at - last.start >= kBytesPerCheckpoint)
            checkpoints_.push_back({static_cast<uint32_t>(count_), static_cast<uint32_t>(at)});
        ++count_;
        lineStart = at;
    }
    longest_ = std::max(longest_, size - lineStart);
}

size_t LineIndex::NextStart(size_t start) const {
    size_t at = NextBreakByte(text_.data(), start, text_.size());
    if (at >= text_.size()) return text_.size();
    return at + (text_[at] == '\r' && at + 1 < text_.size() && text_[at + 1] == '\n' ? 2 : 1);
}

size_t LineIndex::Start(size_t line) const {
    auto after = std::upper_bound(
        checkpoints_.begin(), checkpoints_.end(), line,
        [](size_t wanted, const Checkpoint& checkpoint) { return wanted < checkpoint.line; });
    const Checkpoint& from = *(after - 1);
    size_t start = from.start;
    for (size_t skip = line - from.line; skip > 0; --skip) start = NextStart(start);
    return start;
}

size_t LineIndex::Next(size_t line) const {
    return line + 1 < count_ ? NextStart(Start(line)) : text_.size();
}

size_t LineIndex::End(size_t line) const {
    size_t start = Start(line);
    size_t end = Next(line);
    if (line + 1 == count_) return end;
    if (end > start && text_[end - 1] == '\n') --end;
    if (end > start && text_[end - 1] == '\r') --end;
    return end;
}

size_t LineIndex::LineOf(size_t offset) const {
    auto after = std::upper_bound(
        checkpoints_.begin(), checkpoints_.end(), offset,
        [](size_t wanted, const Checkpoint& checkpoint) { return wanted < checkpoint.start; });
    const Checkpoint& from = *(after - 1);
    size_t line = from.line;
    for (size_t start = from.start; line + 1 < count_; ++line) {
        size_t next = NextStart(start);
        if (next > offset) break;
        start = next;
    }
    return line;
}

}  // namespace quillet
