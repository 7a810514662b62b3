#pragma once

// The loops the quoted-printable vector kernels share, written once over a
// `Vector` policy that each kernel file defines for its instruction set. They
// work on blocks of 64 input bytes, described by one bit per byte:
//
//   ClassifyForEncoding(in, &escape, &whitespace)
//                   bytes that are always escaped, and spaces and tabs
//   CopyBlock(in, out)   64 bytes as they are
//   ExpandItems(in, escape, items, out)
//                   writes the first `items` bytes (1 to 64) as literals or,
//                   where `escape` has a bit, as escapes; may go on to the end
//                   of their 16-byte chunk, with the bytes past `items` as
//                   literals, and 12 bytes of scratch past that
//   ClassifyForDecoding(in)   a DecodeMasks of the block
//   DecodeItems(in, escapes, keep, out)
//                   writes, for every bit of `keep` in order, the byte there
//                   or, where `escapes` has a bit, the value of the two hex
//                   digits after it (reading up to in[65]), and returns their
//                   count; may write up to kDecodeScratch bytes of scratch
//                   after them
//
// Everything here has internal linkage: each kernel file gets its own copy,
// built with its own instruction set, so the copies never meet at link time.
// For the same reason only builtins are used, no inline library functions.

#include <cstddef>
#include <cstdint>

#include "codec/quoted_printable/format.h"

namespace quillet::qp_vector {
namespace {

constexpr ptrdiff_t kBlock = 64;
using qp_format::kBreakAt;
using qp_format::kWhitespaceLimit;

// Furthest past its start an encoding step writes. A block's 64 items take at
// most 192 characters and 3 soft breaks (the first line may end after one
// item, the next need 25 each). After the characters of a line's items,
// ExpandItems may write up to 15 bytes for the rest of their 16-byte chunk and
// 12 more from the 16-byte store of a group of four.
constexpr ptrdiff_t kExpandReach = 192 + 9 + 15 + 12;
// A step runs only with this much input left, so that the bytes after it
// produce at least as many characters as its scratch reaches: they overwrite
// it, and the destination (3 bytes per input byte and more) always has room.
// It also covers the 16-byte loads, up to 80 bytes on.
constexpr ptrdiff_t kEncodeMinimum = kBlock + kExpandReach;

// Most bytes DecodeItems may write past its result. A block is decoded only
// with this many more input bytes left after it (and at least the two an
// escape at its end reads), so with the output never longer than the input,
// the scratch stays within the room the stream decoder's bound gives.
constexpr ptrdiff_t kDecodeScratch = 8;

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

struct GroupTable {
    // Per escape mask of 8 items and a character count from 1 to 24: how many
    // of the items (1 to 8) it takes to reach the count.
    unsigned char items[256][25];
};

constexpr GroupTable MakeGroupTable() {
    GroupTable table{};
    for (int mask = 0; mask < 256; ++mask) {
        for (int target = 1; target <= 24; ++target) {
            int count = 0;
            for (int chars = 0; chars < target && count < 8; ++count)
                chars += (mask >> count) & 1 ? 3 : 1;
            table.items[mask][target] = static_cast<unsigned char>(count);
        }
    }
    return table;
}

constexpr GroupTable kGroups = MakeGroupTable();

constexpr uint64_t kEveryByte = 0x0101010101010101;
constexpr uint64_t kHighBits = 0x8080808080808080;

// The smallest number of items (1 to 64) whose characters reach `target` (1 to
// 73, no more than the 64 items have), where an item marked in `escape` takes
// 3 characters and any other 1. It sits on the critical path of every line,
// so no search: the characters of every group of 8 items are summed in the
// bytes of one word, the groups wholly short of the target counted, and the
// group that reaches it looked up.
inline int ItemsReaching(uint64_t escape, int target) {
    uint64_t counts = escape - ((escape >> 1) & 0x5555555555555555);
    counts = (counts & 0x3333333333333333) + ((counts >> 2) & 0x3333333333333333);
    counts = (counts + (counts >> 4)) & 0x0F0F0F0F0F0F0F0F;
    // Byte k: characters of groups 0 to k, at most 192.
    const uint64_t ends = (8 * kEveryByte + 2 * counts) * kEveryByte;
    // High bit of byte k: it reaches the target (compared on 7 bits, which
    // cannot carry, unless the high bit is set anyway).
    const uint64_t reached =
        (((ends & ~kHighBits) + static_cast<uint64_t>(128 - target) * kEveryByte) | ends) &
        kHighBits;
    const int groups = Popcount(~reached & kHighBits);
    const int before = static_cast<int>(((ends << 8) >> (8 * groups)) & 0xFF);
    const unsigned mask = static_cast<unsigned>(escape >> (8 * groups)) & 0xFF;
    return 8 * groups + kGroups.items[mask][target - before];
}

// Asks for the input a few KiB ahead: the hardware's own prefetching leaves
// the loops waiting on memory for text straight from the page cache. An
// address, not a pointer: it may lie past the input, where a prefetch does no
// harm.
constexpr uintptr_t kPrefetchDistance = 4096;

inline void Prefetch(const unsigned char* in) {
    __builtin_prefetch(
        reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(in) + kPrefetchDistance));
}

inline bool IsHexDigit(unsigned char c) {
    return static_cast<unsigned>(c - '0') < 10u || static_cast<unsigned>((c | 0x20) - 'a') < 6u;
}

// One block per step, line by line: the items of each line that ends within
// the block are written straight or expanded and followed by the soft break;
// the last line continues in the next block.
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

        int done = 0;
        for (;;) {
            const uint64_t rest = escape >> done;
            const int restItems = static_cast<int>(kBlock) - done;
            const int restChars = restItems + 2 * Popcount(rest);
            const int room = kBreakAt - position;
            if (restChars < room) {
                if (done == 0 && escape == 0)
                    Vector::CopyBlock(in, out);
                else
                    Vector::ExpandItems(in + done, rest, restItems, out);
                out += restChars;
                position += restChars;
                done = static_cast<int>(kBlock);
                break;
            }
            const int items = ItemsReaching(rest, room);
            const uint64_t used = rest & LowBits(items);
            Vector::ExpandItems(in + done, used, items, out);
            out += items + 2 * Popcount(used);
            out[0] = '=';
            out[1] = '\r';
            out[2] = '\n';
            out += 3;
            position = 0;
            done += items;
            // The block's masks serve the next line only without a dot to
            // double at its start and without spaces or tabs, whose limit
            // depends on the line.
            if (done == kBlock || (whitespace >> done) != 0 || (dotStuffing && in[done] == '.'))
                break;
        }
        in += done;
    }
    *input = in;
    *destination = out;
    *linePosition = position;
}

// Blocks whose "=" all start an escape of two hex digits or a soft break are
// decoded whole: every byte is then either an item of its own or one of the
// two after an "=", so the items fall out of masks. Blocks follow each other
// 64 bytes apart, whatever their items: an escape near a block's end takes
// the first one or two bytes of the next, which that block drops, so where a
// block starts never waits on the decoding of the one before. (The CR and LF
// of a soft break are dropped as line ends wherever they fall.)
template <class Vector>
void DecodeRun(const unsigned char** input, const unsigned char* inputEnd,
               unsigned char** destination, bool* lineStart, bool dotStuffing) {
    const unsigned char* in = *input;
    unsigned char* out = *destination;
    // Bytes at the block's start that the last block's escape took.
    uint64_t taken = 0;
    // Bit 0: the block's first byte starts a line.
    uint64_t startsLine = *lineStart ? 1 : 0;

    while (inputEnd - in >= kBlock + kDecodeScratch) {
        const DecodeMasks masks = Vector::ClassifyForDecoding(in);
        const uint64_t lineEnds = masks.cr | masks.lf;
        uint64_t drop = lineEnds | taken;
        if (dotStuffing) drop |= masks.dot & ((lineEnds << 1) | startsLine);

        uint64_t escapes = 0;
        uint64_t nextTaken = 0;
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
            // An escape at 62 takes the next block's first byte, one at 63 its
            // first two.
            nextTaken = ((escapes >> 62) & 1) | (((escapes >> 63) & 1) * 3);
        }

        if ((drop | escapes) == 0) {
            Vector::CopyBlock(in, out);
            out += kBlock;
        } else {
            out += Vector::DecodeItems(in, escapes, ~drop, out);
        }
        in += kBlock;
        taken = nextTaken;
        startsLine = lineEnds >> 63;
    }
    // Stop at an item boundary, past what the last escape took.
    in += Popcount(taken);
    *input = in;
    *destination = out;
    *lineStart = taken == 0 && startsLine != 0;
}

}  // namespace
}  // namespace quillet::qp_vector
