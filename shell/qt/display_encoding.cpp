#include "shell/qt/display_encoding.h"

namespace quillet {

QString DecodeForDisplay(std::string_view bytes, DisplayEncoding encoding) {
    std::u16string text = DecodeToUtf16(bytes, encoding);
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

QString DecodeForDisplay(std::string_view bytes) {
    return DecodeForDisplay(bytes, ChooseDisplayEncoding(bytes));
}

}  // namespace quillet
