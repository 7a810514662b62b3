#pragma once

// The quoted-printable encoding step of the kernels without byte compression:
// 16 input bytes, expanded whole by byte shuffles into the output, of which
// the step keeps the items up to the line's end. A step never spans a soft
// break, so the line position only moves the break, and the items after it
// are classified again for the next step: that costs less than carrying a
// block's masks across lines. Internal linkage throughout, like
// vector_loops.h.

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "codec/quoted_printable/format.h"
#include "codec/quoted_printable/sse_steps.h"
#include "codec/quoted_printable/vector_loops.h"

namespace quillet::qp_vector {
namespace {

constexpr ptrdiff_t kStepItems = 16;
// A step writes up to kStepReach bytes from where it starts, scratch
// included. Steps run in pairs only with this much input left: the bytes
// after them produce at least as many characters as the scratch reaches, so
// the steps after them, or the portable loop, cover it.
constexpr ptrdiff_t kStepReach = 56;
constexpr ptrdiff_t kStepMinimum = 96;
static_assert(kStepMinimum - 2 * kStepItems >= kStepReach);

struct AllEscapedTable {
    // The three 16-byte stores of 16 escapes: for each output byte, the byte
    // of its hex digit pair (high and low digit interleaved, from the store's
    // own window of them) or 0x80 for "=", and the "=" signs to OR in.
    alignas(16) unsigned char pattern[3][16];
    alignas(16) unsigned char equals[3][16];
};

// Store s covers characters 16s to 16s + 15; character q belongs to item
// q / 3 and is its "=", high or low digit. The digit pairs of the 16 items are
// 32 bytes, of which each store shuffles a window of 16 starting at
// kWindowStart[s].
constexpr int kMiddleWindow = 10;
constexpr int kWindowStart[3] = {0, kMiddleWindow, 16};

constexpr AllEscapedTable MakeAllEscapedTable() {
    AllEscapedTable table{};
    for (int s = 0; s < 3; ++s) {
        for (int i = 0; i < 16; ++i) {
            const int q = 16 * s + i;
            const int item = q / 3;
            const int place = q % 3;
            if (place == 0) {
                table.pattern[s][i] = 0x80;
                table.equals[s][i] = '=';
            } else {
                table.pattern[s][i] =
                    static_cast<unsigned char>(2 * item + place - 1 - kWindowStart[s]);
                table.equals[s][i] = 0;
            }
        }
    }
    return table;
}

constexpr AllEscapedTable kAllEscaped = MakeAllEscapedTable();

// 16 bytes, every one escaped: 48 characters, nothing after them.
inline void ExpandAllEscaped16(__m128i bytes, unsigned char* out) {
    __m128i high;
    __m128i low;
    HexDigits(bytes, &high, &low);
    const __m128i pairsLow = _mm_unpacklo_epi8(high, low);
    const __m128i pairsHigh = _mm_unpackhi_epi8(high, low);
    const __m128i windows[3] = {pairsLow, _mm_alignr_epi8(pairsHigh, pairsLow, kMiddleWindow),
                                pairsHigh};
    for (int s = 0; s < 3; ++s) {
        const __m128i pattern =
            _mm_load_si128(reinterpret_cast<const __m128i*>(kAllEscaped.pattern[s]));
        const __m128i equals =
            _mm_load_si128(reinterpret_cast<const __m128i*>(kAllEscaped.equals[s]));
        Store16(out + 16 * s, _mm_or_si128(_mm_shuffle_epi8(windows[s], pattern), equals));
    }
}

// The smallest number of the 16 items whose characters reach `target` (at
// least 1), where an item marked in `escape` takes 3 characters and any other
// 1; 16 when all of them fall short. Both halves are looked up and one picked,
// without a branch: which half reaches the target follows the text.
inline int ItemsReaching16(uint32_t escape, int target) {
    const uint32_t low = escape & 0xFF;
    const int lowChars = 8 + 2 * __builtin_popcount(low);
    const int rest = target - lowChars;
    const int lowItems = kGroups.items[low][target < lowChars ? target : lowChars];
    // Past the 24 characters of 8 escapes every table row gives 8.
    const int highItems = 8 + kGroups.items[(escape >> 8) & 0xFF][rest < 1    ? 1
                                                                  : rest > 24 ? 24
                                                                              : rest];
    return rest <= 0 ? lowItems : highItems;
}

// Ends the line after the first `items` of a step's expanded characters,
// `chars` of them.
inline int EndLine(int items, int chars, unsigned char** out, int32_t* position) {
    unsigned char* at = *out + chars;
    at[0] = '=';
    at[1] = '\r';
    at[2] = '\n';
    *out = at + 3;
    *position = 0;
    return items;
}

// One step: the 16 bytes `bytes`, of which `escape` marks those always
// escaped and `whitespace` the spaces and tabs, from line position *position.
// Writes their items up to the line's end, and the soft break if the line
// ends, and returns how many items it wrote (16 unless the line ended).
//
// Where the next step starts hangs on where this one's line ends, so the
// steps of plain text and of text all escaped, the most common, work it out
// from the line position alone: with the branch predicted, nothing waits on
// the bytes.
//
// `ExpandMixed(bytes, escape, out)` writes the characters of a step with some
// of its bytes escaped, writing no more than kStepReach bytes from `out`.
template <class ExpandMixed>
inline int EncodeStep16(__m128i bytes, uint32_t escape, uint32_t whitespace, unsigned char** out,
                        int32_t* position, ExpandMixed expandMixed) {
    constexpr int kItems = static_cast<int>(kStepItems);
    if (escape == 0xFFFF) {
        ExpandAllEscaped16(bytes, *out);
        if (*position + 3 * kItems < kBreakAt) {
            *out += 3 * kItems;
            *position += 3 * kItems;
            return kItems;
        }
        // The items starting before the line's 73rd character.
        const int items = (kBreakAt - *position + 2) / 3;
        return EndLine(items, 3 * items, out, position);
    }
    if (escape == 0 && (whitespace == 0 || *position + kItems <= kWhitespaceLimit)) {
        Store16(*out, bytes);
        if (*position + kItems < kBreakAt) {
            *out += kItems;
            *position += kItems;
            return kItems;
        }
        const int items = kBreakAt - *position;
        return EndLine(items, items, out, position);
    }

    int chars = kItems + 2 * __builtin_popcount(escape);
    // Spaces and tabs of items starting at or past the limit are escaped;
    // the earlier items keep their places either way. A step that ends
    // before the limit has none.
    if (*position + chars > kWhitespaceLimit && whitespace != 0) {
        const int firstEscaped = *position >= kWhitespaceLimit
                                     ? 0
                                     : ItemsReaching16(escape, kWhitespaceLimit - *position);
        escape |= whitespace & (0xFFFFu << firstEscaped);
        chars = kItems + 2 * __builtin_popcount(escape);
    }
    expandMixed(bytes, escape, *out);
    if (*position + chars < kBreakAt) {
        *out += chars;
        *position += chars;
        return kItems;
    }
    const int items = ItemsReaching16(escape, kBreakAt - *position);
    return EndLine(items, items + 2 * __builtin_popcount(escape & ((1u << items) - 1)), out,
                   position);
}

}  // namespace
}  // namespace quillet::qp_vector
