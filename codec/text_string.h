#pragma once

#include <cstdarg>
#include <cstdint>

namespace quillet {

// A small owned text: `chars` is a heap block of `length` + 1 bytes, the text and
// a NUL. Copies are deep.
class TextString {
public:
    char* chars;
    int32_t length;

    explicit TextString(const char* text);
    TextString(const TextString& other);
    ~TextString();

    TextString& Assign(const char* text, int32_t maxLength);
    TextString& operator=(const TextString& other);
    TextString& Append(const char* text);
    char* Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    char* FormatV(const char* format, va_list arguments);
    char* Reserve(int32_t size);
    char* ShrinkToFit();
};

}  // namespace quillet
