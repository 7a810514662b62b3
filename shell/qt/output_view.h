#pragma once

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <array>
#include <string_view>
#include <unordered_map>

#include "shell/common/text_view/text_view_model.h"

namespace quillet {

// The read-only output box: a painter over the shared text view model. It
// keeps the result's bytes as they are and draws only the lines on screen, so
// a result of hundreds of megabytes shows at once. A caret moves by keys and
// mouse, Shift extends the selection, Ctrl+A selects all and Ctrl+C copies
// the selected bytes; a selection is also the X11 primary selection.
class OutputView : public QAbstractScrollArea {
    Q_OBJECT

public:
    static constexpr size_t kLongestShownLine = TextViewModel::kLongestShownLine;

    explicit OutputView(QWidget* parent = nullptr);

    // Replaces the text with a copy of `text`, up to its terminating NUL.
    void SetText(const char* text);
    // Replaces the text with a copy of `bytes` up to their first zero byte.
    void SetBytes(std::string_view bytes);
    std::string_view Bytes() const { return model_.Bytes(); }
    DisplayEncoding Encoding() const { return model_.Encoding(); }
    const TextViewModel& Model() const { return model_; }
    size_t LineCount() const { return model_.Lines().Count(); }
    size_t FirstVisibleLine() const;
    // The selected bytes as [start, end) offsets.
    size_t SelectionStart() const { return model_.SelectionStart(); }
    size_t SelectionEnd() const { return model_.SelectionEnd(); }
    size_t Caret() const { return model_.Caret(); }
    std::string_view SelectedBytes() const { return model_.SelectedBytes(); }
    void Select(size_t anchor, size_t caret);
    void SelectAll();
    void CopySelection() const;
    // The byte offset nearest to a point of the viewport.
    size_t OffsetAt(QPoint point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void Store(std::string_view bytes);
    qreal Advance(const DisplayUnit& unit, qreal x) const;
    // Distance from the line's start to `offset`, in pixels.
    qreal XOf(size_t offset) const;
    // The offset of `line` nearest to `x` pixels from its start.
    size_t OffsetInLine(size_t line, qreal x) const;
    void MoveCaret(size_t to, bool extend);
    void MoveCaretByLines(int64_t lines, bool extend);
    void EnsureCaretVisible();
    void SharePrimarySelection() const;
    void MeasureFont();
    void UpdateScrollBars();
    int VisibleLines() const;
    int LineHeight() const;

    TextViewModel model_;
    std::array<qreal, 128> asciiAdvance_{};
    mutable std::unordered_map<char32_t, qreal> advances_;
    qreal tabWidth_ = 0;
    qreal averageAdvance_ = 1;
    // Where Up and Down aim, kept across lines shorter than it.
    qreal goalX_ = -1;
    QElapsedTimer sinceDoubleClick_;
    QPoint doubleClickAt_;
};

}  // namespace quillet
