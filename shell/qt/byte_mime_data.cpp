#include "shell/qt/byte_mime_data.h"

#include "shell/qt/display_encoding.h"

namespace quillet {
namespace {

const QString kPlainText = QStringLiteral("text/plain");

QByteArray ToByteArray(std::string_view bytes) {
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

ByteMimeData::ByteMimeData(std::shared_ptr<const std::string> bytes, size_t start, size_t end,
                           DisplayEncoding encoding)
    : bytes_(std::move(bytes)), start_(start), end_(end), encoding_(encoding) {}

std::string_view ByteMimeData::Bytes() const {
    return std::string_view(*bytes_).substr(start_, end_ - start_);
}

QStringList ByteMimeData::formats() const {
    QStringList list{kPlainText};
    if (encoding_ == DisplayEncoding::kGb18030) list << QString::fromLatin1(kGb18030Format);
    list << QString::fromLatin1(kBytesFormat);
    return list;
}

bool ByteMimeData::hasFormat(const QString& mimeType) const {
    return formats().contains(mimeType);
}

QVariant ByteMimeData::retrieveData(const QString& mimeType, QMetaType type) const {
    if (mimeType == kPlainText) {
        if (type.id() == QMetaType::QString) return DecodeForDisplay(Bytes(), encoding_);
        // Valid UTF-8 is its own text: one copy, not two.
        if (IsValidUtf8(Bytes())) return ToByteArray(Bytes());
        return ToByteArray(DecodeToUtf8(Bytes(), encoding_));
    }
    if (hasFormat(mimeType)) return ToByteArray(Bytes());
    return {};
}

}  // namespace quillet
