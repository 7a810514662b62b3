#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillet {

// How a box shows bytes it keeps unchanged: as UTF-8 when they are valid UTF-8,
// else as GB18030, the superset of GBK (code page 936) that old Chinese mail is
// written in.
enum class DisplayEncoding { kUtf8, kGb18030 };

bool IsValidUtf8(std::string_view bytes);
DisplayEncoding ChooseDisplayEncoding(std::string_view bytes);

// What a byte that does not decode shows as, one per byte. The replacement
// character rather than a hex escape: it is one column wide like the byte it
// stands for, so columns, widths and selections keep to the bytes, and it is
// the mark readers already know from every other program.
constexpr char16_t kStandIn = 0xFFFD;

// One character of the text as a box shows it, and the bytes it stands for.
struct DisplayUnit {
    enum class Kind : uint8_t {
        kText,
        kTab,      // draws nothing; advances to the next tab stop
        kControl,  // a control character, drawn as its symbol (U+2400 and on)
        kStandIn,  // a byte that does not decode
    };
    Kind kind;
    uint8_t byteLength;     // 1 to 4
    uint8_t codeUnitCount;  // 1 or 2
    char16_t codeUnits[2];  // what to draw, in UTF-16
    char32_t character;     // what the bytes mean: U+FFFD for a stand-in
};

// The character that starts at `text[0]`; `text` must not be empty. Only the
// bytes of `text` are read, so a character never reaches past the end given.
DisplayUnit DecodeDisplayUnit(std::string_view text, DisplayEncoding encoding);

// The bytes as text for a clipboard: characters as they are, line breaks, tabs
// and control characters included, one U+FFFD for each byte that does not decode.
std::u16string DecodeToUtf16(std::string_view bytes, DisplayEncoding encoding);
// The same into `out`, which has room for `bytes.size()` code units (no
// character takes more code units than bytes); returns the code units written.
size_t DecodeIntoUtf16(std::string_view bytes, DisplayEncoding encoding, char16_t* out);
std::string DecodeToUtf8(std::string_view bytes, DisplayEncoding encoding);

}  // namespace quillet
