#include "shell/qt/output_view.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "shell/qt/byte_mime_data.h"

namespace quillet {
namespace {

// The gap between the frame and the text, as an edit box leaves it.
constexpr int kMargin = 4;
// Tab stops every eight average characters.
constexpr int kTabColumns = 8;
// Texts from this size on are copied and indexed away from the window's
// thread, which meanwhile keeps painting and answering.
constexpr size_t kPrepareAwayFrom = size_t{8} << 20;

QString Shown(const DisplayUnit& unit) {
    return QString(reinterpret_cast<const QChar*>(unit.codeUnits), unit.codeUnitCount);
}

}  // namespace

OutputView::OutputView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Base);
    MeasureFont();
    UpdateScrollBars();
}

void OutputView::SetText(const char* text) {
    Store(text ? std::string_view(text) : std::string_view());
}

void OutputView::SetBytes(std::string_view bytes) {
    Store(bytes.substr(0, std::min(bytes.size(), bytes.find('\0'))));
}

void OutputView::Store(std::string_view bytes) {
    // The old text goes before the new one is copied: two large results are
    // never held at once.
    model_.Clear();
    goalX_ = -1;
    TextViewModel::Prepared prepared;
    if (bytes.size() < kPrepareAwayFrom) {
        prepared = TextViewModel::Prepare(bytes);
    } else {
        UpdateScrollBars();
        viewport()->update();
        // The caller's bytes stay valid until this returns. User input waits
        // for the text, as it would for a box that is being filled.
        QEventLoop wait;
        std::thread worker([&] {
            prepared = TextViewModel::Prepare(bytes);
            QMetaObject::invokeMethod(&wait, &QEventLoop::quit, Qt::QueuedConnection);
        });
        wait.exec(QEventLoop::ExcludeUserInputEvents);
        worker.join();
    }
    model_.Adopt(std::move(prepared));  // with no memory for it, the box stays empty
    UpdateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

size_t OutputView::FirstVisibleLine() const {
    return static_cast<size_t>(verticalScrollBar()->value());
}

void OutputView::Select(size_t anchor, size_t caret) {
    model_.Select(anchor, caret);
    goalX_ = -1;
    viewport()->update();
    SharePrimarySelection();
}

void OutputView::SelectAll() {
    Select(0, Bytes().size());
}

void OutputView::CopySelection() const {
    if (!model_.HasSelection()) return;
    QApplication::clipboard()->setMimeData(
        new ByteMimeData(model_.SharedBytes(), SelectionStart(), SelectionEnd(), Encoding()),
        QClipboard::Clipboard);
}

void OutputView::SharePrimarySelection() const {
    QClipboard* clipboard = QApplication::clipboard();
    if (!model_.HasSelection() || !clipboard->supportsSelection()) return;
    clipboard->setMimeData(
        new ByteMimeData(model_.SharedBytes(), SelectionStart(), SelectionEnd(), Encoding()),
        QClipboard::Selection);
}

void OutputView::MeasureFont() {
    QFontMetricsF metrics(font());
    for (int c = 0; c < 128; ++c) {
        DisplayUnit unit = DecodeDisplayUnit(std::string_view(reinterpret_cast<char*>(&c), 1),
                                             DisplayEncoding::kUtf8);
        asciiAdvance_[c] = metrics.horizontalAdvance(Shown(unit));
    }
    advances_.clear();
    averageAdvance_ = std::max<qreal>(1, metrics.horizontalAdvance(QLatin1Char('x')));
    tabWidth_ = averageAdvance_ * kTabColumns;
}

qreal OutputView::Advance(const DisplayUnit& unit, qreal x) const {
    if (unit.kind == DisplayUnit::Kind::kTab)
        return (std::floor(x / tabWidth_) + 1) * tabWidth_ - x;
    if (unit.codeUnitCount == 1 && unit.codeUnits[0] < 0x80)
        return asciiAdvance_[unit.codeUnits[0]];
    char32_t key = unit.codeUnitCount == 2 ? 0x10000 + ((unit.codeUnits[0] - 0xD800) << 10) +
                                                 (unit.codeUnits[1] - 0xDC00)
                                           : unit.codeUnits[0];
    auto found = advances_.find(key);
    if (found != advances_.end()) return found->second;
    qreal advance = QFontMetricsF(font()).horizontalAdvance(Shown(unit));
    advances_.emplace(key, advance);
    return advance;
}

int OutputView::LineHeight() const {
    return std::max(1, fontMetrics().lineSpacing());
}

int OutputView::VisibleLines() const {
    return std::max(1, (viewport()->height() - kMargin) / LineHeight());
}

void OutputView::UpdateScrollBars() {
    int visible = VisibleLines();
    size_t count = LineCount();
    int lastTop = static_cast<int>(std::min<size_t>(
        count > static_cast<size_t>(visible) ? count - static_cast<size_t>(visible) : 0,
        INT32_MAX));
    verticalScrollBar()->setRange(0, lastTop);
    verticalScrollBar()->setPageStep(visible);
    verticalScrollBar()->setSingleStep(1);
    // Widths are known only for drawn lines: the longest line is reckoned at
    // the average advance, which is exact for Base64 and quoted-printable.
    size_t longest = std::min(model_.Lines().LongestLine(), kLongestShownLine);
    double width = static_cast<double>(longest) * averageAdvance_ + 2 * kMargin;
    int overflow = static_cast<int>(
        std::min<double>(INT32_MAX, std::max<double>(0, width - viewport()->width())));
    horizontalScrollBar()->setRange(0, overflow);
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(static_cast<int>(std::ceil(averageAdvance_)));
}

void OutputView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QPalette& colours = palette();
    QFontMetricsF metrics(font());
    int lineHeight = LineHeight();
    qreal left = kMargin - horizontalScrollBar()->value();
    qreal right = viewport()->width();
    size_t selStart = SelectionStart();
    size_t selEnd = SelectionEnd();
    bool active = hasFocus();
    QColor text = colours.color(QPalette::Text);
    QColor highlight =
        colours.color(active ? QPalette::Active : QPalette::Inactive, QPalette::Highlight);
    QColor highlightedText =
        colours.color(active ? QPalette::Active : QPalette::Inactive, QPalette::HighlightedText);
    const LineIndex& lines = model_.Lines();
    size_t caretLine = lines.LineOf(Caret());

    size_t first = FirstVisibleLine();
    size_t last = std::min(lines.Count(), first + static_cast<size_t>(VisibleLines()) + 1);
    for (size_t line = first; line < last; ++line) {
        int top = kMargin / 2 + static_cast<int>(line - first) * lineHeight;
        qreal baseline = top + metrics.ascent();
        size_t at = lines.Start(line);
        size_t end = model_.ShownEnd(line);
        qreal x = left;
        // Characters are laid out one by one, so that what is drawn, what the
        // mouse hits and what is selected agree to the byte.
        QString run;
        qreal runX = x;
        bool runSelected = false;
        auto flush = [&] {
            if (run.isEmpty()) return;
            painter.setPen(runSelected ? highlightedText : text);
            painter.drawText(QPointF(runX, baseline), run);
            run.clear();
        };
        qreal caretX = -1;
        while (at < end && x < right) {
            if (at == Caret()) caretX = x;
            DisplayUnit unit = model_.UnitAt(at, end);
            qreal advance = Advance(unit, x - left);
            bool selected = at >= selStart && at < selEnd;
            if (x + advance > 0) {
                if (selected) painter.fillRect(QRectF(x, top, advance, lineHeight), highlight);
                if (run.isEmpty() || selected != runSelected ||
                    unit.kind == DisplayUnit::Kind::kTab) {
                    flush();
                    runX = x + (unit.kind == DisplayUnit::Kind::kTab ? advance : 0);
                    runSelected = selected;
                }
                if (unit.kind != DisplayUnit::Kind::kTab) run += Shown(unit);
            }
            x += advance;
            at += unit.byteLength;
        }
        flush();
        if (at == Caret()) caretX = x;
        // A selected line break shows as a space-wide mark after the line.
        size_t breakAt = lines.End(line);
        if (breakAt < lines.Next(line) && breakAt >= selStart && breakAt < selEnd && x < right)
            painter.fillRect(QRectF(x, top, averageAdvance_, lineHeight), highlight);
        if (active && line == caretLine && caretX >= 0)
            painter.fillRect(QRectF(std::floor(caretX), top, 1, lineHeight), text);
    }
    if (active) {
        // An outline in the highlight colour: a style's filled focus frame
        // would tint the text.
        painter.setPen(QPen(highlight, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(viewport()->rect().adjusted(0, 0, -1, -1));
    }
}

qreal OutputView::XOf(size_t offset) const {
    size_t line = model_.Lines().LineOf(offset);
    size_t end = std::min(offset, model_.ShownEnd(line));
    qreal x = 0;
    for (size_t at = model_.Lines().Start(line); at < end;) {
        DisplayUnit unit = model_.UnitAt(at, model_.ShownEnd(line));
        x += Advance(unit, x);
        at += unit.byteLength;
    }
    return x;
}

size_t OutputView::OffsetInLine(size_t line, qreal target) const {
    size_t at = model_.Lines().Start(line);
    size_t end = model_.ShownEnd(line);
    qreal x = 0;
    while (at < end) {
        DisplayUnit unit = model_.UnitAt(at, end);
        qreal advance = Advance(unit, x);
        if (target < x + advance / 2) break;
        x += advance;
        at += unit.byteLength;
    }
    return at;
}

size_t OutputView::OffsetAt(QPoint point) const {
    int row = (point.y() - kMargin / 2) / LineHeight();
    if (point.y() < kMargin / 2) row = -1;
    int64_t wanted = static_cast<int64_t>(FirstVisibleLine()) + row;
    if (wanted < 0) return 0;
    if (static_cast<size_t>(wanted) >= LineCount()) return Bytes().size();
    return OffsetInLine(static_cast<size_t>(wanted),
                        point.x() - kMargin + horizontalScrollBar()->value());
}

void OutputView::MoveCaret(size_t to, bool extend) {
    model_.MoveCaret(to, extend);
    EnsureCaretVisible();
    viewport()->update();
    if (extend) SharePrimarySelection();
}

void OutputView::MoveCaretByLines(int64_t count, bool extend) {
    const LineIndex& lines = model_.Lines();
    size_t line = lines.LineOf(Caret());
    if (goalX_ < 0) goalX_ = XOf(Caret());
    int64_t wanted = std::clamp<int64_t>(static_cast<int64_t>(line) + count, 0,
                                         static_cast<int64_t>(lines.Count()) - 1);
    qreal goal = goalX_;
    MoveCaret(OffsetInLine(static_cast<size_t>(wanted), goal), extend);
    goalX_ = goal;
}

void OutputView::EnsureCaretVisible() {
    size_t line = model_.Lines().LineOf(Caret());
    QScrollBar* down = verticalScrollBar();
    size_t first = FirstVisibleLine();
    size_t visible = static_cast<size_t>(VisibleLines());
    if (line < first)
        down->setValue(static_cast<int>(std::min<size_t>(line, INT32_MAX)));
    else if (line >= first + visible)
        down->setValue(static_cast<int>(std::min<size_t>(line - visible + 1, INT32_MAX)));
    QScrollBar* across = horizontalScrollBar();
    int x = static_cast<int>(std::min<qreal>(XOf(Caret()), INT32_MAX / 2));
    int width = viewport()->width() - 2 * kMargin;
    if (x < across->value())
        across->setValue(std::max(0, x - width / 4));
    else if (x > across->value() + width)
        across->setValue(x - width + width / 4);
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
    const LineIndex& lines = model_.Lines();
    bool shift = event->modifiers() & Qt::ShiftModifier;
    bool control = event->modifiers() & Qt::ControlModifier;
    size_t caret = Caret();
    size_t line = lines.LineOf(caret);
    int page = VisibleLines();
    switch (event->key()) {
        case Qt::Key_Up:
            MoveCaretByLines(-1, shift);
            return;
        case Qt::Key_Down:
            MoveCaretByLines(1, shift);
            return;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            // The page turns, and the caret keeps its place on the screen.
            int step = event->key() == Qt::Key_PageUp ? -page : page;
            verticalScrollBar()->setValue(verticalScrollBar()->value() + step);
            MoveCaretByLines(step, shift);
            return;
        }
        case Qt::Key_Left:
            if (!shift && model_.HasSelection())
                MoveCaret(SelectionStart(), false);
            else
                MoveCaret(model_.PreviousBoundary(caret), shift);
            break;
        case Qt::Key_Right:
            if (!shift && model_.HasSelection())
                MoveCaret(SelectionEnd(), false);
            else
                MoveCaret(model_.NextBoundary(caret), shift);
            break;
        case Qt::Key_Home:
            MoveCaret(control ? 0 : lines.Start(line), shift);
            break;
        case Qt::Key_End:
            MoveCaret(control ? Bytes().size() : model_.ShownEnd(line), shift);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return;  // a read-only box has no use for Enter, and keeps it from the dialog
        default:
            event->ignore();
            return;
    }
    goalX_ = -1;
}

void OutputView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    QPoint point = event->position().toPoint();
    size_t offset = OffsetAt(point);
    goalX_ = -1;
    // A third click soon after a double click, near it, takes the whole line.
    if (sinceDoubleClick_.isValid() &&
        sinceDoubleClick_.elapsed() < QApplication::doubleClickInterval() &&
        (point - doubleClickAt_).manhattanLength() < QApplication::startDragDistance()) {
        sinceDoubleClick_.invalidate();
        model_.SelectLine(offset);
        viewport()->update();
        SharePrimarySelection();
        return;
    }
    model_.MoveCaret(offset, event->modifiers() & Qt::ShiftModifier);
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
    model_.MoveCaret(OffsetAt(point), true);
    viewport()->update();
}

void OutputView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) SharePrimarySelection();
}

void OutputView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // A double click selects the line's characters: in Base64 and
    // quoted-printable a line is the unit one copies. A triple click adds its break.
    QPoint point = event->position().toPoint();
    size_t line = model_.Lines().LineOf(OffsetAt(point));
    Select(model_.Lines().Start(line), model_.Lines().End(line));
    sinceDoubleClick_.start();
    doubleClickAt_ = point;
}

void OutputView::contextMenuEvent(QContextMenuEvent* event) {
    // In the window's language, whatever the system's.
    QMenu menu(this);
    QAction* copy = menu.addAction(QStringLiteral("复制(&C)"), this, [this] { CopySelection(); });
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(model_.HasSelection());
    QAction* all = menu.addAction(QStringLiteral("全选(&A)"), this, [this] { SelectAll(); });
    all->setShortcut(QKeySequence::SelectAll);
    all->setEnabled(!Bytes().empty());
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
