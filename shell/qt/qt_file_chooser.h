#pragma once

class QWidget;

namespace quillet {

// One Open or Save request over Qt's own file dialog. The chooser keeps the
// request and the two buffers the dialog fills; it holds no Qt object between
// calls, so nothing of one press carries over to the next.
//
// Calling order: construct, Show once, GetPath only after Show returned true.
class QtFileChooser {
public:
    static constexpr int kPathCapacity = 260;
    static constexpr int kFileTitleCapacity = 64;

    // `filter` is a list of NUL-terminated label/pattern pairs ended by an empty
    // label; it and `defaultExtension` (bare, without period) are referred to and
    // must outlive the chooser. The initial name is copied, at most 258 bytes.
    QtFileChooser(bool open, QWidget* owner, const char* filter, const char* defaultExtension,
                  const char* initialFileName);
    QtFileChooser(const QtFileChooser&) = delete;
    QtFileChooser& operator=(const QtFileChooser&) = delete;
    QtFileChooser(QtFileChooser&&) = delete;
    QtFileChooser& operator=(QtFileChooser&&) = delete;
    ~QtFileChooser() = default;

    // Runs the dialog modally. True only when the user confirmed a file whose
    // full path fits the path buffer; on false the buffers are left as they were.
    bool Show();
    const char* GetPath() const { return path; }

    bool open;
    // The chosen file's name without its folder, cut to fit if longer.
    char fileTitle[kFileTitleCapacity];
    // The initial name before Show, the chosen full path after it; always
    // NUL-terminated.
    char path[kPathCapacity];
    QWidget* owner;
    const char* filter;
    const char* defaultExtension;
};

}  // namespace quillet
