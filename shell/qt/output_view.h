#pragma once

#include <QAbstractScrollArea>
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "shell/common/text_view/line_index.h"
#include "shell/qt/display_encoding.h"

namespace quillet {

// The read-only output box. It keeps the result's bytes as they are and
// draws only the lines on screen, so a result of hundreds of megabytes shows
// at once. The text scrolls by wheel, scroll bars and keys; the mouse selects,
// Ctrl+A selects all and Ctrl+C copies the selected bytes, line breaks
// included, as the text the box shows.
class OutputView : public QAbstractScrollArea {
    Q_OBJECT

public:
    // Lines longer than this are shown up to here; copying still takes every byte.
    static constexpr size_t kLongestShownLine = size_t{4} << 20;

    explicit OutputView(QWidget* parent = nullptr);

    // Replaces the text with a copy of `text`, up to its terminating NUL.
    void SetText(const char* text);
    // Replaces the text with a copy of `bytes` up to their first zero byte.
    void SetBytes(std::string_view bytes);
    std::string_view Bytes() const { return bytes_; }
    DisplayEncoding Encoding() const { return encoding_; }
    size_t LineCount() const { return lines_.Count(); }
    size_t FirstVisibleLine() const;
    // The selected bytes as [start, end) offsets.
    size_t SelectionStart() const;
    size_t SelectionEnd() const;
    std::string_view SelectedBytes() const;
    void Select(size_t anchor, size_t end);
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
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Glyph {
        size_t length;  // bytes of the character
        qreal advance;
        QString text;  // empty for an ASCII byte drawn from the table
    };
    Glyph GlyphAt(size_t offset, size_t lineEnd, qreal x) const;
    void MeasureFont();
    void UpdateScrollBars();
    int VisibleLines() const;
    int LineHeight() const;

    void Store(const char* data, size_t size);

    struct FreeBlock {
        void operator()(char* block) const;
    };
    std::unique_ptr<char[], FreeBlock> block_;
    std::string_view bytes_;
    LineIndex lines_;
    DisplayEncoding encoding_ = DisplayEncoding::kUtf8;
    size_t anchor_ = 0;
    size_t cursor_ = 0;
    std::array<qreal, 128> asciiAdvance_{};
    std::array<QString, 128> asciiText_;
    qreal tabWidth_ = 0;
    qreal averageAdvance_ = 1;
};

}  // namespace quillet
