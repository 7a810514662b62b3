#include "cli/fault_message.h"

#include <cstdio>

namespace quillet::cli {
namespace {

// "0x2D '-'": the value always, and the character too when it is printable
// ASCII, since the byte may be anything from a NUL to a stray UTF-8 lead.
std::string DescribeByte(unsigned char byte) {
    char text[16];
    if (byte >= 0x20 && byte <= 0x7E) {
        std::snprintf(text, sizeof text, "0x%02X '%c'", byte, byte);
    } else {
        std::snprintf(text, sizeof text, "0x%02X", byte);
    }
    return text;
}

}  // namespace

std::string GroupedDigits(uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

std::string DescribeFault(const char* message, const DecodeFault& fault,
                          const TextPosition* position) {
    std::string text = std::string(message) + " (byte " + GroupedDigits(fault.offset + 1);
    if (position != nullptr) {
        text += ", line " + GroupedDigits(position->line) + ", column " +
                GroupedDigits(position->column);
    }
    text += ':';
    for (uint32_t i = 0; i < fault.length && i < sizeof fault.bytes; ++i) {
        text += ' ' + DescribeByte(fault.bytes[i]);
    }
    if (fault.atEnd) text += " at the end of the input";
    return text + ')';
}

}  // namespace quillet::cli
