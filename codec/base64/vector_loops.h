#pragma once

// The loops the Base64 vector kernels share, written once over a `Vector`
// policy that each kernel file defines for its instruction set:
//
//   kLineUnderread  bytes EncodeLine may read before its line
//   kLineOverread   bytes EncodeLine may read past the 57 of its line
//   kEndsLine       whether EncodeLine writes the CR LF after the line too
//   kPrefetchDistance   how far ahead of each line to ask for the input, or 0
//   EncodeLine(in, out)   57 bytes to 76 characters
//   kChars          characters one DecodeWindow takes, a multiple of 4
//   DecodeWindow(in, out, room)   returns a mask with bit i set when character
//                   i is not in the alphabet, and writes the 3 * kChars / 4
//                   bytes the window decodes to (when the mask is 0) to `out`;
//                   it may write scratch after them, within `room` bytes
//
// Everything here is a template: each kernel file instantiates it with its own
// policy type from an unnamed namespace, so the copies built with different
// instruction sets never meet at link time. For the same reason only builtins
// are used, no inline library functions.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "codec/base64/line_layout.h"

namespace quillet::base64_vector {

constexpr size_t kLineBytes = base64_lines::kLineBytes;
constexpr size_t kLineChars = base64_lines::kLineChars;

template <class Vector>
void EncodeLines(const unsigned char* input, size_t lines, const unsigned char* inputEnd,
                 unsigned char* destination) {
    constexpr size_t kBefore = Vector::kLineUnderread;
    constexpr size_t kAfter = Vector::kLineOverread;
    const unsigned char* const inputStart = input;
    for (; lines > 0; --lines) {
        // An address, not a pointer: it may lie past the input, where a
        // prefetch does no harm.
        if (Vector::kPrefetchDistance != 0)
            __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(input) +
                                                             Vector::kPrefetchDistance));
        if (static_cast<size_t>(input - inputStart) >= kBefore &&
            static_cast<size_t>(inputEnd - input) >= kLineBytes + kAfter) {
            Vector::EncodeLine(input, destination);
        } else {
            // The first or the last line of the buffer: no reading outside it.
            unsigned char copy[kBefore + kLineBytes + kAfter];
            __builtin_memset(copy, 0, sizeof copy);
            __builtin_memcpy(copy + kBefore, input, kLineBytes);
            Vector::EncodeLine(copy + kBefore, destination);
        }
        if (!Vector::kEndsLine) {
            destination[kLineChars] = '\r';
            destination[kLineChars + 1] = '\n';
        }
        input += kLineBytes;
        destination += kLineChars + 2;
    }
}

// Decodes whole lines of `lineChars` alphabet characters (a multiple of 4, at
// least kChars) each followed by the `breakChars` bytes at `lineBreak`, for as
// long as the text keeps that layout. The addresses do not depend on the data,
// only the branch that leaves the loop does, so lines overlap in the pipeline.
template <class Vector>
void DecodeLines(const unsigned char** input, const unsigned char* inputEnd,
                 unsigned char** destination, unsigned char* destinationEnd, size_t lineChars,
                 const unsigned char* lineBreak, size_t breakChars) {
    constexpr size_t kChars = Vector::kChars;
    const size_t lineBytes = lineChars / 4 * 3;
    const unsigned char* in = *input;
    unsigned char* out = *destination;
    while (static_cast<size_t>(inputEnd - in) >= lineChars + breakChars &&
           static_cast<size_t>(destinationEnd - out) >= lineBytes) {
        const size_t room = static_cast<size_t>(destinationEnd - out);
        uint64_t dirty = 0;
        size_t at = 0;
        for (; at + kChars < lineChars; at += kChars) {
            dirty |= Vector::DecodeWindow(in + at, out + at / 4 * 3, room - at / 4 * 3);
        }
        at = lineChars - kChars;
        dirty |= Vector::DecodeWindow(in + at, out + at / 4 * 3, room - at / 4 * 3);
        bool sameBreak = in[lineChars] == lineBreak[0];
        if (breakChars == 2) sameBreak = sameBreak && in[lineChars + 1] == lineBreak[1];
        if (dirty != 0 || !sameBreak) break;
        in += lineChars + breakChars;
        out += lineBytes;
    }
    *input = in;
    *destination = out;
}

// Clean windows decode straight through. At the first window with a character
// outside the alphabet, the whole groups before that character are decoded by
// one more window ending just there, overlapping the clean text already done;
// a CR or LF at a group boundary is then skipped. Once a line and its break
// have been seen, DecodeLines takes the lines of the same layout that follow.
template <class Vector>
void DecodeRun(const unsigned char** input, const unsigned char* inputEnd,
               unsigned char** destination, unsigned char* destinationEnd) {
    constexpr size_t kChars = Vector::kChars;
    constexpr size_t kBytes = kChars / 4 * 3;
    const unsigned char* in = *input;
    unsigned char* out = *destination;
    const unsigned char* runStart = in;  // clean text decoded since the last line break

    while (static_cast<size_t>(inputEnd - in) >= kChars) {
        const size_t room = static_cast<size_t>(destinationEnd - out);
        if (room < kBytes) break;
        const uint64_t dirty = Vector::DecodeWindow(in, out, room);
        if (dirty == 0) {
            in += kChars;
            out += kBytes;
            continue;
        }
        const size_t first = static_cast<size_t>(__builtin_ctzll(dirty));
        const size_t cleanChars = first & ~size_t{3};
        if (cleanChars > 0) {
            if (static_cast<size_t>(in - runStart) < kChars - cleanChars) break;
            const size_t back = kChars - cleanChars;
            Vector::DecodeWindow(in - back, out - back / 4 * 3, room + back / 4 * 3);
            in += cleanChars;
            out += cleanChars / 4 * 3;
        }
        if (first != cleanChars || (*in != '\r' && *in != '\n')) break;
        const unsigned char* const lineBreak = in;
        do {
            ++in;
        } while (in != inputEnd && (*in == '\r' || *in == '\n'));
        const size_t lineChars = static_cast<size_t>(lineBreak - runStart);
        const size_t breakChars = static_cast<size_t>(in - lineBreak);
        if (lineChars >= kChars && breakChars <= 2) {
            DecodeLines<Vector>(&in, inputEnd, &out, destinationEnd, lineChars, lineBreak,
                                breakChars);
        }
        runStart = in;
    }
    *input = in;
    *destination = out;
}

}  // namespace quillet::base64_vector
