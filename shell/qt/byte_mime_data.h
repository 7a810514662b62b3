#pragma once

#include <QMimeData>
#include <memory>
#include <string>

#include "shell/common/text_view/display_decoding.h"

namespace quillet {

// A copied range of a box's bytes on the clipboard. Nothing is converted when
// copying: the bytes are shared with the box, and each format is made only
// when a program pastes it. Formats:
// - text/plain: the text as the box shows it (for valid UTF-8, the bytes);
// - text/plain;charset=gb18030, when the box shows GB18030: the bytes;
// - application/x-quillet-bytes: the bytes, always, for a box of ours.
class ByteMimeData : public QMimeData {
    Q_OBJECT

public:
    static constexpr const char* kBytesFormat = "application/x-quillet-bytes";
    static constexpr const char* kGb18030Format = "text/plain;charset=gb18030";

    ByteMimeData(std::shared_ptr<const std::string> bytes, size_t start, size_t end,
                 DisplayEncoding encoding);

    std::string_view Bytes() const;

    bool hasFormat(const QString& mimeType) const override;
    QStringList formats() const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    std::shared_ptr<const std::string> bytes_;
    size_t start_;
    size_t end_;
    DisplayEncoding encoding_;
};

}  // namespace quillet
