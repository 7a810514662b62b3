#include "codec/text_string.h"

#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace quillet {
namespace {

// The longest text a string can hold: `length` + 1 must still fit its type.
constexpr size_t kMaxLength = INT32_MAX - 1;

// How many of the first `cut` bytes of `text` make up whole characters of the
// locale's multibyte encoding. `text` goes on past `cut` (it is longer).
size_t WholeCharacterPrefix(const char* text, size_t cut) {
    if (MB_CUR_MAX == 1) return cut;
    // Every encoding a locale can use keeps ASCII bytes as single characters,
    // so a leading ASCII run needs no decoder.
    size_t whole = 0;
    while (whole < cut && static_cast<unsigned char>(text[whole]) < 0x80) ++whole;
    std::mbstate_t state{};
    while (whole < cut) {
        size_t available = strnlen(text + whole, MB_CUR_MAX);
        size_t size = std::mbrlen(text + whole, available, &state);
        if (size == static_cast<size_t>(-2)) return whole;  // runs on to the NUL, past the cut
        if (size == static_cast<size_t>(-1) || size == 0) {
            // A byte that starts no character stands alone.
            state = std::mbstate_t{};
            size = 1;
        }
        if (whole + size > cut) return whole;
        whole += size;
    }
    return whole;
}

// The state a string is left in when it cannot get a block.
void DropBlock(char*& chars, int32_t& length) {
    std::free(chars);
    chars = nullptr;
    length = 0;
}

bool PointsInto(const char* text, const char* block, int32_t length) {
    if (block == nullptr) return false;
    auto at = reinterpret_cast<uintptr_t>(text);
    auto start = reinterpret_cast<uintptr_t>(block);
    return at >= start && at <= start + static_cast<uintptr_t>(length);
}

}  // namespace

TextString::TextString(const char* text) : chars(nullptr), length(0) {
    Assign(text, -1);
}

TextString::TextString(const TextString& other) : chars(nullptr), length(0) {
    Assign(other.chars, -1);
}

TextString::~TextString() {
    std::free(chars);
    length = 0;
}

TextString& TextString::Assign(const char* text, int32_t maxLength) {
    if (text == nullptr) text = "";
    size_t size;
    bool cut = false;
    if (maxLength >= 0) {
        size = strnlen(text, static_cast<size_t>(maxLength));
        cut = size == static_cast<size_t>(maxLength) && text[size] != '\0';
    } else {
        size = std::strlen(text);
    }
    char* block = size <= kMaxLength ? static_cast<char*>(std::malloc(size + 1)) : nullptr;
    if (block != nullptr) {
        size_t whole = cut ? WholeCharacterPrefix(text, size) : size;
        std::memcpy(block, text, whole);
        std::memset(block + whole, 0, size + 1 - whole);
    }
    // Freed only now, so that `text` may lie in the old block.
    std::free(chars);
    chars = block;
    length = block != nullptr ? static_cast<int32_t>(size) : 0;
    return *this;
}

TextString& TextString::operator=(const TextString& other) {
    if (this != &other) Assign(other.chars, -1);
    return *this;
}

TextString& TextString::Append(const char* text) {
    if (text == nullptr) return *this;
    size_t added = std::strlen(text);
    if (added == 0 && chars != nullptr) return *this;
    if (added > kMaxLength - static_cast<size_t>(length)) {
        DropBlock(chars, length);
        return *this;
    }
    // The text ends at the first NUL, which may lie before `length` after a
    // cutting Assign; a string without a block starts at the first byte.
    size_t end = chars != nullptr ? std::strlen(chars) : 0;
    std::ptrdiff_t ownOffset = PointsInto(text, chars, length) ? text - chars : -1;
    size_t newLength = static_cast<size_t>(length) + added;
    char* block = static_cast<char*>(std::realloc(chars, newLength + 1));
    if (block == nullptr) {
        DropBlock(chars, length);
        return *this;
    }
    if (ownOffset >= 0) text = block + ownOffset;
    std::memmove(block + end, text, added + 1);
    // Bytes that a cut character left between the text and `length` stay NUL.
    std::memset(block + end + added + 1, 0, newLength - end - added);
    chars = block;
    length = static_cast<int32_t>(newLength);
    return *this;
}

char* TextString::Format(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    char* result = FormatV(format, arguments);
    va_end(arguments);
    return result;
}

char* TextString::FormatV(const char* format, va_list arguments) {
    // Short results (all the digest ever makes) are formatted once, on the
    // stack, and copied; only longer ones are formatted a second time.
    char shortText[64];
    va_list measuring;
    va_copy(measuring, arguments);
    int size = std::vsnprintf(shortText, sizeof shortText, format, measuring);
    va_end(measuring);
    if (size < 0) {
        // The C library refused the format or an argument: no text.
        if (Reserve(1) == nullptr) return nullptr;
        chars[0] = '\0';
        return ShrinkToFit();
    }
    if (static_cast<size_t>(size) > kMaxLength) {
        DropBlock(chars, length);
        return nullptr;
    }
    if (Reserve(size + 1) == nullptr) return nullptr;
    if (static_cast<size_t>(size) < sizeof shortText) {
        std::memcpy(chars, shortText, static_cast<size_t>(size) + 1);
    } else {
        std::vsnprintf(chars, static_cast<size_t>(size) + 1, format, arguments);
    }
    return ShrinkToFit();
}

char* TextString::Reserve(int32_t size) {
    int32_t blockSize = chars != nullptr ? length + 1 : 0;
    if (size <= blockSize) return chars;
    char* block = static_cast<char*>(std::realloc(chars, static_cast<size_t>(size)));
    if (block == nullptr) {
        DropBlock(chars, length);
        return nullptr;
    }
    if (chars == nullptr) block[0] = '\0';
    chars = block;
    return chars;
}

char* TextString::ShrinkToFit() {
    if (chars == nullptr) return nullptr;
    size_t measured = std::strlen(chars);
    char* block = static_cast<char*>(std::realloc(chars, measured + 1));
    if (block == nullptr) {
        DropBlock(chars, length);
        return nullptr;
    }
    chars = block;
    length = static_cast<int32_t>(measured);
    return chars;
}

}  // namespace quillet
