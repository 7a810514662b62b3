#include "shell/qt/qt_dialog_surface.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <algorithm>
#include <cstring>

#include "front/control_ids.h"
#include "front/messages.h"
#include "shell/common/choose_file.h"
#include "shell/qt/about_dialog.h"
#include "shell/qt/input_view.h"
#include "shell/qt/message_box_shape.h"
#include "shell/qt/output_view.h"
#include "shell/qt/qt_file_chooser.h"

namespace quillet {
namespace {

QString WidgetText(const QWidget* widget) {
    if (auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
    if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
    if (auto* group = qobject_cast<const QGroupBox*>(widget)) return group->title();
    return widget->windowTitle();
}

void SetWidgetText(QWidget* widget, const std::string& bytes) {
    QString text = QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setTitle(text);
    } else {
        widget->setWindowTitle(text);
    }
}

}  // namespace

QtDialogSurface::QtDialogSurface(QDialog& dialog, std::map<int, QWidget*> controls)
    : dialog_(dialog), controls_(std::move(controls)) {
    for (const auto& [id, widget] : controls_) {
        auto forget = [this, id = id] {
            if (!settingText_) texts_.erase(id);
        };
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            QObject::connect(edit, &QLineEdit::textChanged, &connections_, forget);
    }
}

QWidget* QtDialogSurface::Control(int id) const {
    auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

std::string_view QtDialogSurface::Text(int id) {
    if (auto kept = texts_.find(id); kept != texts_.end()) return kept->second;
    QWidget* widget = Control(id);
    if (auto* view = qobject_cast<OutputView*>(widget)) return view->Bytes();
    QByteArray bytes = widget ? WidgetText(widget).toLocal8Bit() : QByteArray();
    std::string text(bytes.constData(), strnlen(bytes.constData(), bytes.size()));
    // Only the name boxes say when their text changes; other controls are read
    // afresh each time.
    if (qobject_cast<QLineEdit*>(widget)) return texts_[id] = std::move(text);
    unwatchedText_ = std::move(text);
    return unwatchedText_;
}

bool QtDialogSurface::IsChecked(int id) {
    if (auto* box = qobject_cast<QCheckBox*>(Control(id))) return box->checkState() == Qt::Checked;
    auto* button = qobject_cast<QAbstractButton*>(Control(id));
    return button && button->isCheckable() && button->isChecked();
}

int32_t QtDialogSurface::TextLength(int id) {
    // The input box's bytes are read where they are, never through a string.
    auto* box = qobject_cast<InputView*>(Control(id));
    size_t length = box ? box->Document().Size() : Text(id).size();
    return static_cast<int32_t>(std::min<size_t>(length, INT32_MAX));
}

int32_t QtDialogSurface::GetText(int id, char* buffer, int32_t capacity) {
    if (!buffer || capacity <= 0) return 0;
    if (auto* box = qobject_cast<InputView*>(Control(id))) {
        size_t count = box->Document().Read(0, static_cast<size_t>(capacity) - 1, buffer);
        buffer[count] = '\0';
        return static_cast<int32_t>(count);
    }
    std::string_view text = Text(id);
    size_t count = std::min<size_t>(text.size(), static_cast<size_t>(capacity) - 1);
    if (count > 0) std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<int32_t>(count);
}

void QtDialogSurface::SetText(int id, const char* text) {
    QWidget* widget = Control(id);
    if (!widget) return;
    // The output view keeps the bytes itself.
    if (auto* view = qobject_cast<OutputView*>(widget)) {
        view->SetText(text);
        return;
    }
    if (auto* box = qobject_cast<InputView*>(widget)) {
        box->SetBytes(text ? text : "");
        return;
    }
    std::string bytes = text ? text : "";
    settingText_ = true;
    SetWidgetText(widget, bytes);
    settingText_ = false;
    texts_[id] = std::move(bytes);
}

void QtDialogSurface::SetVisible(int id, bool shown) {
    if (QWidget* widget = Control(id)) widget->setVisible(shown);
}

void QtDialogSurface::Focus(int id) {
    if (QWidget* widget = Control(id)) widget->setFocus(Qt::OtherFocusReason);
}

void QtDialogSurface::ShowMessage(bool warning, const char* text) {
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Information,
                    QString::fromUtf8(kAppCaption), QString::fromLocal8Bit(text ? text : ""),
                    QMessageBox::Ok, &dialog_);
    box.setTextFormat(Qt::PlainText);  // a file name is never markup
    KeepCaptionVisible(box);
    WrapLongText(box);
    // A box that tells of a run shows the plain pointer, not the run's busy one.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    QApplication::restoreOverrideCursor();
}

void QtDialogSurface::Warn(const char* text) {
    ShowMessage(true, text);
}

void QtDialogSurface::Inform(const char* text) {
    ShowMessage(false, text);
}

void QtDialogSurface::PostClose() {
    QDialog* dialog = &dialog_;
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->close(); }, Qt::QueuedConnection);
}

intptr_t QtDialogSurface::RunModal(int templateId) {
    if (templateId != IDD_ABOUT) return -1;  // no such dialog
    AboutDialog box(&dialog_);
    return box.Run();
}

bool QtDialogSurface::ChooseFile(bool open, const char* filter, const char* defaultExtension,
                                 const char* initialFileName, char* path, int32_t capacity) {
    return ChooseFileWith<QtFileChooser>(&dialog_, open, filter, defaultExtension, initialFileName,
                                         path, capacity);
}

}  // namespace quillet
