#include "shell/qt/display_encoding.h"

namespace quillet {

QString DecodeForDisplay(std::string_view bytes, DisplayEncoding encoding) {
    auto size = static_cast<qsizetype>(bytes.size());
    // Qt's own UTF-8 decoder is the fastest at hand, and valid text reads alike in both.
    if (encoding == DisplayEncoding::kUtf8 && IsValidUtf8(bytes))
        return QString::fromUtf8(bytes.data(), size);
    QString text(size, Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(text.data());
    text.truncate(static_cast<qsizetype>(DecodeIntoUtf16(bytes, encoding, out)));
    return text;
}

QString DecodeForDisplay(std::string_view bytes) {
    return DecodeForDisplay(bytes, ChooseDisplayEncoding(bytes));
}

}  // namespace quillet
