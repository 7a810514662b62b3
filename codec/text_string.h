#pragma once

#include <cstdarg>
#include <cstdint>

namespace quillet {

// A small owned text. `chars` is a heap block (malloc/realloc/free) holding the
// text and a NUL; `length` counts the bytes before that NUL, and the block is
// `length` + 1 bytes long. Users read both fields directly. Copies are deep:
// no two strings share a block. There is no default constructor; an empty
// string is made from "". A null text counts as the empty text everywhere.
//
// Text is bytes: nothing is converted between character sets. The one place
// that looks at characters is a cutting Assign, which never leaves half a
// multibyte character (of the C library's current locale) at the cut: the
// copied bytes of a character the cut splits become NUL and `length` still
// counts them. Until ShrinkToFit (or Format) measures again, `length` can
// then exceed the length of the visible text, also through later Appends.
//
// Out of memory: whenever the heap cannot give a block (and when a text would
// not fit a signed 32-bit length), the string is left without a block:
// `chars` null and `length` 0, with the old block freed. Nothing is reported.
// Such a string counts as empty: copying it gives an empty string with a block
// of its own, and Append, Reserve and Format give it a fresh block.
class TextString {
public:
    char* chars;
    int32_t length;

    explicit TextString(const char* text);
    TextString(const TextString& other);
    ~TextString();

    // Replaces the text by a copy of `text` cut to `maxLength` bytes (negative:
    // no limit). `text` may point into this string's own block.
    TextString& Assign(const char* text, int32_t maxLength);
    // Assigning a string to itself changes nothing, not even the block.
    TextString& operator=(const TextString& other);
    // Adds `text` after the text (at its first NUL); `length` grows by the
    // length of `text`. `text` may point into this string's own block.
    TextString& Append(const char* text);
    // Replaces the text by the printf-style formatted text and fits the block
    // to it exactly. A format the C library cannot render gives the empty text.
    char* Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    char* FormatV(const char* format, va_list arguments);
    // Makes the block `size` bytes (NUL included) when that is more than
    // `length` + 1, keeping its contents; leaves `length` alone.
    char* Reserve(int32_t size);
    // Measures `length` up to the first NUL and fits the block to it.
    char* ShrinkToFit();
};

}  // namespace quillet
