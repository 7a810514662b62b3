#pragma once

#include <cstdint>

#include "codec/text_string.h"

namespace quillet {

// 0x80 then 63 zero bytes; Final takes 1 to 64 of them from the start.
extern const unsigned char Md5Padding[64];

// RFC 1321 MD5 over bytes in memory, rendered as 32 lowercase hex digits.
// A plain object without heap memory; Init (or Compute, which starts with it)
// makes it usable, and any split of the message into Update calls gives the
// same digest. Final clears nothing, so the object needs Init before the next
// message.
class Md5Digest {
public:
    // Message bytes waiting for a whole block: the first (count / 8) mod 64.
    unsigned char buffer[64];
    // Message length in bits modulo 2^64, low word first.
    uint32_t count[2];
    // The chaining words A, B, C, D.
    uint32_t state[4];

    // Init, one Update over the whole input, Final. Any byte values, NULs
    // included; inputLength 0 is the empty message.
    TextString Compute(const unsigned char* input, uint32_t inputLength);
    void Init();
    // Compresses whole blocks straight from `input`; only the bytes that
    // complete a waiting block and the remainder go through `buffer`.
    void Update(const unsigned char* input, uint32_t inputLength);
    // Pads, appends the bit count and renders the digest. Gives a string
    // without a block (`chars` null) when the heap cannot hold the text.
    TextString Final();
    // Compresses one 64-byte block into `state`.
    void Transform(const unsigned char* block);

    // Convert byteCount bytes (a multiple of 4) to and from 32-bit words,
    // least significant byte first.
    static void BytesToWords(uint32_t* words, const unsigned char* bytes, uint32_t byteCount);
    static void WordsToBytes(unsigned char* bytes, const uint32_t* words, uint32_t byteCount);
};

}  // namespace quillet
