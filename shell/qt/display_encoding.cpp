#include "shell/qt/display_encoding.h"

#include <cstdint>
#include <cstring>

namespace quillet {
namespace {

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Length of a well-formed UTF-8 sequence at `bytes[0]`, or 0.
size_t Utf8SequenceLength(const unsigned char* bytes, size_t available) {
    unsigned char lead = bytes[0];
    if (lead < 0x80) return 1;
    size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
    if (length == 0 || length > available) return 0;
    for (size_t i = 1; i < length; ++i)
        if (!IsContinuation(bytes[i])) return 0;
    // Overlong forms, UTF-16 surrogates and code points above U+10FFFF.
    if (lead == 0xE0 && bytes[1] < 0xA0) return 0;
    if (lead == 0xED && bytes[1] > 0x9F) return 0;
    if (lead == 0xF0 && bytes[1] < 0x90) return 0;
    if (lead == 0xF4 && bytes[1] > 0x8F) return 0;
    return length;
}

size_t Gb18030CharacterLength(const unsigned char* bytes, size_t available) {
    unsigned char lead = bytes[0];
    if (lead < 0x81 || lead > 0xFE || available < 2) return 1;
    unsigned char second = bytes[1];
    if (second >= 0x40 && second <= 0xFE && second != 0x7F) return 2;
    if (second >= 0x30 && second <= 0x39 && available >= 4 && bytes[2] >= 0x81 &&
        bytes[2] <= 0xFE && bytes[3] >= 0x30 && bytes[3] <= 0x39)
        return 4;
    return 1;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
    auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    size_t size = text.size();
    size_t at = 0;
    while (at < size) {
        // Mail is mostly ASCII: step over it 32 bytes at a time.
        while (at + 32 <= size) {
            uint64_t words[4];
            std::memcpy(words, bytes + at, sizeof words);
            if ((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ULL) break;
            at += 32;
        }
        while (at + 8 <= size) {
            uint64_t word;
            std::memcpy(&word, bytes + at, 8);
            if (word & 0x8080808080808080ULL) break;
            at += 8;
        }
        if (at >= size) break;
        size_t length = Utf8SequenceLength(bytes + at, size - at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

DisplayEncoding ChooseDisplayEncoding(std::string_view bytes) {
    return IsValidUtf8(bytes) ? DisplayEncoding::kUtf8 : DisplayEncoding::kGb18030;
}

QStringDecoder DecoderFor(DisplayEncoding encoding) {
    if (encoding == DisplayEncoding::kGb18030) {
        QStringDecoder decoder("GB18030");
        if (decoder.isValid()) return decoder;
    }
    return QStringDecoder(QStringConverter::Utf8);
}

QString DecodeForDisplay(std::string_view bytes, DisplayEncoding encoding) {
    QStringDecoder decoder = DecoderFor(encoding);
    return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

QString DecodeForDisplay(std::string_view bytes) {
    return DecodeForDisplay(bytes, ChooseDisplayEncoding(bytes));
}

size_t CharacterLength(std::string_view text, DisplayEncoding encoding) {
    if (text.empty()) return 0;
    auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    if (bytes[0] < 0x80) return 1;
    if (encoding == DisplayEncoding::kGb18030) return Gb18030CharacterLength(bytes, text.size());
    size_t length = Utf8SequenceLength(bytes, text.size());
    return length == 0 ? 1 : length;
}

}  // namespace quillet
