// Runs every Base64 path this processor has against the reference coders:
// decoding the input as it is and mapped mostly onto the alphabet (so that the
// vector kernels see long clean runs with line breaks and the odd bad byte),
// encoding it, and feeding both to the stream coders in pseudo-random pieces.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "codec/base64.h"
#include "codec/base64/kernels.h"
#include "codec/base64_stream.h"
#include "codec/reference/base64_reference.h"

namespace {

using quillet::Base64Kernels;
using Bytes = std::vector<unsigned char>;

void Check(bool ok) {
    if (!ok) std::abort();
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Heap blocks of exactly the promised size, so that ASan sees any overrun.
std::unique_ptr<unsigned char[]> Block(size_t size) {
    return std::unique_ptr<unsigned char[]>(new unsigned char[size == 0 ? 1 : size]);
}

// memcmp wants real pointers even for no bytes; empty vectors have none.
bool Same(const unsigned char* a, const unsigned char* b, size_t n) {
    return n == 0 || std::memcmp(a, b, n) == 0;
}

bool Accepted(unsigned char c) {
    return c == '\r' || c == '\n' || (c != 0 && std::strchr(kAlphabet, c) != nullptr);
}

// The reference result with the write position it reached: on failure, the
// position after the text before the first refused byte.
struct Reference {
    bool ok;
    int32_t length;
    Bytes written;  // the result and the pending-bits byte
    int32_t bad;    // on failure, the offset of the refused byte
};

Reference ReferenceDecode(const unsigned char* text, int32_t n) {
    const size_t room = static_cast<size_t>(quillet::Base64DecodedSize(n)) + 1;
    auto destination = Block(room);
    Reference r{};
    r.ok = quillet::Base64DecodeReference(text, n, destination.get(), &r.length);
    if (!r.ok) {
        int32_t& bad = r.bad;
        while (Accepted(text[bad])) ++bad;
        auto scratch = Block(static_cast<size_t>(quillet::Base64DecodedSize(bad)) + 1);
        Check(quillet::Base64DecodeReference(text, bad, scratch.get(), &r.length));
    }
    r.written.assign(destination.get(), destination.get() + r.length + 1);
    return r;
}

// A failed decoder names the refused byte, counted from the start of the text.
void CheckFault(const quillet::Base64StreamDecoder& decoder, const unsigned char* text,
                const Reference& expected) {
    Check(decoder.fault.offset == static_cast<uint64_t>(expected.bad));
    Check(decoder.fault.length == 1 && decoder.fault.bytes[0] == text[expected.bad]);
    Check(!decoder.fault.atEnd);
}

void DecodeEveryPath(const unsigned char* text, int32_t n) {
    const Reference expected = ReferenceDecode(text, n);
    const size_t room = static_cast<size_t>(quillet::Base64DecodedSize(n)) + 1;
    for (const Base64Kernels& kernels : quillet::AvailableBase64Kernels()) {
        auto destination = Block(room);
        quillet::Base64StreamDecoder decoder;
        size_t length = 0;
        const bool ok =
            quillet::Base64DecodeUpdateWith(kernels, decoder, text, static_cast<size_t>(n),
                                            destination.get(), destination.get() + room, &length);
        Check(ok == expected.ok);
        Check(length == static_cast<size_t>(expected.length));
        Check(Same(destination.get(), expected.written.data(), length + 1));
        if (!ok) CheckFault(decoder, text, expected);
    }
}

void EncodeEveryPath(const unsigned char* input, int32_t n) {
    const size_t size = static_cast<size_t>(quillet::Base64EncodedSize(n));
    auto expected = Block(size);
    Check(quillet::Base64EncodeReference(input, n, expected.get()) == static_cast<int32_t>(size));
    for (const Base64Kernels& kernels : quillet::AvailableBase64Kernels()) {
        auto text = Block(size);
        quillet::Base64StreamEncoder encoder;
        const size_t length = quillet::Base64EncodeUpdateWith(kernels, encoder, input,
                                                              static_cast<size_t>(n), text.get());
        Check(length + encoder.Finish(text.get() + length) == size);
        Check(Same(text.get(), expected.get(), size));
    }
}

// Piece sizes from a small generator seeded by the input, mostly short with
// the odd long one.
class Splitter {
public:
    explicit Splitter(uint32_t seed) : state_(seed | 1) {}
    size_t Next(size_t left) {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        const size_t limit = (state_ & 7) == 0 ? 4096 : 80;
        const size_t size = (state_ >> 8) % (limit + 1);
        return size < left ? size : left;
    }

private:
    uint32_t state_;
};

void StreamEveryPath(const unsigned char* data, int32_t n, uint32_t seed) {
    const size_t size = static_cast<size_t>(n);
    const Reference expectedDecode = ReferenceDecode(data, n);
    const size_t textSize = static_cast<size_t>(quillet::Base64EncodedSize(n));
    auto expectedText = Block(textSize);
    quillet::Base64EncodeReference(data, n, expectedText.get());

    for (const Base64Kernels& kernels : quillet::AvailableBase64Kernels()) {
        Splitter splitter(seed);
        quillet::Base64StreamEncoder encoder;
        Bytes text;
        for (size_t at = 0; at < size;) {
            const size_t piece = splitter.Next(size - at);
            const size_t bound = quillet::Base64StreamEncoder::UpdateBound(piece);
            auto block = Block(bound);
            const size_t length =
                quillet::Base64EncodeUpdateWith(kernels, encoder, data + at, piece, block.get());
            Check(length <= bound);
            text.insert(text.end(), block.get(), block.get() + length);
            at += piece;
        }
        auto last = Block(quillet::Base64StreamEncoder::kFinishBound);
        text.insert(text.end(), last.get(), last.get() + encoder.Finish(last.get()));
        Check(text.size() == textSize && Same(text.data(), expectedText.get(), textSize));

        Splitter decodeSplitter(seed * 2654435761u);
        quillet::Base64StreamDecoder decoder;
        Bytes bytes;
        bool ok = true;
        unsigned char pending = 0;
        for (size_t at = 0; at <= size && ok;) {
            const size_t piece = decodeSplitter.Next(size - at);
            const size_t bound = quillet::Base64StreamDecoder::UpdateBound(piece);
            auto block = Block(bound);
            size_t length = 0;
            ok = quillet::Base64DecodeUpdateWith(kernels, decoder, data + at, piece, block.get(),
                                                 block.get() + bound, &length);
            Check(length < bound);
            bytes.insert(bytes.end(), block.get(), block.get() + length);
            pending = block[length];
            at += piece;
            if (at == size) break;
        }
        Check(ok == expectedDecode.ok);
        Check(bytes.size() == static_cast<size_t>(expectedDecode.length));
        Check(Same(bytes.data(), expectedDecode.written.data(), bytes.size()));
        if (ok) Check(pending == expectedDecode.written.back());
        if (!ok) CheckFault(decoder, data, expectedDecode);
    }
}

// Mostly alphabet characters, with line breaks, "=" and refused bytes rare.
Bytes MapToText(const uint8_t* data, size_t size) {
    Bytes text;
    text.reserve(size + size / 8 + 1);
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = data[i];
        if (b < 0xF0) {
            text.push_back(static_cast<unsigned char>(kAlphabet[b & 63]));
        } else if (b < 0xF6) {
            text.push_back('\r');
            text.push_back('\n');
        } else if (b < 0xF9) {
            text.push_back('\n');
        } else if (b == 0xF9) {
            text.push_back('=');
        } else {
            text.push_back(b == 0xFA ? ' ' : b);
        }
    }
    text.push_back(0);  // never part of the text: keeps data() non-null
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > static_cast<size_t>(std::numeric_limits<int32_t>::max() / 4)) return 0;
    static const uint8_t kEmpty = 0;
    if (data == nullptr) data = &kEmpty;
    const int32_t n = static_cast<int32_t>(size);
    uint32_t seed = 0x9e3779b9u;
    for (size_t i = 0; i < size && i < 8; ++i) seed = seed * 31 + data[i];

    DecodeEveryPath(data, n);
    EncodeEveryPath(data, n);
    StreamEveryPath(data, n, seed);

    const Bytes text = MapToText(data, size);
    const int32_t textSize = static_cast<int32_t>(text.size() - 1);
    DecodeEveryPath(text.data(), textSize);
    StreamEveryPath(text.data(), textSize, seed + 1);
    return 0;
}
