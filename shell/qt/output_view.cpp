#include "shell/qt/output_view.h"

#include <sys/mman.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace quillet {
namespace {

// The gap between the frame and the text, as an edit box leaves it.
constexpr int kMargin = 4;
// Tab stops every eight average characters.
constexpr int kTabColumns = 8;
constexpr size_t kLargePage = size_t{2} << 20;

}  // namespace

OutputView::OutputView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Base);
    MeasureFont();
    SetText("");
}

void OutputView::FreeBlock::operator()(char* block) const {
    std::free(block);
}

void OutputView::SetText(const char* text) {
    Store(text ? text : "", text ? std::strlen(text) : 0);
}

void OutputView::SetBytes(std::string_view bytes) {
    auto* zero = static_cast<const char*>(std::memchr(bytes.data(), '\0', bytes.size()));
    Store(bytes.data(), zero ? static_cast<size_t>(zero - bytes.data()) : bytes.size());
}

void OutputView::Store(const char* data, size_t size) {
    block_.reset();
    bytes_ = {};
    // A large result is copied into memory the kernel may map in large pages:
    // a few hundred faults instead of tens of thousands.
    size_t capacity = size + 1;
    char* block = nullptr;
    if (capacity >= kLargePage) {
        capacity = (capacity + kLargePage - 1) / kLargePage * kLargePage;
        block = static_cast<char*>(std::aligned_alloc(kLargePage, capacity));
#ifdef MADV_HUGEPAGE
        if (block) madvise(block, capacity, MADV_HUGEPAGE);
#endif
    } else {
        block = static_cast<char*>(std::malloc(capacity));
    }
    if (!block) {  // no room for the result: show nothing rather than part of it
        size = 0;
        block = static_cast<char*>(std::malloc(1));
        if (!block) return;
    }
    if (size > 0) std::memcpy(block, data, size);
    block[size] = '\0';
    block_.reset(block);
    bytes_ = std::string_view(block, size);
    lines_.Build(bytes_);
    encoding_ = ChooseDisplayEncoding(bytes_);
    anchor_ = cursor_ = 0;
    UpdateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

size_t OutputView::FirstVisibleLine() const {
    return static_cast<size_t>(verticalScrollBar()->value());
}

size_t OutputView::SelectionStart() const {
    return std::min(anchor_, cursor_);
}

size_t OutputView::SelectionEnd() const {
    return std::max(anchor_, cursor_);
}

std::string_view OutputView::SelectedBytes() const {
    return bytes_.substr(SelectionStart(), SelectionEnd() - SelectionStart());
}

void OutputView::Select(size_t anchor, size_t end) {
    anchor_ = std::min(anchor, bytes_.size());
    cursor_ = std::min(end, bytes_.size());
    viewport()->update();
}

void OutputView::SelectAll() {
    Select(0, bytes_.size());
}

void OutputView::CopySelection() const {
    if (SelectionStart() == SelectionEnd()) return;
    QApplication::clipboard()->setText(DecodeForDisplay(SelectedBytes(), encoding_));
}

void OutputView::MeasureFont() {
    QFontMetricsF metrics(font());
    for (int c = 0; c < 128; ++c) {
        asciiText_[c] = QString(QChar(c));
        asciiAdvance_[c] = c < 0x20 || c == 0x7F ? 0 : metrics.horizontalAdvance(QChar(c));
    }
    averageAdvance_ = std::max<qreal>(1, metrics.horizontalAdvance(QLatin1Char('x')));
    tabWidth_ = averageAdvance_ * kTabColumns;
}

int OutputView::LineHeight() const {
    return std::max(1, fontMetrics().lineSpacing());
}

int OutputView::VisibleLines() const {
    return std::max(1, (viewport()->height() - kMargin) / LineHeight());
}

void OutputView::UpdateScrollBars() {
    int visible = VisibleLines();
    size_t count = lines_.Count();
    int lastTop = static_cast<int>(std::min<size_t>(
        count > static_cast<size_t>(visible) ? count - static_cast<size_t>(visible) : 0,
        INT32_MAX));
    verticalScrollBar()->setRange(0, lastTop);
    verticalScrollBar()->setPageStep(visible);
    verticalScrollBar()->setSingleStep(1);
    // Widths are known only for drawn lines: the longest line is reckoned at
    // the average advance, which is exact for Base64 and quoted-printable.
    size_t longest = std::min(lines_.LongestLine(), kLongestShownLine);
    double width = static_cast<double>(longest) * averageAdvance_ + 2 * kMargin;
    int overflow = static_cast<int>(
        std::min<double>(INT32_MAX, std::max<double>(0, width - viewport()->width())));
    horizontalScrollBar()->setRange(0, overflow);
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(static_cast<int>(std::ceil(averageAdvance_)));
}

OutputView::Glyph OutputView::GlyphAt(size_t offset, size_t lineEnd, qreal x) const {
    auto byte = static_cast<unsigned char>(bytes_[offset]);
    if (byte == '\t') {
        qreal next = (std::floor(x / tabWidth_) + 1) * tabWidth_;
        return {1, next - x, {}};
    }
    if (byte < 0x80) return {1, asciiAdvance_[byte], {}};
    DisplayUnit unit = DecodeDisplayUnit(bytes_.substr(offset, lineEnd - offset), encoding_);
    size_t length = unit.byteLength;
    QString text(reinterpret_cast<const QChar*>(unit.codeUnits), unit.codeUnitCount);
    return {length, QFontMetricsF(font()).horizontalAdvance(text), text};
}

void OutputView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QPalette& colours = palette();
    painter.setPen(colours.color(QPalette::Text));
    QFontMetricsF metrics(font());
    int lineHeight = LineHeight();
    qreal left = kMargin - horizontalScrollBar()->value();
    qreal right = viewport()->width();
    size_t selStart = SelectionStart();
    size_t selEnd = SelectionEnd();
    bool active = hasFocus();
    QColor highlight =
        colours.color(active ? QPalette::Active : QPalette::Inactive, QPalette::Highlight);
    QColor highlightedText =
        colours.color(active ? QPalette::Active : QPalette::Inactive, QPalette::HighlightedText);

    size_t first = FirstVisibleLine();
    size_t last = std::min(lines_.Count(), first + static_cast<size_t>(VisibleLines()) + 1);
    for (size_t line = first; line < last; ++line) {
        int top = kMargin / 2 + static_cast<int>(line - first) * lineHeight;
        qreal baseline = top + metrics.ascent();
        size_t at = lines_.Start(line);
        size_t end = std::min(lines_.End(line), at + kLongestShownLine);
        qreal x = left;
        // Characters are laid out one by one, so that what is drawn, what the
        // mouse hits and what is selected agree to the byte.
        QString run;
        qreal runX = x;
        bool runSelected = false;
        auto flush = [&] {
            if (run.isEmpty()) return;
            painter.setPen(runSelected ? highlightedText : colours.color(QPalette::Text));
            painter.drawText(QPointF(runX, baseline), run);
            run.clear();
        };
        while (at < end && x < right) {
            Glyph glyph = GlyphAt(at, end, x - left);
            bool selected = at >= selStart && at < selEnd;
            if (x + glyph.advance > 0) {
                if (selected)
                    painter.fillRect(QRectF(x, top, glyph.advance, lineHeight), highlight);
                if (run.isEmpty() || selected != runSelected) {
                    flush();
                    runX = x;
                    runSelected = selected;
                }
                auto byte = static_cast<unsigned char>(bytes_[at]);
                if (!glyph.text.isEmpty())
                    run += glyph.text;
                else if (byte >= 0x20 && byte != 0x7F)
                    run += asciiText_[byte];
                else {  // keep the run's positions: control characters draw nothing
                    flush();
                    runX = x + glyph.advance;
                }
            }
            x += glyph.advance;
            at += glyph.length;
        }
        flush();
        // A selected line break shows as a space-wide mark after the line.
        size_t breakAt = lines_.End(line);
        if (breakAt < lines_.Next(line) && breakAt >= selStart && breakAt < selEnd && x < right)
            painter.fillRect(QRectF(x, top, averageAdvance_, lineHeight), highlight);
    }
    if (hasFocus()) {
        // An outline in the highlight colour: a style's filled focus frame
        // would tint the text.
        painter.setPen(QPen(highlight, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(viewport()->rect().adjusted(0, 0, -1, -1));
    }
}

size_t OutputView::OffsetAt(QPoint point) const {
    if (lines_.Count() == 0) return 0;
    int row = (point.y() - kMargin / 2) / LineHeight();
    if (point.y() < kMargin / 2) row = -1;
    int64_t wanted = static_cast<int64_t>(FirstVisibleLine()) + row;
    if (wanted < 0) return 0;
    if (static_cast<size_t>(wanted) >= lines_.Count()) return bytes_.size();
    size_t line = static_cast<size_t>(wanted);
    qreal target = point.x() - kMargin + horizontalScrollBar()->value();
    size_t at = lines_.Start(line);
    size_t end = std::min(lines_.End(line), at + kLongestShownLine);
    qreal x = 0;
    while (at < end) {
        Glyph glyph = GlyphAt(at, end, x);
        if (target < x + glyph.advance / 2) break;
        x += glyph.advance;
        at += glyph.length;
    }
    return at;
}

void OutputView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void OutputView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        MeasureFont();
        UpdateScrollBars();
    }
}

void OutputView::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::SelectAll) {
        SelectAll();
        return;
    }
    if (event == QKeySequence::Copy) {
        CopySelection();
        return;
    }
    QScrollBar* down = verticalScrollBar();
    QScrollBar* across = horizontalScrollBar();
    bool control = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
        case Qt::Key_Up:
            down->triggerAction(QAbstractSlider::SliderSingleStepSub);
            return;
        case Qt::Key_Down:
            down->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            return;
        case Qt::Key_PageUp:
            down->triggerAction(QAbstractSlider::SliderPageStepSub);
            return;
        case Qt::Key_PageDown:
            down->triggerAction(QAbstractSlider::SliderPageStepAdd);
            return;
        case Qt::Key_Left:
            across->triggerAction(QAbstractSlider::SliderSingleStepSub);
            return;
        case Qt::Key_Right:
            across->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            return;
        case Qt::Key_Home:
            (control ? down : across)->triggerAction(QAbstractSlider::SliderToMinimum);
            if (control) across->triggerAction(QAbstractSlider::SliderToMinimum);
            return;
        case Qt::Key_End:
            (control ? down : across)->triggerAction(QAbstractSlider::SliderToMaximum);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return;  // a read-only box has no use for Enter, and keeps it from the dialog
        default:
            event->ignore();
    }
}

void OutputView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    size_t offset = OffsetAt(event->position().toPoint());
    if (!(event->modifiers() & Qt::ShiftModifier)) anchor_ = offset;
    cursor_ = offset;
    viewport()->update();
}

void OutputView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    QPoint point = event->position().toPoint();
    // Dragging past an edge scrolls on, a step per move.
    auto follow = [](QScrollBar* bar, int at, int size) {
        if (at < 0) bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        if (at > size) bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    };
    follow(verticalScrollBar(), point.y(), viewport()->height());
    follow(horizontalScrollBar(), point.x(), viewport()->width());
    cursor_ = OffsetAt(point);
    viewport()->update();
}

void OutputView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // A double click selects the line: in Base64 and quoted-printable a line is
    // the unit one copies.
    size_t line = lines_.LineOf(OffsetAt(event->position().toPoint()));
    Select(lines_.Start(line), lines_.End(line));
}

void OutputView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copy =
        menu.addAction(QAbstractScrollArea::tr("&Copy"), this, [this] { CopySelection(); });
    copy->setEnabled(SelectionStart() != SelectionEnd());
    menu.addAction(QAbstractScrollArea::tr("Select All"), this, [this] { SelectAll(); });
    menu.exec(event->globalPos());
}

void OutputView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void OutputView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void OutputView::scrollContentsBy(int, int) {
    viewport()->update();
}

}  // namespace quillet
