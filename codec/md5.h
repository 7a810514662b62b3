#pragma once

#include <cstdint>

#include "codec/text_string.h"

namespace quillet {

extern const unsigned char Md5Padding[64];

// RFC 1321 MD5 over bytes in memory, rendered as 32 lowercase hex digits.
class Md5Digest {
public:
    unsigned char buffer[64];
    uint32_t count[2];
    uint32_t state[4];

    TextString Compute(const unsigned char* input, uint32_t inputLength);
    void Init();
    void Update(const unsigned char* input, uint32_t inputLength);
    TextString Final();
    void Transform(const unsigned char* block);

    static void BytesToWords(uint32_t* words, const unsigned char* bytes, uint32_t byteCount);
    static void WordsToBytes(unsigned char* bytes, const uint32_t* words, uint32_t byteCount);
};

}  // namespace quillet
