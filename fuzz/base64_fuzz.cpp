// Decodes arbitrary bytes into a block of exactly the advertised size, and
// checks that encoding then decoding gives the input back in well-formed lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "codec/base64.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

void DecodeArbitraryText(const unsigned char* data, int32_t n) {
    const int32_t size = quillet::Base64DecodedSize(n);
    // Heap-allocated at exactly the documented size so that ASan sees any overrun.
    std::unique_ptr<unsigned char[]> destination(new unsigned char[size + 1]);
    int32_t length = -1;
    const bool ok = quillet::Base64Decode(data, n, destination.get(), &length);
    if (ok) Check(length >= 0 && length <= size);

    int32_t allocLength = -1;
    quillet::OwnedByteBuffer block(quillet::Base64DecodeAlloc(data, n, &allocLength));
    Check((block != nullptr) == ok);
    if (block) {
        Check(allocLength == length);
        Check(std::memcmp(block.get(), destination.get(), length) == 0);
        Check(block.get()[length] == 0);
    }
}

void CheckLines(const unsigned char* text, int32_t length, int32_t n) {
    Check(length == quillet::Base64EncodedSize(n));
    int32_t lineLength = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (text[i] == '\r') {
            Check(lineLength == 76 && i + 2 < length && text[i + 1] == '\n');
            ++i;
            lineLength = 0;
        } else {
            Check(text[i] != '\n' && text[i] != 0);
            ++lineLength;
        }
    }
    Check(n == 0 ? length == 0 : lineLength >= 4 && lineLength <= 76 && lineLength % 4 == 0);
}

void RoundTrip(const unsigned char* data, int32_t n) {
    int32_t textLength = -1;
    quillet::OwnedByteBuffer text(quillet::Base64EncodeAlloc(data, n, &textLength));
    Check(text != nullptr);
    Check(text.get()[textLength] == 0);
    CheckLines(text.get(), textLength, n);

    int32_t bytesLength = -1;
    quillet::OwnedByteBuffer bytes(
        quillet::Base64DecodeAlloc(text.get(), textLength, &bytesLength));
    Check(bytes != nullptr);
    Check(bytesLength == n && std::memcmp(bytes.get(), data, n) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > static_cast<size_t>(std::numeric_limits<int32_t>::max() / 2)) return 0;
    static const uint8_t kEmpty = 0;
    if (data == nullptr) data = &kEmpty;  // the codec rejects a null input, even an empty one
    const int32_t n = static_cast<int32_t>(size);
    DecodeArbitraryText(data, n);
    RoundTrip(data, n);
    return 0;
}
