#pragma once

#include <cstddef>
#include <cstring>

#include "codec/base64_stream.h"
#include "codec/md5.h"
#include "codec/quoted_printable_stream.h"
#include "front/messages.h"

namespace quillet::cli {

// The five conversions in the one shape StreamPump drives. Update converts a
// piece of the input and reports the bytes it wrote, or returns false on
// malformed input; Finish writes what the end of the input releases;
// InputDone tells when the rest of the input cannot change the result;
// kWarmPieces asks for each piece to be brought into the cache first (see
// WarmIntoCache); Fault, where there is one, tells where malformed input
// was met, once Update or Finish has failed.
// Each gives the same bytes, for any split of the input, as the one-shot
// wrapper the window calls gives for the whole of it.

struct Base64EncodeCoder {
    static constexpr const char* kMalformedMessage = nullptr;
    static constexpr bool kWarmPieces = false;
    Base64StreamEncoder encoder;

    static size_t UpdateBound(size_t n) { return Base64StreamEncoder::UpdateBound(n); }
    static size_t FinishBound() { return Base64StreamEncoder::kFinishBound; }
    bool Update(const unsigned char* input, size_t n, unsigned char* output, size_t* produced) {
        *produced = encoder.Update(input, n, output);
        return true;
    }
    bool Finish(unsigned char* output, size_t* produced) {
        *produced = encoder.Finish(output);
        return true;
    }
    bool InputDone() const { return false; }
};

struct Base64DecodeCoder {
    static constexpr const char* kMalformedMessage = kMsgBadBase64;
    static constexpr bool kWarmPieces = true;
    Base64StreamDecoder decoder;

    // Counts the byte of pending bits the decoder stores after its result.
    static size_t UpdateBound(size_t n) { return Base64StreamDecoder::UpdateBound(n); }
    static size_t FinishBound() { return 0; }
    bool Update(const unsigned char* input, size_t n, unsigned char* output, size_t* produced) {
        return decoder.Update(input, n, output, produced);
    }
    bool Finish(unsigned char* /*output*/, size_t* produced) {
        *produced = 0;
        return true;
    }
    const DecodeFault& Fault() const { return decoder.fault; }
    // Nothing after the first "=" is looked at.
    bool InputDone() const { return decoder.ended; }
};

// Options 0, as the window's wrappers use.
struct QpEncodeCoder {
    static constexpr const char* kMalformedMessage = nullptr;
    static constexpr bool kWarmPieces = false;
    QpStreamEncoder encoder;

    static size_t UpdateBound(size_t n) { return QpStreamEncoder::UpdateBound(n); }
    static size_t FinishBound() { return QpStreamEncoder::kFinishBound; }
    bool Update(const unsigned char* input, size_t n, unsigned char* output, size_t* produced) {
        *produced = encoder.Update(input, n, output);
        return true;
    }
    bool Finish(unsigned char* output, size_t* produced) {
        *produced = encoder.Finish(output);
        return true;
    }
    bool InputDone() const { return false; }
};

struct QpDecodeCoder {
    static constexpr const char* kMalformedMessage = kMsgBadQuotedPrintable;
    static constexpr bool kWarmPieces = false;
    QpStreamDecoder decoder;

    static size_t UpdateBound(size_t n) { return QpStreamDecoder::UpdateBound(n); }
    static size_t FinishBound() { return 0; }
    bool Update(const unsigned char* input, size_t n, unsigned char* output, size_t* produced) {
        return decoder.Update(input, n, output, produced);
    }
    // Fails on an "=" sequence the end of the input cuts short.
    bool Finish(unsigned char* /*output*/, size_t* produced) {
        *produced = 0;
        return decoder.Finish();
    }
    const DecodeFault& Fault() const { return decoder.fault; }
    bool InputDone() const { return false; }
};

struct Md5Coder {
    static constexpr const char* kMalformedMessage = nullptr;
    static constexpr bool kWarmPieces = false;
    static constexpr size_t kDigestTextLength = 32;
    Md5Digest digest;

    Md5Coder() { digest.Init(); }
    static size_t UpdateBound(size_t /*n*/) { return 0; }
    static size_t FinishBound() { return kDigestTextLength; }
    // Pieces are far below 4 GiB, the most one Update takes.
    bool Update(const unsigned char* input, size_t n, unsigned char* /*output*/, size_t* produced) {
        digest.Update(input, static_cast<uint32_t>(n));
        *produced = 0;
        return true;
    }
    // False only when the heap cannot hold the digest text.
    bool Finish(unsigned char* output, size_t* produced) {
        TextString text = digest.Final();
        if (text.chars == nullptr || text.length != static_cast<int32_t>(kDigestTextLength)) {
            return false;
        }
        std::memcpy(output, text.chars, kDigestTextLength);
        *produced = kDigestTextLength;
        return true;
    }
    bool InputDone() const { return false; }
};

}  // namespace quillet::cli
