#include "shell/common/text_view/display_decoding.h"

#include <algorithm>
#include <cstring>

#include "shell/common/text_view/gb18030_table.h"

namespace quillet {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
// Code points of the control characters' symbols: U+2400 for NUL on, U+2421 for DEL.
constexpr char16_t kControlSymbols = 0x2400;
constexpr char16_t kDeleteSymbol = 0x2421;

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

char32_t Utf8CodePoint(const unsigned char* bytes, size_t length) {
    static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t point = bytes[0] & kLeadBits[length];
    for (size_t i = 1; i < length; ++i) point = (point << 6) | (bytes[i] & 0x3F);
    return point;
}

bool InRange(unsigned char byte, unsigned char low, unsigned char high) {
    return byte >= low && byte <= high;
}

// The character of a GB18030 code at `bytes[0]` and its length, or 0 and 1
// when the lead byte starts no character.
char32_t Gb18030CodePoint(const unsigned char* bytes, size_t available, size_t* length) {
    *length = 1;
    unsigned char lead = bytes[0];
    if (!InRange(lead, 0x81, 0xFE) || available < 2) return 0;
    unsigned char second = bytes[1];
    if (InRange(second, 0x40, 0xFE) && second != 0x7F) {
        size_t trail = second - 0x40u - (second > 0x7F ? 1u : 0u);
        char32_t point = kGb18030TwoByte[(lead - 0x81u) * kGb18030Trails + trail];
        if (point != 0) *length = 2;
        return point;
    }
    if (!InRange(second, 0x30, 0x39) || available < 4 || !InRange(bytes[2], 0x81, 0xFE) ||
        !InRange(bytes[3], 0x30, 0x39))
        return 0;
    uint32_t index = (((lead - 0x81u) * 10 + (second - 0x30u)) * 126 + (bytes[2] - 0x81u)) * 10 +
                     (bytes[3] - 0x30u);
    char32_t point = 0;
    if (index < kGb18030FourByteBmpCodes) {
        const Gb18030Range* end = kGb18030FourByte + kGb18030FourByteRanges;
        const Gb18030Range* range = std::upper_bound(kGb18030FourByte, end, index,
                                                     [](uint32_t wanted, const Gb18030Range& r) {
                                                         return wanted < r.firstIndex;
                                                     }) -
                                    1;
        if (range->firstCodePoint != 0) point = range->firstCodePoint + (index - range->firstIndex);
    } else {
        // From 0x90308130 on, the planes above U+FFFF in order.
        constexpr uint32_t kFirstSupplementary = 189000;
        if (index >= kFirstSupplementary && index - kFirstSupplementary <= 0x10FFFF - 0x10000)
            point = 0x10000 + (index - kFirstSupplementary);
    }
    if (point != 0) *length = 4;
    return point;
}

DisplayUnit Unit(DisplayUnit::Kind kind, size_t byteLength, char32_t character, char32_t shown) {
    DisplayUnit unit{kind, static_cast<uint8_t>(byteLength), 1, {}, character};
    if (shown >= 0x10000) {
        shown -= 0x10000;
        unit.codeUnits[0] = static_cast<char16_t>(0xD800 + (shown >> 10));
        unit.codeUnits[1] = static_cast<char16_t>(0xDC00 + (shown & 0x3FF));
        unit.codeUnitCount = 2;
    } else {
        unit.codeUnits[0] = static_cast<char16_t>(shown);
    }
    return unit;
}

template <typename Append>
void DecodeEach(std::string_view bytes, DisplayEncoding encoding, Append append) {
    for (size_t at = 0; at < bytes.size();) {
        // Every byte below 0x80 is its own character in both encodings.
        if (static_cast<unsigned char>(bytes[at]) < 0x80) {
            append(static_cast<char32_t>(bytes[at++]));
            continue;
        }
        DisplayUnit unit = DecodeDisplayUnit(bytes.substr(at), encoding);
        append(unit.character);
        at += unit.byteLength;
    }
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

DisplayUnit DecodeDisplayUnit(std::string_view text, DisplayEncoding encoding) {
    auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    unsigned char first = bytes[0];
    if (first == '\t') return Unit(DisplayUnit::Kind::kTab, 1, '\t', '\t');
    if (first < 0x20) return Unit(DisplayUnit::Kind::kControl, 1, first, kControlSymbols + first);
    if (first == 0x7F) return Unit(DisplayUnit::Kind::kControl, 1, first, kDeleteSymbol);
    if (first < 0x80) return Unit(DisplayUnit::Kind::kText, 1, first, first);
    size_t length = 0;
    char32_t point = 0;
    if (encoding == DisplayEncoding::kUtf8) {
        length = Utf8SequenceLength(bytes, text.size());
        if (length != 0) point = Utf8CodePoint(bytes, length);
    } else {
        point = Gb18030CodePoint(bytes, text.size(), &length);
    }
    if (point == 0) return Unit(DisplayUnit::Kind::kStandIn, 1, kReplacement, kStandIn);
    return Unit(DisplayUnit::Kind::kText, length, point, point);
}

size_t DecodeIntoUtf16(std::string_view bytes, DisplayEncoding encoding, char16_t* out) {
    char16_t* at = out;
    DecodeEach(bytes, encoding, [&](char32_t point) {
        if (point >= 0x10000) {
            point -= 0x10000;
            *at++ = static_cast<char16_t>(0xD800 + (point >> 10));
            *at++ = static_cast<char16_t>(0xDC00 + (point & 0x3FF));
        } else {
            *at++ = static_cast<char16_t>(point);
        }
    });
    return static_cast<size_t>(at - out);
}

std::u16string DecodeToUtf16(std::string_view bytes, DisplayEncoding encoding) {
    std::u16string text(bytes.size(), u'\0');
    text.resize(DecodeIntoUtf16(bytes, encoding, text.data()));
    return text;
}

std::string DecodeToUtf8(std::string_view bytes, DisplayEncoding encoding) {
    // Valid UTF-8 is its own text.
    if (encoding == DisplayEncoding::kUtf8 && IsValidUtf8(bytes)) return std::string(bytes);
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 2);
    DecodeEach(bytes, encoding, [&](char32_t point) {
        if (point < 0x80) {
            text += static_cast<char>(point);
        } else if (point < 0x800) {
            text += static_cast<char>(0xC0 | (point >> 6));
            text += static_cast<char>(0x80 | (point & 0x3F));
        } else if (point < 0x10000) {
            text += static_cast<char>(0xE0 | (point >> 12));
            text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (point & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | (point >> 18));
            text += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (point & 0x3F));
        }
    });
    return text;
}

}  // namespace quillet
