#include "codec/md5.h"

#include <bit>
#include <cstdlib>
#include <cstring>

namespace quillet {

const unsigned char Md5Padding[64] = {0x80};

namespace {

// RFC 1321's auxiliary functions, rewritten to need fewer operations once the
// newest word (b) is known. F selects c or d by b, as XOR and mask. G selects
// b or c by d: the two halves share no bits, so they may be added instead of
// ORed, and the half without b is summed while b is still being computed.
inline uint32_t F(uint32_t b, uint32_t c, uint32_t d) {
    return d ^ (b & (c ^ d));
}
inline uint32_t G(uint32_t b, uint32_t c, uint32_t d) {
    return (c & ~d) + (b & d);
}
inline uint32_t H(uint32_t b, uint32_t c, uint32_t d) {
    return b ^ c ^ d;
}
inline uint32_t I(uint32_t b, uint32_t c, uint32_t d) {
    return c ^ (b | ~d);
}

// One step: a = b + ((a + f(b, c, d) + x + ac) <<< s). The message word and the
// constant go in first, as they do not wait for the previous step.
#define MD5_STEP(f, a, b, c, d, x, s, ac) \
    do {                                  \
        (a) += (x) + (ac);                \
        (a) += f((b), (c), (d));          \
        (a) = std::rotl((a), (s)) + (b);  \
    } while (0)

#define FF(a, b, c, d, x, s, ac) MD5_STEP(F, a, b, c, d, x, s, ac)
#define GG(a, b, c, d, x, s, ac) MD5_STEP(G, a, b, c, d, x, s, ac)
#define HH(a, b, c, d, x, s, ac) MD5_STEP(H, a, b, c, d, x, s, ac)
#define II(a, b, c, d, x, s, ac) MD5_STEP(I, a, b, c, d, x, s, ac)

}  // namespace

TextString Md5Digest::Compute(const unsigned char* input, uint32_t inputLength) {
    Init();
    Update(input, inputLength);
    return Final();
}

void Md5Digest::Init() {
    std::memset(buffer, 0, sizeof buffer);
    count[0] = 0;
    count[1] = 0;
    state[0] = 0x67452301;
    state[1] = 0xefcdab89;
    state[2] = 0x98badcfe;
    state[3] = 0x10325476;
}

void Md5Digest::Update(const unsigned char* input, uint32_t inputLength) {
    if (inputLength == 0) return;
    uint32_t index = (count[0] >> 3) & 63;
    uint32_t bits = inputLength << 3;
    count[0] += bits;
    if (count[0] < bits) ++count[1];
    count[1] += inputLength >> 29;

    uint32_t part = 64 - index;
    uint32_t i = 0;
    if (inputLength >= part) {
        std::memcpy(buffer + index, input, part);
        Transform(buffer);
        // Whole blocks are compressed where they lie. Counting what is left
        // (rather than i + 63 < inputLength) cannot wrap near 4 GiB.
        for (i = part; inputLength - i >= 64; i += 64) Transform(input + i);
        index = 0;
    }
    std::memcpy(buffer + index, input + i, inputLength - i);
}

TextString Md5Digest::Final() {
    unsigned char bitCount[8];
    WordsToBytes(bitCount, count, 8);
    uint32_t index = (count[0] >> 3) & 63;
    uint32_t padLength = index < 56 ? 56 - index : 120 - index;
    Update(Md5Padding, padLength);
    Update(bitCount, 8);

    unsigned char digest[16];
    WordsToBytes(digest, state, 16);
    TextString text("");
    for (unsigned char byte : digest) {
        unsigned value = byte;
        TextString piece("");
        if (value == 0) {
            piece = TextString("00");
        } else if (value < 16) {
            piece.Format("0%x", value);
        } else {
            piece.Format("%x", value);
        }
        text.Append(piece.chars);
    }
    // A piece or the text that lost its block to a full heap leaves fewer
    // digits; hand back no text at all rather than a wrong digest.
    if (text.length != 32) {
        std::free(text.chars);
        text.chars = nullptr;
        text.length = 0;
    }
    return text;
}

void Md5Digest::Transform(const unsigned char* block) {
    uint32_t x[16];
    BytesToWords(x, block, 64);
    uint32_t a = state[0];
    uint32_t b = state[1];
    uint32_t c = state[2];
    uint32_t d = state[3];

    // Round 1
    FF(a, b, c, d, x[0], 7, 0xd76aa478);
    FF(d, a, b, c, x[1], 12, 0xe8c7b756);
    FF(c, d, a, b, x[2], 17, 0x242070db);
    FF(b, c, d, a, x[3], 22, 0xc1bdceee);
    FF(a, b, c, d, x[4], 7, 0xf57c0faf);
    FF(d, a, b, c, x[5], 12, 0x4787c62a);
    FF(c, d, a, b, x[6], 17, 0xa8304613);
    FF(b, c, d, a, x[7], 22, 0xfd469501);
    FF(a, b, c, d, x[8], 7, 0x698098d8);
    FF(d, a, b, c, x[9], 12, 0x8b44f7af);
    FF(c, d, a, b, x[10], 17, 0xffff5bb1);
    FF(b, c, d, a, x[11], 22, 0x895cd7be);
    FF(a, b, c, d, x[12], 7, 0x6b901122);
    FF(d, a, b, c, x[13], 12, 0xfd987193);
    FF(c, d, a, b, x[14], 17, 0xa679438e);
    FF(b, c, d, a, x[15], 22, 0x49b40821);
    // Round 2
    GG(a, b, c, d, x[1], 5, 0xf61e2562);
    GG(d, a, b, c, x[6], 9, 0xc040b340);
    GG(c, d, a, b, x[11], 14, 0x265e5a51);
    GG(b, c, d, a, x[0], 20, 0xe9b6c7aa);
    GG(a, b, c, d, x[5], 5, 0xd62f105d);
    GG(d, a, b, c, x[10], 9, 0x02441453);
    GG(c, d, a, b, x[15], 14, 0xd8a1e681);
    GG(b, c, d, a, x[4], 20, 0xe7d3fbc8);
    GG(a, b, c, d, x[9], 5, 0x21e1cde6);
    GG(d, a, b, c, x[14], 9, 0xc33707d6);
    GG(c, d, a, b, x[3], 14, 0xf4d50d87);
    GG(b, c, d, a, x[8], 20, 0x455a14ed);
    GG(a, b, c, d, x[13], 5, 0xa9e3e905);
    GG(d, a, b, c, x[2], 9, 0xfcefa3f8);
    GG(c, d, a, b, x[7], 14, 0x676f02d9);
    GG(b, c, d, a, x[12], 20, 0x8d2a4c8a);
    // Round 3
    HH(a, b, c, d, x[5], 4, 0xfffa3942);
    HH(d, a, b, c, x[8], 11, 0x8771f681);
    HH(c, d, a, b, x[11], 16, 0x6d9d6122);
    HH(b, c, d, a, x[14], 23, 0xfde5380c);
    HH(a, b, c, d, x[1], 4, 0xa4beea44);
    HH(d, a, b, c, x[4], 11, 0x4bdecfa9);
    HH(c, d, a, b, x[7], 16, 0xf6bb4b60);
    HH(b, c, d, a, x[10], 23, 0xbebfbc70);
    HH(a, b, c, d, x[13], 4, 0x289b7ec6);
    HH(d, a, b, c, x[0], 11, 0xeaa127fa);
    HH(c, d, a, b, x[3], 16, 0xd4ef3085);
    HH(b, c, d, a, x[6], 23, 0x04881d05);
    HH(a, b, c, d, x[9], 4, 0xd9d4d039);
    HH(d, a, b, c, x[12], 11, 0xe6db99e5);
    HH(c, d, a, b, x[15], 16, 0x1fa27cf8);
    HH(b, c, d, a, x[2], 23, 0xc4ac5665);
    // Round 4
    II(a, b, c, d, x[0], 6, 0xf4292244);
    II(d, a, b, c, x[7], 10, 0x432aff97);
    II(c, d, a, b, x[14], 15, 0xab9423a7);
    II(b, c, d, a, x[5], 21, 0xfc93a039);
    II(a, b, c, d, x[12], 6, 0x655b59c3);
    II(d, a, b, c, x[3], 10, 0x8f0ccc92);
    II(c, d, a, b, x[10], 15, 0xffeff47d);
    II(b, c, d, a, x[1], 21, 0x85845dd1);
    II(a, b, c, d, x[8], 6, 0x6fa87e4f);
    II(d, a, b, c, x[15], 10, 0xfe2ce6e0);
    II(c, d, a, b, x[6], 15, 0xa3014314);
    II(b, c, d, a, x[13], 21, 0x4e0811a1);
    II(a, b, c, d, x[4], 6, 0xf7537e82);
    II(d, a, b, c, x[11], 10, 0xbd3af235);
    II(c, d, a, b, x[2], 15, 0x2ad7d2bb);
    II(b, c, d, a, x[9], 21, 0xeb86d391);
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void Md5Digest::BytesToWords(uint32_t* words, const unsigned char* bytes, uint32_t byteCount) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(words, bytes, byteCount);
    } else {
        for (uint32_t i = 0; i < byteCount / 4; ++i, bytes += 4) {
            words[i] = uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
                       uint32_t{bytes[3]} << 24;
        }
    }
}

void Md5Digest::WordsToBytes(unsigned char* bytes, const uint32_t* words, uint32_t byteCount) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(bytes, words, byteCount);
    } else {
        for (uint32_t i = 0; i < byteCount / 4; ++i, bytes += 4) {
            bytes[0] = static_cast<unsigned char>(words[i]);
            bytes[1] = static_cast<unsigned char>(words[i] >> 8);
            bytes[2] = static_cast<unsigned char>(words[i] >> 16);
            bytes[3] = static_cast<unsigned char>(words[i] >> 24);
        }
    }
}

}  // namespace quillet
