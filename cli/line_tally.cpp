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
    const __m128i zero = _mm_setzero_si128();
    // Four rows of sixteen byte-wide counters, independent so that their work
    // overlaps, each summed before it can pass 255.
    constexpr size_t kStride = 64;
    while (n - i >= kStride) {
        const size_t rounds = (n - i) / kStride < 255 ? (n - i) / kStride : 255;
        __m128i a = zero, b = zero, c = zero, d = zero;
        for (size_t round = 0; round < rounds; ++round, i += kStride) {
            const __m128i* block = reinterpret_cast<const __m128i*>(data + i);
            a = _mm_sub_epi8(a, _mm_cmpeq_epi8(_mm_loadu_si128(block), lineEnd));
            b = _mm_sub_epi8(b, _mm_cmpeq_epi8(_mm_loadu_si128(block + 1), lineEnd));
            c = _mm_sub_epi8(c, _mm_cmpeq_epi8(_mm_loadu_si128(block + 2), lineEnd));
            d = _mm_sub_epi8(d, _mm_cmpeq_epi8(_mm_loadu_si128(block + 3), lineEnd));
        }
        // Summed into two 64-bit lanes, far from any overflow.
        const __m128i sums =
            _mm_add_epi64(_mm_add_epi64(_mm_sad_epu8(a, zero), _mm_sad_epu8(b, zero)),
                          _mm_add_epi64(_mm_sad_epu8(c, zero), _mm_sad_epu8(d, zero)));
        count += static_cast<size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<size_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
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

bool LineTally::PlaceAcross(uint64_t offset, const unsigned char* pending, size_t pendingLength,
                            TextPosition* position) const {
    if (offset <= counted_) return Place(offset, position);
    if (offset - counted_ > pendingLength) return false;
    LineTally tally = *this;
    tally.Add(pending, static_cast<size_t>(offset - counted_));
    return tally.Place(offset, position);
}

}  // namespace quillet::cli
