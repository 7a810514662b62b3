#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QString>
#include <array>
#include <string>
#include <string_view>

#include "shell/common/byte_document.h"
#include "shell/qt/display_encoding.h"

class QMenu;
class QMimeData;

namespace quillet {

// The input box: an edit box over a byte document the program owns. The
// bytes the program put in stay as they came; what the user types, pastes or
// drops goes in with CR LF line breaks, in the encoding the box shows its
// bytes in. Only the lines on screen are laid out, so a text of hundreds of
// megabytes loads, scrolls and takes a keystroke at once.
//
// As an edit box in a dialog: Tab moves on to the next control; Enter starts a
// new line (or, in a box that does not want it, goes to the default button);
// dropped files are left to the dialog. While edits are held (a conversion is
// reading the bytes) the box still scrolls, selects and copies.
class InputView : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit InputView(bool wantsReturn, QWidget* parent = nullptr);

    // A text ready to go into the box: its document and how it shows. Built
    // on any thread; the copy, the line index and the look at the encoding
    // are what a large text costs.
    struct PreparedText {
        ByteDocument document;
        DisplayEncoding encoding = DisplayEncoding::kUtf8;
    };
    // Takes a copy of `bytes` up to their first zero byte.
    static PreparedText Prepare(std::string_view bytes);

    // Replaces the text with a copy of `bytes` up to their first zero byte, and
    // chooses how to show them; the undo history starts afresh.
    void SetBytes(std::string_view bytes);
    // The same with a text prepared before; at once, whatever its size.
    void SetPrepared(PreparedText&& text);
    const ByteDocument& Document() const { return document_; }
    DisplayEncoding Encoding() const { return encoding_; }

    size_t Caret() const { return caret_; }
    size_t Anchor() const { return anchor_; }
    size_t SelectionStart() const { return std::min(anchor_, caret_); }
    size_t SelectionEnd() const { return std::max(anchor_, caret_); }
    std::string SelectedBytes() const;
    void Select(size_t anchor, size_t caret);
    void SelectAll();

    // Inserts text as the user's, in place of the selection.
    void InsertText(const QString& text);
    void Cut();
    void Copy() const;
    void Paste();
    void DeleteSelection();
    void Undo();
    void Redo();

    void HoldEdits(bool held);
    bool EditsHeld() const { return editsHeld_; }
    // The shown text of the preedit the input method is composing, if any.
    QString Preedit() const { return preedit_; }

    // The byte offset nearest to a point of the viewport.
    size_t OffsetAt(QPoint point) const;
    size_t FirstVisibleLine() const;

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // One character as the box shows it.
    struct Glyph {
        size_t offset;
        size_t length;  // 0 for the preedit, which is not in the text
        qreal x;
        qreal advance;
        QString text;  // empty for what draws nothing
        bool preedit = false;
    };
    // Calls `visit` with each glyph of `line` from its start, the preedit
    // among them on the caret's line, until it returns false.
    template <typename Visit>
    void WalkLine(size_t line, Visit visit) const;
    Glyph GlyphAt(const std::string& bytes, size_t index, size_t base, qreal x) const;
    qreal XOf(size_t offset) const;
    size_t OffsetInLine(size_t line, qreal x) const;

    size_t NextBoundary(size_t offset) const;
    size_t PreviousBoundary(size_t offset) const;
    size_t NextWord(size_t offset) const;
    size_t PreviousWord(size_t offset) const;
    QRect CaretRect() const;
    void MoveCaret(size_t to, bool extend, bool keepColumn = false);
    void MoveByLines(int64_t lines, bool extend);
    void EnsureCaretVisible();
    void Edit(size_t offset, size_t removeCount, const std::string& insert, bool typing);
    // The text as the box stores what the user gives it.
    std::string UserBytes(const QString& text) const;
    QString DecodeBytes(std::string_view bytes) const;
    void PasteFrom(const QMimeData* mime);
    QMimeData* SelectionMimeData() const;
    QMenu* MakeContextMenu();

    void MeasureFont();
    void UpdateScrollBars();
    int VisibleLines() const;
    int LineHeight() const;

    ByteDocument document_;
    DisplayEncoding encoding_ = DisplayEncoding::kUtf8;
    size_t anchor_ = 0;
    size_t caret_ = 0;
    qreal wantedX_ = -1;  // where Up and Down keep the caret, or -1
    bool wantsReturn_;
    bool editsHeld_ = false;
    bool selecting_ = false;
    QString preedit_;
    int preeditCursor_ = 0;
    mutable QHash<QString, qreal> advances_;  // of the characters met so far
    std::array<qreal, 128> asciiAdvance_{};
    qreal tabWidth_ = 0;
    qreal averageAdvance_ = 1;
};

}  // namespace quillet
