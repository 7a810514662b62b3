#include "shell/qt/input_view.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStringEncoder>
#include <QUrl>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>

#include "shell/common/typed_text.h"
#include "shell/qt/byte_mime_data.h"

namespace quillet {
namespace {

// The gap between the frame and the text, as an edit box leaves it.
constexpr int kMargin = 4;
constexpr int kTabColumns = 8;
// Lines longer than this are shown up to here; the bytes beyond stay in the text.
constexpr size_t kLongestShownLine = size_t{4} << 20;
// A character boundary is found by reading from the line's start, but never
// from further back than this in a line longer than any mail's.
constexpr size_t kLongestBoundaryScan = size_t{64} << 10;
// The input method is told about the text around the caret, this much of it.
constexpr size_t kSurroundingBytes = 1024;

bool CarriesLocalFile(const QMimeData* mime) {
    if (!mime || !mime->hasUrls()) return false;
    const QList<QUrl> urls = mime->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

bool IsWordByte(unsigned char byte) {
    return byte >= 0x80 || std::isalnum(byte) || byte == '_';
}

}  // namespace

InputView::InputView(bool wantsReturn, QWidget* parent)
    : QAbstractScrollArea(parent), wantsReturn_(wantsReturn) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAcceptDrops(true);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Base);
    MeasureFont();
    UpdateScrollBars();
}

InputView::PreparedText InputView::Prepare(std::string_view bytes) {
    auto* zero = static_cast<const char*>(std::memchr(bytes.data(), '\0', bytes.size()));
    if (zero) bytes = bytes.substr(0, static_cast<size_t>(zero - bytes.data()));
    PreparedText text;
    // With no room for the text the box is left empty.
    if (text.document.Reset(bytes)) text.encoding = ChooseDisplayEncoding(bytes);
    return text;
}

void InputView::SetBytes(std::string_view bytes) {
    SetPrepared(Prepare(bytes));
}

void InputView::SetPrepared(PreparedText&& text) {
    std::swap(document_, text.document);
    encoding_ = text.encoding;
    advances_.clear();
    anchor_ = caret_ = 0;
    wantedX_ = -1;
    preedit_.clear();
    UpdateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

std::string InputView::SelectedBytes() const {
    return document_.Bytes(SelectionStart(), SelectionEnd() - SelectionStart());
}

void InputView::Select(size_t anchor, size_t caret) {
    anchor_ = std::min(anchor, document_.Size());
    caret_ = std::min(caret, document_.Size());
    wantedX_ = -1;
    document_.CloseTypingStep();
    EnsureCaretVisible();
    viewport()->update();
}

void InputView::SelectAll() {
    Select(0, document_.Size());
}

void InputView::HoldEdits(bool held) {
    editsHeld_ = held;
}

// ---- Layout: one glyph per character, from the line's start ----

InputView::Glyph InputView::GlyphAt(const std::string& bytes, size_t index, size_t base,
                                    qreal x) const {
    auto byte = static_cast<unsigned char>(bytes[index]);
    size_t offset = base + index;
    if (byte >= 0x20 && byte < 0x7F)
        return {offset, 1, x, asciiAdvance_[byte], QString(QChar(byte))};
    DisplayUnit unit = DecodeDisplayUnit(std::string_view(bytes).substr(index), encoding_);
    if (unit.kind == DisplayUnit::Kind::kTab) {
        qreal next = (std::floor(x / tabWidth_) + 1) * tabWidth_;
        return {offset, unit.byteLength, x, next - x, {}};
    }
    QString text(reinterpret_cast<const QChar*>(unit.codeUnits), unit.codeUnitCount);
    auto cached = advances_.constFind(text);
    qreal advance =
        cached != advances_.constEnd() ? *cached : QFontMetricsF(font()).horizontalAdvance(text);
    if (cached == advances_.constEnd()) advances_.insert(text, advance);
    return {offset, unit.byteLength, x, advance, text};
}

template <typename Visit>
void InputView::WalkLine(size_t line, Visit visit) const {
    size_t start = document_.LineStart(line);
    size_t end = document_.LineEnd(line);
    size_t shown = std::min(end, start + kLongestShownLine);
    std::string bytes = document_.Bytes(start, shown - start);
    bool preeditHere = !preedit_.isEmpty() && caret_ >= start && caret_ <= shown;
    qreal x = 0;
    size_t index = 0;
    while (true) {
        if (preeditHere && start + index >= caret_) {
            preeditHere = false;
            qreal width = QFontMetricsF(font()).horizontalAdvance(preedit_);
            if (!visit(Glyph{caret_, 0, x, width, preedit_, true})) return;
            x += width;
        }
        if (index >= bytes.size()) return;
        Glyph glyph = GlyphAt(bytes, index, start, x);
        if (!visit(glyph)) return;
        x += glyph.advance;
        index += glyph.length;
    }
}

qreal InputView::XOf(size_t offset) const {
    size_t line = document_.LineOf(offset);
    qreal x = 0;
    WalkLine(line, [&](const Glyph& glyph) {
        if (!glyph.preedit && glyph.offset >= offset) return false;
        x = glyph.x + glyph.advance;
        return true;
    });
    return x;
}

size_t InputView::OffsetInLine(size_t line, qreal x) const {
    size_t start = document_.LineStart(line);
    size_t found = std::min(document_.LineEnd(line), start + kLongestShownLine);
    WalkLine(line, [&](const Glyph& glyph) {
        if (x < glyph.x + glyph.advance / 2) {
            found = glyph.offset;
            return false;
        }
        return true;
    });
    return found;
}

size_t InputView::OffsetAt(QPoint point) const {
    int row = (point.y() - kMargin / 2) / LineHeight();
    if (point.y() < kMargin / 2) row = -1;
    int64_t wanted = static_cast<int64_t>(FirstVisibleLine()) + row;
    if (wanted < 0) return 0;
    if (static_cast<size_t>(wanted) >= document_.LineCount()) return document_.Size();
    qreal x = point.x() - kMargin + horizontalScrollBar()->value();
    return OffsetInLine(static_cast<size_t>(wanted), x);
}

size_t InputView::FirstVisibleLine() const {
    return static_cast<size_t>(verticalScrollBar()->value());
}

// ---- Characters, words and lines ----

size_t InputView::NextBoundary(size_t offset) const {
    size_t size = document_.Size();
    if (offset >= size) return size;
    unsigned char byte = document_.ByteAt(offset);
    if (byte == '\r' && document_.ByteAt(offset + 1) == '\n') return offset + 2;
    if (byte < 0x80) return offset + 1;
    std::string bytes = document_.Bytes(offset, 4);
    return offset + DecodeDisplayUnit(bytes, encoding_).byteLength;
}

size_t InputView::PreviousBoundary(size_t offset) const {
    if (offset == 0) return 0;
    offset = std::min(offset, document_.Size());
    unsigned char before = document_.ByteAt(offset - 1);
    if (before == '\n' && offset >= 2 && document_.ByteAt(offset - 2) == '\r') return offset - 2;
    if (before < 0x80) return offset - 1;
    // Multibyte characters are found from the line's start, as they are drawn.
    size_t line = document_.LineOf(offset - 1);
    size_t from = document_.LineStart(line);
    if (offset - from > kLongestBoundaryScan) from = offset - kLongestBoundaryScan;
    std::string bytes = document_.Bytes(from, offset - from);
    size_t at = 0;
    size_t last = 0;
    while (at < bytes.size()) {
        last = at;
        at += DecodeDisplayUnit(std::string_view(bytes).substr(at), encoding_).byteLength;
    }
    return from + last;
}

size_t InputView::NextWord(size_t offset) const {
    size_t size = document_.Size();
    if (offset < size && IsWordByte(document_.ByteAt(offset)))
        while (offset < size && IsWordByte(document_.ByteAt(offset))) ++offset;
    else
        offset = NextBoundary(offset);
    while (offset < size && document_.ByteAt(offset) == ' ') ++offset;
    return offset;
}

size_t InputView::PreviousWord(size_t offset) const {
    while (offset > 0 && document_.ByteAt(offset - 1) == ' ') --offset;
    if (offset > 0 && IsWordByte(document_.ByteAt(offset - 1))) {
        while (offset > 0 && IsWordByte(document_.ByteAt(offset - 1))) --offset;
        return offset;
    }
    return PreviousBoundary(offset);
}

void InputView::MoveCaret(size_t to, bool extend, bool keepColumn) {
    if (!keepColumn) wantedX_ = -1;
    caret_ = std::min(to, document_.Size());
    if (!extend) anchor_ = caret_;
    document_.CloseTypingStep();
    EnsureCaretVisible();
    viewport()->update();
}

void InputView::MoveByLines(int64_t lines, bool extend) {
    if (wantedX_ < 0) wantedX_ = XOf(caret_);
    int64_t line = static_cast<int64_t>(document_.LineOf(caret_)) + lines;
    int64_t last = static_cast<int64_t>(document_.LineCount()) - 1;
    size_t to = line < 0      ? 0
                : line > last ? document_.Size()
                              : OffsetInLine(static_cast<size_t>(line), wantedX_);
    MoveCaret(to, extend, true);
}

QRect InputView::CaretRect() const {
    size_t line = document_.LineOf(caret_);
    qreal x = XOf(caret_);
    if (!preedit_.isEmpty())
        x += QFontMetricsF(font()).horizontalAdvance(preedit_.left(preeditCursor_));
    int top = kMargin / 2 + static_cast<int>(static_cast<int64_t>(line) -
                                             static_cast<int64_t>(FirstVisibleLine())) *
                                LineHeight();
    int left = static_cast<int>(std::lround(x)) + kMargin - horizontalScrollBar()->value();
    return QRect(left, top, 1, LineHeight());
}

void InputView::EnsureCaretVisible() {
    size_t line = document_.LineOf(caret_);
    size_t first = FirstVisibleLine();
    size_t visible = static_cast<size_t>(VisibleLines());
    QScrollBar* down = verticalScrollBar();
    if (line < first) down->setValue(static_cast<int>(line));
    if (line >= first + visible) down->setValue(static_cast<int>(line - visible + 1));
    QScrollBar* across = horizontalScrollBar();
    int x = static_cast<int>(std::lround(XOf(caret_)));
    int room = std::max(1, viewport()->width() - 2 * kMargin);
    // Wide characters can take a line past the width reckoned for it.
    if (x > across->maximum() + room) across->setMaximum(x - room + room / 4);
    if (x < across->value()) across->setValue(std::max(0, x - room / 4));
    if (x > across->value() + room) across->setValue(x - room + room / 4);
}

// ---- Edits ----

std::string InputView::UserBytes(const QString& text) const {
    QString plain = text;
    plain.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    plain.replace(QChar::LineSeparator, QLatin1Char('\n'));
    QByteArray encoded;
    if (encoding_ == DisplayEncoding::kGb18030) {
        QStringEncoder encoder("GB18030");
        if (encoder.isValid()) encoded = encoder.encode(plain);
    }
    if (encoded.isEmpty()) encoded = plain.toUtf8();
    return TypedTextBytes(
        std::string_view(encoded.constData(), static_cast<size_t>(encoded.size())));
}

QString InputView::DecodeBytes(std::string_view bytes) const {
    return DecodeForDisplay(bytes, encoding_);
}

void InputView::Edit(size_t offset, size_t removeCount, const std::string& insert, bool typing) {
    if (editsHeld_) return;
    if (!document_.Replace(offset, removeCount, insert, typing)) return;
    anchor_ = caret_ = offset + insert.size();
    wantedX_ = -1;
    UpdateScrollBars();
    EnsureCaretVisible();
    viewport()->update();
    QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
}

void InputView::InsertText(const QString& text) {
    size_t start = SelectionStart();
    Edit(start, SelectionEnd() - start, UserBytes(text), false);
}

void InputView::DeleteSelection() {
    size_t start = SelectionStart();
    if (SelectionEnd() > start) Edit(start, SelectionEnd() - start, {}, false);
}

QMimeData* InputView::SelectionMimeData() const {
    // The selected bytes, decoded only when a program pastes them.
    auto bytes = std::make_shared<const std::string>(SelectedBytes());
    return new ByteMimeData(bytes, 0, bytes->size(), encoding_);
}

void InputView::Copy() const {
    if (SelectionEnd() == SelectionStart()) return;
    QApplication::clipboard()->setMimeData(SelectionMimeData());
}

void InputView::Cut() {
    if (editsHeld_) return;
    Copy();
    DeleteSelection();
}

void InputView::PasteFrom(const QMimeData* mime) {
    if (!mime || !mime->hasText() || editsHeld_) return;
    InsertText(mime->text());
}

void InputView::Paste() {
    PasteFrom(QApplication::clipboard()->mimeData());
}

void InputView::Undo() {
    if (editsHeld_ || !document_.CanUndo()) return;
    ByteDocument::Range back = document_.Undo();
    anchor_ = back.start;
    caret_ = back.end;
    UpdateScrollBars();
    EnsureCaretVisible();
    viewport()->update();
}

void InputView::Redo() {
    if (editsHeld_ || !document_.CanRedo()) return;
    ByteDocument::Range back = document_.Redo();
    anchor_ = caret_ = back.end;
    UpdateScrollBars();
    EnsureCaretVisible();
    viewport()->update();
}

// ---- Keys and the input method ----

void InputView::keyPressEvent(QKeyEvent* event) {
    struct Move {
        QKeySequence::StandardKey key;
        bool extend;
    };
    auto moveTo = [&](QKeySequence::StandardKey key) -> int64_t {
        // Returns the offset for character, word and document moves, -1 otherwise.
        switch (key) {
            case QKeySequence::MoveToNextChar:
            case QKeySequence::SelectNextChar:
                return static_cast<int64_t>(NextBoundary(caret_));
            case QKeySequence::MoveToPreviousChar:
            case QKeySequence::SelectPreviousChar:
                return static_cast<int64_t>(PreviousBoundary(caret_));
            case QKeySequence::MoveToNextWord:
            case QKeySequence::SelectNextWord:
                return static_cast<int64_t>(NextWord(caret_));
            case QKeySequence::MoveToPreviousWord:
            case QKeySequence::SelectPreviousWord:
                return static_cast<int64_t>(PreviousWord(caret_));
            case QKeySequence::MoveToStartOfLine:
            case QKeySequence::SelectStartOfLine:
                return static_cast<int64_t>(document_.LineStart(document_.LineOf(caret_)));
            case QKeySequence::MoveToEndOfLine:
            case QKeySequence::SelectEndOfLine:
                return static_cast<int64_t>(document_.LineEnd(document_.LineOf(caret_)));
            case QKeySequence::MoveToStartOfDocument:
            case QKeySequence::SelectStartOfDocument:
                return 0;
            case QKeySequence::MoveToEndOfDocument:
            case QKeySequence::SelectEndOfDocument:
                return static_cast<int64_t>(document_.Size());
            default:
                return -1;
        }
    };
    static const Move kMoves[] = {
        {QKeySequence::MoveToNextChar, false},        {QKeySequence::MoveToPreviousChar, false},
        {QKeySequence::MoveToNextWord, false},        {QKeySequence::MoveToPreviousWord, false},
        {QKeySequence::MoveToStartOfLine, false},     {QKeySequence::MoveToEndOfLine, false},
        {QKeySequence::MoveToStartOfDocument, false}, {QKeySequence::MoveToEndOfDocument, false},
        {QKeySequence::SelectNextChar, true},         {QKeySequence::SelectPreviousChar, true},
        {QKeySequence::SelectNextWord, true},         {QKeySequence::SelectPreviousWord, true},
        {QKeySequence::SelectStartOfLine, true},      {QKeySequence::SelectEndOfLine, true},
        {QKeySequence::SelectStartOfDocument, true},  {QKeySequence::SelectEndOfDocument, true},
    };
    for (const Move& move : kMoves) {
        if (!event->matches(move.key)) continue;
        bool collapse = !move.extend && anchor_ != caret_ &&
                        (move.key == QKeySequence::MoveToNextChar ||
                         move.key == QKeySequence::MoveToPreviousChar);
        // An arrow on a selection goes to its edge, as edit boxes do.
        if (collapse)
            MoveCaret(move.key == QKeySequence::MoveToNextChar ? SelectionEnd() : SelectionStart(),
                      false);
        else
            MoveCaret(static_cast<size_t>(moveTo(move.key)), move.extend);
        return;
    }
    int64_t page = VisibleLines();
    if (event->matches(QKeySequence::MoveToNextLine)) return MoveByLines(1, false);
    if (event->matches(QKeySequence::MoveToPreviousLine)) return MoveByLines(-1, false);
    if (event->matches(QKeySequence::SelectNextLine)) return MoveByLines(1, true);
    if (event->matches(QKeySequence::SelectPreviousLine)) return MoveByLines(-1, true);
    if (event->matches(QKeySequence::MoveToNextPage)) return MoveByLines(page, false);
    if (event->matches(QKeySequence::MoveToPreviousPage)) return MoveByLines(-page, false);
    if (event->matches(QKeySequence::SelectNextPage)) return MoveByLines(page, true);
    if (event->matches(QKeySequence::SelectPreviousPage)) return MoveByLines(-page, true);
    if (event->matches(QKeySequence::SelectAll)) return SelectAll();
    if (event->matches(QKeySequence::Copy)) return Copy();
    if (event->matches(QKeySequence::Cut)) return Cut();
    if (event->matches(QKeySequence::Paste)) return Paste();
    if (event->matches(QKeySequence::Undo)) return Undo();
    if (event->matches(QKeySequence::Redo)) return Redo();

    bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !wantsReturn_ && !(event->modifiers() & Qt::ControlModifier)) {
        event->ignore();  // the dialog's default button
        return;
    }
    if (editsHeld_) {
        // Keys that would edit do nothing; the dialog gets none of them.
        if (enter || !event->text().isEmpty()) return;
        event->ignore();
        return;
    }
    size_t start = SelectionStart();
    size_t end = SelectionEnd();
    if (event->matches(QKeySequence::Delete) || event->key() == Qt::Key_Backspace ||
        event->matches(QKeySequence::DeleteStartOfWord) ||
        event->matches(QKeySequence::DeleteEndOfWord)) {
        if (start == end) {
            if (event->matches(QKeySequence::Delete)) end = NextBoundary(caret_);
            if (event->matches(QKeySequence::DeleteEndOfWord)) end = NextWord(caret_);
            if (event->matches(QKeySequence::DeleteStartOfWord)) start = PreviousWord(caret_);
            if (event->key() == Qt::Key_Backspace && !(event->modifiers() & Qt::ControlModifier))
                start = PreviousBoundary(caret_);
        }
        if (end > start) Edit(start, end - start, {}, false);
        return;
    }
    if (enter) {
        Edit(start, end - start, "\r\n", true);
        return;
    }
    QString text = event->text();
    bool printable = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.isPrint() || c.isSurrogate() || c == QLatin1Char('\t');
    });
    if (printable && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        Edit(start, end - start, UserBytes(text), true);
        return;
    }
    event->ignore();
}

void InputView::inputMethodEvent(QInputMethodEvent* event) {
    if (editsHeld_) {
        preedit_.clear();
        viewport()->update();
        return;
    }
    if (!event->commitString().isEmpty()) {
        size_t start = SelectionStart();
        Edit(start, SelectionEnd() - start, UserBytes(event->commitString()), true);
    }
    preedit_ = event->preeditString();
    preeditCursor_ = static_cast<int>(preedit_.size());
    for (const QInputMethodEvent::Attribute& attribute : event->attributes())
        if (attribute.type == QInputMethodEvent::Cursor) preeditCursor_ = attribute.start;
    preeditCursor_ = std::clamp(preeditCursor_, 0, static_cast<int>(preedit_.size()));
    EnsureCaretVisible();
    viewport()->update();
    event->accept();
}

QVariant InputView::inputMethodQuery(Qt::InputMethodQuery query) const {
    // The text around the caret, whole characters on the caret's line.
    auto surrounding = [this](size_t* caretIn) {
        size_t line = document_.LineOf(caret_);
        size_t from = document_.LineStart(line);
        size_t to = document_.LineEnd(line);
        if (caret_ - from > kSurroundingBytes) from = caret_;
        if (to - caret_ > kSurroundingBytes) to = caret_;
        *caretIn = static_cast<size_t>(DecodeBytes(document_.Bytes(from, caret_ - from)).size());
        return DecodeBytes(document_.Bytes(from, to - from));
    };
    switch (query) {
        case Qt::ImEnabled:
            return !editsHeld_;
        case Qt::ImCursorRectangle:
            return QRect(CaretRect().translated(viewport()->pos()));
        case Qt::ImFont:
            return font();
        case Qt::ImHints:
            return static_cast<int>(Qt::ImhMultiLine);
        case Qt::ImSurroundingText: {
            size_t at = 0;
            return surrounding(&at);
        }
        case Qt::ImCursorPosition:
        case Qt::ImAnchorPosition: {
            size_t at = 0;
            surrounding(&at);
            return static_cast<int>(at);
        }
        case Qt::ImCurrentSelection:
            if (SelectionEnd() - SelectionStart() > kSurroundingBytes) return QString();
            return DecodeBytes(SelectedBytes());
        default:
            return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// ---- Mouse, menu and drops ----

void InputView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    selecting_ = true;
    MoveCaret(OffsetAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void InputView::mouseMoveEvent(QMouseEvent* event) {
    if (!selecting_ || !(event->buttons() & Qt::LeftButton)) return;
    QPoint point = event->position().toPoint();
    // Dragging past an edge scrolls on, a step per move.
    auto follow = [](QScrollBar* bar, int at, int size) {
        if (at < 0) bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        if (at > size) bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    };
    follow(verticalScrollBar(), point.y(), viewport()->height());
    follow(horizontalScrollBar(), point.x(), viewport()->width());
    MoveCaret(OffsetAt(point), true);
}

void InputView::mouseReleaseEvent(QMouseEvent* event) {
    QClipboard* clipboard = QApplication::clipboard();
    if (event->button() == Qt::LeftButton) {
        selecting_ = false;
        if (clipboard->supportsSelection() && SelectionEnd() > SelectionStart())
            clipboard->setMimeData(SelectionMimeData(), QClipboard::Selection);
        return;
    }
    if (event->button() == Qt::MiddleButton && clipboard->supportsSelection() && !editsHeld_) {
        MoveCaret(OffsetAt(event->position().toPoint()), false);
        PasteFrom(clipboard->mimeData(QClipboard::Selection));
    }
}

void InputView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    size_t at = OffsetAt(event->position().toPoint());
    if (at < document_.Size() && IsWordByte(document_.ByteAt(at))) {
        size_t start = at;
        while (start > 0 && IsWordByte(document_.ByteAt(start - 1))) --start;
        size_t end = at;
        while (end < document_.Size() && IsWordByte(document_.ByteAt(end))) ++end;
        // A word of multibyte characters ends on a whole character.
        Select(PreviousBoundary(NextBoundary(start)), NextBoundary(PreviousBoundary(end)));
    } else {
        Select(at, NextBoundary(at));
    }
}

QMenu* InputView::MakeContextMenu() {
    auto* menu = new QMenu(this);
    bool selected = SelectionEnd() > SelectionStart();
    bool editable = !editsHeld_;
    const QMimeData* clipboard = QApplication::clipboard()->mimeData();
    menu->addAction(QStringLiteral("撤消(&U)"), this, [this] { Undo(); })
        ->setEnabled(editable && document_.CanUndo());
    menu->addAction(QStringLiteral("重做(&R)"), this, [this] { Redo(); })
        ->setEnabled(editable && document_.CanRedo());
    menu->addSeparator();
    menu->addAction(QStringLiteral("剪切(&T)"), this, [this] { Cut(); })
        ->setEnabled(editable && selected);
    menu->addAction(QStringLiteral("复制(&C)"), this, [this] { Copy(); })->setEnabled(selected);
    menu->addAction(QStringLiteral("粘贴(&P)"), this, [this] { Paste(); })
        ->setEnabled(editable && clipboard && clipboard->hasText());
    menu->addAction(QStringLiteral("删除(&D)"), this, [this] { DeleteSelection(); })
        ->setEnabled(editable && selected);
    menu->addSeparator();
    menu->addAction(QStringLiteral("全选(&A)"), this, [this] { SelectAll(); })
        ->setEnabled(document_.Size() > 0);
    return menu;
}

void InputView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = MakeContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// Dropped files go on to the dialog, which loads them; dropped text is typed in.
void InputView::dragEnterEvent(QDragEnterEvent* event) {
    if (CarriesLocalFile(event->mimeData()) || !event->mimeData()->hasText() || editsHeld_) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void InputView::dragMoveEvent(QDragMoveEvent* event) {
    if (CarriesLocalFile(event->mimeData()) || !event->mimeData()->hasText() || editsHeld_) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void InputView::dropEvent(QDropEvent* event) {
    if (CarriesLocalFile(event->mimeData()) || !event->mimeData()->hasText() || editsHeld_) {
        event->ignore();
        return;
    }
    size_t at = OffsetAt(event->position().toPoint());
    std::string bytes = UserBytes(event->mimeData()->text());
    Edit(at, 0, bytes, false);
    Select(at, at + bytes.size());
    event->acceptProposedAction();
}

// ---- Painting and scrolling ----

void InputView::MeasureFont() {
    QFontMetricsF metrics(font());
    for (int c = 0; c < 128; ++c) asciiAdvance_[c] = metrics.horizontalAdvance(QChar(c));
    averageAdvance_ = std::max<qreal>(1, metrics.horizontalAdvance(QLatin1Char('x')));
    tabWidth_ = averageAdvance_ * kTabColumns;
    advances_.clear();
}

int InputView::LineHeight() const {
    return std::max(1, fontMetrics().lineSpacing());
}

int InputView::VisibleLines() const {
    return std::max(1, (viewport()->height() - kMargin) / LineHeight());
}

void InputView::UpdateScrollBars() {
    int visible = VisibleLines();
    size_t count = document_.LineCount();
    int lastTop = static_cast<int>(std::min<size_t>(
        count > static_cast<size_t>(visible) ? count - static_cast<size_t>(visible) : 0,
        INT32_MAX));
    verticalScrollBar()->setRange(0, lastTop);
    verticalScrollBar()->setPageStep(visible);
    verticalScrollBar()->setSingleStep(1);
    // Widths are known only for laid out lines: the longest line is reckoned
    // at the average advance, and the caret widens the range where it needs to.
    size_t longest = std::min(document_.LongestLine(), kLongestShownLine);
    double width = static_cast<double>(longest) * averageAdvance_ + 2 * kMargin;
    int overflow = static_cast<int>(
        std::min<double>(INT32_MAX, std::max<double>(0, width - viewport()->width())));
    horizontalScrollBar()->setRange(0, std::max(overflow, horizontalScrollBar()->value()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(static_cast<int>(std::ceil(averageAdvance_)));
}

void InputView::paintEvent(QPaintEvent*) {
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

    size_t first = FirstVisibleLine();
    size_t last = std::min(document_.LineCount(), first + static_cast<size_t>(VisibleLines()) + 1);
    for (size_t line = first; line < last; ++line) {
        int top = kMargin / 2 + static_cast<int>(line - first) * lineHeight;
        qreal baseline = top + metrics.ascent();
        // Characters are laid out one by one, so that what is drawn, what the
        // mouse hits and what is selected agree to the byte.
        QString run;
        qreal runX = 0;
        bool runSelected = false;
        auto flush = [&] {
            if (run.isEmpty()) return;
            painter.setPen(runSelected ? highlightedText : text);
            painter.drawText(QPointF(runX, baseline), run);
            run.clear();
        };
        qreal lineEndX = left;
        WalkLine(line, [&](const Glyph& glyph) {
            qreal x = left + glyph.x;
            lineEndX = x + glyph.advance;
            if (x >= right) return false;
            if (x + glyph.advance <= 0) return true;
            if (glyph.preedit) {  // the composition, underlined, in place
                flush();
                painter.setPen(text);
                painter.drawText(QPointF(x, baseline), glyph.text);
                painter.drawLine(QPointF(x, baseline + 2),
                                 QPointF(x + glyph.advance, baseline + 2));
                return true;
            }
            bool selected = glyph.offset >= selStart && glyph.offset < selEnd;
            if (selected) painter.fillRect(QRectF(x, top, glyph.advance, lineHeight), highlight);
            if (run.isEmpty() || selected != runSelected) {
                flush();
                runX = x;
                runSelected = selected;
            }
            if (glyph.text.isEmpty()) {  // a tab keeps the run's positions
                flush();
                runX = x + glyph.advance;
            } else {
                run += glyph.text;
            }
            return true;
        });
        flush();
        // A selected line break shows as a space-wide mark after the line.
        size_t breakAt = document_.LineEnd(line);
        if (breakAt < document_.LineNext(line) && breakAt >= selStart && breakAt < selEnd &&
            lineEndX < right)
            painter.fillRect(QRectF(lineEndX, top, averageAdvance_, lineHeight), highlight);
    }
    if (active) painter.fillRect(CaretRect(), text);
}

void InputView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void InputView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        MeasureFont();
        UpdateScrollBars();
    }
}

void InputView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void InputView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void InputView::scrollContentsBy(int, int) {
    viewport()->update();
    QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
}

}  // namespace quillet
