#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "codec/quoted_printable.h"

using namespace quillet;

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

// No line may exceed 76 characters before its CR LF, and every CR LF must be a
// soft break: the encoder escapes the input's own line ends.
void CheckLines(const unsigned char* text, int32_t length) {
    int32_t lineStart = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        Require(text[i] == '\r' && i > 0 && text[i - 1] == '=' && i + 1 < length &&
                text[i + 1] == '\n');
        Require(i - lineStart <= 76);
        lineStart = i + 2;
        ++i;
    }
    Require(length - lineStart <= 76);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    const int32_t n = static_cast<int32_t>(size);
    // An exact heap copy, so that any read past n is caught.
    auto input = std::make_unique<unsigned char[]>(size);
    if (size > 0) std::memcpy(input.get(), data, size);

    for (int32_t options = 0; options < 4; ++options) {
        // Arbitrary bytes as quoted-printable text, into exactly the promised room.
        auto decoded = std::make_unique<unsigned char[]>(QpDecodedSize(n) + 1);
        int32_t decodedLength = -1;
        if (QpDecode(input.get(), n, decoded.get(), &decodedLength, options)) {
            Require(decodedLength >= 0 && decodedLength <= n);
            Require(decoded[decodedLength] == 0);
        } else {
            Require(decodedLength == -1);
        }

        // The bytes as data: encode, check the shape, decode back.
        const int32_t encodedSize = QpEncodedSize(n);
        auto encoded = std::make_unique<unsigned char[]>(encodedSize);
        int32_t encodedLength = -1;
        Require(QpEncode(input.get(), n, encoded.get(), &encodedLength, options));
        Require(encodedLength >= 0 && encodedLength <= encodedSize);
        CheckLines(encoded.get(), encodedLength);

        auto roundTrip = std::make_unique<unsigned char[]>(QpDecodedSize(encodedLength) + 1);
        int32_t roundTripLength = -1;
        Require(QpDecode(encoded.get(), encodedLength, roundTrip.get(), &roundTripLength,
                         options & QP_DOT_STUFFING));
        Require(roundTripLength == n);
        Require(n == 0 || std::memcmp(roundTrip.get(), input.get(), size) == 0);
    }
    return 0;
}
