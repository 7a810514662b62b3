#include "cli/line_tally.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillet::cli {
namespace {

// Counting runs over every piece of a piped input, so it must cost little
// beside the decoders: a plain loop is not vectorized at -O2 and runs at a
// fraction of their speed.
size_t CountLineEnds(const unsigned char* data, size_t n) {
    size_t count = 0;
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i lineEnd = _mm_set1_epi8('\n');
    while (n - i >= 16) {
        // Sixteen byte-wide counters, summed before any can pass 255.
        const size_t blocks = (n - i) / 16 < 255 ? (n - i) / 16 : 255;
        __m128i counters = _mm_setzero_si128();
        for (size_t b = 0; b < blocks; ++b, i += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            counters = _mm_sub_epi8(counters, _mm_cmpeq_epi8(bytes, lineEnd));
        }
        const __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());
        count += static_cast<size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<size_t>(_mm_extract_epi16(sums, 4));
    }
#endif
    for (; i < n; ++i) count += data[i] == '\n';
    return count;
}

}  // namespace

void LineTally::Add(const unsigned char* data, size_t n) {
    const size_t ends = CountLineEnds(data, n);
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
