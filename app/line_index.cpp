#include "app/line_index.h"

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
    starts_.clear();
    starts_.push_back(0);
    longest_ = 0;
    const char* data = text.data();
    size_t size = text.size();
    size_t lineStart = 0;
    for (size_t at = NextBreakByte(data, 0, size); at < size; at = NextBreakByte(data, at, size)) {
        // CR LF is one break; a lone CR or LF is one too.
        at += data[at] == '\r' && at + 1 < size && data[at + 1] == '\n' ? 2 : 1;
        longest_ = std::max(longest_, at - lineStart);
        starts_.push_back(static_cast<uint32_t>(at));
        lineStart = at;
    }
    longest_ = std::max(longest_, size - lineStart);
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
