#pragma once

// The loops the quoted-printable vector kernels share, written once over a
// `Vector` policy that each kernel file defines for its instruction set. They
// work on blocks of 64 input bytes, described by one bit per byte:
//
//   ClassifyForEncoding(in, &escape, &whitespace)
//                   bytes that are always escaped, and spaces and tabs
//   CopyBlock(in, out)   64 bytes as they are
//   ExpandItems(in, escape, items, out)
//                   writes the first `items` bytes as literals or, where
//                   `escape` has a bit, as escapes; may write scratch up to
//                   kExpandReach bytes from `out`
//   ClassifyForDecoding(in)   a DecodeMasks of the block
//   DecodeItems(in, escapes, keep, out)
//                   writes, for every bit of `keep` in order, the byte there
//                   or, where `escapes` has a bit, the value of the two hex
//                   digits after it (reading up to in[65]); writes exactly
//                   that many bytes and returns their count
//
// Everything here has internal linkage: each kernel file gets its own copy,
// built with its own instruction set, so the copies never meet at link time.
// For the same reason only builtins are used, no inline library functions.

#include <cstddef>
#include <cstdint>

namespace quillet::qp_vector {
namespace {

constexpr ptrdiff_t kBlock = 64;
constexpr int32_t kBreakAt = 73;
constexpr int32_t kWhitespaceLimit = 64;

// Furthest past its start an encoding step writes: 64 escapes with the
// 16-byte store of the last group of four from character 180, or the soft
// break after character 192.
constexpr ptrdiff_t kExpandReach = 196;
// A step runs only with this much input left, so that the bytes after it
// produce at least as many characters as its scratch reaches: they overwrite
// it, and the destination (3 bytes per input byte and more) always has room.
constexpr ptrdiff_t kEncodeMinimum = kBlock + kExpandReach + 12;

struct DecodeMasks {
    uint64_t equals;
    uint64_t cr;
    uint64_t lf;
    uint64_t hex;  // 0-9, A-F, a-f
    uint64_t dot;
};

inline uint64_t LowBits(int count) {
    return count >= 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
}

inline int Popcount(uint64_t bits) {
    return __builtin_popcountll(bits);
}

// The smallest number of items (1 to 64) whose characters reach `target`, at
// least 1, where an item marked in `escape` takes 3 characters and any other
// one; 64 also when 63 items fall short. Characters grow with every item, so
// a binary search finds it.
inline int ItemsReaching(uint64_t escape, int target) {
    int shortOf = 0;
    for (int step = 32; step > 0; step >>= 1) {
        const int count = shortOf + step;
        if (count + 2 * Popcount(escape & ((uint64_t{1} << count) - 1)) < target) shortOf = count;
    }
    return shortOf + 1;
}

inline bool IsHexDigit(unsigned char c) {
    return static_cast<unsigned>(c - '0') < 10u || static_cast<unsigned>((c | 0x20) - 'a') < 6u;
}

// One line segment per step: the items of the block that fit on the current
// line, written straight or expanded, and the soft break when the line fills.
template <class Vector>
void EncodeRun(const unsigned char** input, const unsigned char* inputEnd,
               unsigned char** destination, int32_t* linePosition, bool dotStuffing) {
    const unsigned char* in = *input;
    unsigned char* out = *destination;
    int32_t position = *linePosition;

    while (inputEnd - in >= kEncodeMinimum) {
        if (position == 0 && dotStuffing && *in == '.') {
            out[0] = '.';
            out[1] = '.';
            out += 2;
            position = 2;
            ++in;
            continue;
        }

        uint64_t escape;
        uint64_t whitespace;
        Vector::ClassifyForEncoding(in, &escape, &whitespace);
        if (whitespace != 0) {
            // Items starting at or past the whitespace limit escape spaces and
            // tabs; the earlier ones keep their places either way.
            const int firstEscaped = position >= kWhitespaceLimit
                                         ? 0
                                         : ItemsReaching(escape, kWhitespaceLimit - position);
            escape |= whitespace & ~LowBits(firstEscaped);
        }

        const int room = kBreakAt - position;
        int items = static_cast<int>(kBlock);
        bool lineEnds = false;
        if (kBlock + 2 * Popcount(escape) >= room) {
            items = ItemsReaching(escape, room);
            lineEnds = true;
        }
        const uint64_t used = escape & LowBits(items);
        const int chars = items + 2 * Popcount(used);
        if (used == 0)
            Vector::CopyBlock(in, out);
        else
            Vector::ExpandItems(in, used, items, out);
        in += items;
        out += chars;
        position += chars;
        if (lineEnds) {
            out[0] = '=';
            out[1] = '\r';
            out[2] = '\n';
            out += 3;
            position = 0;
        }
    }
    *input = in;
    *destination = out;
    *linePosition = position;
}

// Blocks whose "=" all start an escape of two hex digits or a soft break are
// decoded whole: every byte is then either an item of its own or one of the
// two after an "=", so the items fall out of masks. An item ending past the
// block takes the one or two bytes after it along.
template <class Vector>
void DecodeRun(const unsigned char** input, const unsigned char* inputEnd,
               unsigned char** destination, bool* lineStart, bool dotStuffing) {
    const unsigned char* in = *input;
    unsigned char* out = *destination;
    bool atLineStart = *lineStart;

    while (inputEnd - in >= kBlock + 2) {
        const DecodeMasks masks = Vector::ClassifyForDecoding(in);
        const uint64_t lineEnds = masks.cr | masks.lf;
        uint64_t drop = lineEnds;
        if (dotStuffing) drop |= masks.dot & ((lineEnds << 1) | (atLineStart ? 1 : 0));

        uint64_t escapes = 0;
        ptrdiff_t consumed = kBlock;
        if (masks.equals != 0) {
            const uint64_t hex64 = IsHexDigit(in[64]) ? 1 : 0;
            const uint64_t hex65 = IsHexDigit(in[65]) ? 1 : 0;
            const uint64_t hexNext = (masks.hex >> 1) | (hex64 << 63);
            const uint64_t hexAfterNext = (masks.hex >> 2) | (hex64 << 62) | (hex65 << 63);
            const uint64_t crNext = (masks.cr >> 1) | (uint64_t{in[64] == '\r'} << 63);
            const uint64_t lfAfterNext = (masks.lf >> 2) | (uint64_t{in[64] == '\n'} << 62) |
                                         (uint64_t{in[65] == '\n'} << 63);
            escapes = masks.equals & hexNext & hexAfterNext;
            const uint64_t softBreaks = masks.equals & crNext & lfAfterNext;
            if ((escapes | softBreaks) != masks.equals) break;
            drop |= (escapes << 1) | (escapes << 2) | softBreaks;
            const uint64_t lastTwo = (escapes | softBreaks) >> 62;
            consumed += (lastTwo & 2) ? 2 : static_cast<ptrdiff_t>(lastTwo);
        }

        if ((drop | escapes) == 0) {
            Vector::CopyBlock(in, out);
            out += kBlock;
        } else {
            out += Vector::DecodeItems(in, escapes, ~drop, out);
        }
        in += consumed;
        // The last byte taken is a whole item or ends one; only a CR or LF
        // (alone, or the LF of a soft break) leaves the next at a line start.
        atLineStart = in[-1] == '\r' || in[-1] == '\n';
    }
    *input = in;
    *destination = out;
    *lineStart = atLineStart;
}

}  // namespace
}  // namespace quillet::qp_vector
