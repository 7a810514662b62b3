#include "shell/qt/qt_file_chooser.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <cstring>

namespace quillet {
namespace {

// The initial name is copied with a bound one byte short of the buffer, so at
// most kPathCapacity - 2 bytes and the terminator arrive.
constexpr size_t kInitialNameBound = QtFileChooser::kPathCapacity - 1;

// Copies at most bound - 1 bytes of `source` and a terminating NUL.
void CopyBounded(char* destination, const char* source, size_t bound) {
    size_t length = source ? strnlen(source, bound - 1) : 0;
    memcpy(destination, source ? source : "", length);
    destination[length] = '\0';
}

// Turns "label\0pattern\0...\0" into Qt name filters. Each becomes
// "label (patterns)" and the dialog shows only the label: Qt takes the pattern
// from the last parenthesised group, so a label such as "All (*.*)" is shown as
// written instead of being read as the pattern. Windows patterns are separated
// by ';' and "*.*" there matches every name; Qt's "*.*" would hide names
// without a period, so it becomes "*".
QStringList NameFilters(const char* list) {
    QStringList filters;
    if (!list) return filters;
    while (*list) {
        QString label = QString::fromLocal8Bit(list);
        list += strlen(list) + 1;
        if (!*list) break;
        QStringList patterns;
        for (const QString& raw : QString::fromLocal8Bit(list).split(u';', Qt::SkipEmptyParts)) {
            QString pattern = raw.trimmed();
            if (pattern == u"*.*") pattern = QStringLiteral("*");
            if (!pattern.isEmpty()) patterns << pattern;
        }
        list += strlen(list) + 1;
        if (!patterns.isEmpty())
            filters << label + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return filters;
}

// Copies `bytes` into `destination` when they fit with a NUL, else shortens them
// to the longest prefix that fits without splitting a UTF-8 sequence.
void CopyCut(char* destination, int capacity, const QByteArray& bytes) {
    qsizetype length = bytes.size();
    if (length >= capacity) {
        length = capacity - 1;
        while (length > 0 && (static_cast<unsigned char>(bytes[length]) & 0xC0) == 0x80) --length;
    }
    memcpy(destination, bytes.constData(), static_cast<size_t>(length));
    destination[length] = '\0';
}

// Qt's dialog checks that an Open file exists and asks before a Save replaces
// one, but lets a Save name in a missing folder through; this adds that check
// for both, worded as Qt's own message so that it follows the dialog's language.
class ChooserDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override {
        const QStringList files = selectedFiles();
        if (!files.isEmpty()) {
            QFileInfo chosen(files.first());
            QFileInfo folder(chosen.absolutePath());
            if (!chosen.isDir() && !folder.isDir()) {
                QMessageBox::warning(this, windowTitle(),
                                     QFileDialog::tr("%1\nDirectory not found.\nPlease verify the "
                                                     "correct directory name was given.")
                                         .arg(folder.fileName()));
                return;
            }
        }
        QFileDialog::accept();
    }
};

}  // namespace

QtFileChooser::QtFileChooser(bool open, QWidget* owner, const char* filter,
                             const char* defaultExtension, const char* initialFileName)
    : open(open),
      fileTitle{},
      path{},
      owner(owner),
      filter(filter),
      defaultExtension(defaultExtension) {
    CopyBounded(path, initialFileName, kInitialNameBound);
}

bool QtFileChooser::Show() {
    ChooserDialog dialog(owner);
    // Qt's own dialog behaves the same on every desktop and headless; the
    // settings below must follow this option, which builds its widgets.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilters(NameFilters(filter));
    if (defaultExtension) dialog.setDefaultSuffix(QString::fromLocal8Bit(defaultExtension));

    // The widgets restore folder, history, shortcuts and view from Qt's shared
    // settings; every press starts from the same state instead.
    dialog.setHistory({});
    dialog.setSidebarUrls({QUrl(QStringLiteral("file:")), QUrl::fromLocalFile(QDir::homePath())});
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setDirectory(QDir::currentPath());
    if (path[0]) dialog.selectFile(QFile::decodeName(path));

    if (dialog.exec() != QDialog::Accepted) return false;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return false;

    const QByteArray chosen = QFile::encodeName(files.first());
    if (chosen.isEmpty() || chosen.size() >= kPathCapacity || chosen.contains('\0')) return false;
    memcpy(path, chosen.constData(), static_cast<size_t>(chosen.size()));
    path[chosen.size()] = '\0';
    CopyCut(fileTitle, kFileTitleCapacity, QFile::encodeName(QFileInfo(files.first()).fileName()));
    return true;
}

}  // namespace quillet
