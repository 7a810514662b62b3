#include "codec/text_string.h"

// Placeholder: the text string is being written.
namespace quillet {
TextString::TextString(const char*) : chars(nullptr), length(0) {}
TextString::TextString(const TextString&) : chars(nullptr), length(0) {}
TextString::~TextString() {}
TextString& TextString::Assign(const char*, int32_t) { return *this; }
TextString& TextString::operator=(const TextString&) { return *this; }
TextString& TextString::Append(const char*) { return *this; }
char* TextString::Format(const char*, ...) { return chars; }
char* TextString::FormatV(const char*, va_list) { return chars; }
char* TextString::Reserve(int32_t) { return chars; }
char* TextString::ShrinkToFit() { return chars; }
}  // namespace quillet
