#include "shell/common/typed_text.h"

namespace quillet {

std::string TypedTextBytes(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 32);
    for (size_t at = 0; at < bytes.size(); ++at) {
        char byte = bytes[at];
        if (byte == '\0') continue;
        if (byte == '\r' || byte == '\n') {
            if (byte == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') ++at;
            text += "\r\n";
            continue;
        }
        text += byte;
    }
    return text;
}

}  // namespace quillet
