#include "shell/win32/output_view.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "shell/common/text_view/text_view_model.h"
#include "shell/win32/text_clipboard.h"

namespace quillet {
namespace {

constexpr char kClassName[] = "QuilletOutputView";
// Blank pixels before the text, as an edit control leaves.
constexpr int kLeftMargin = 2;
// Tab stops every eight average characters.
constexpr int kTabColumns = 8;
// The characters the keyboard translation makes of Ctrl+A and Ctrl+C.
constexpr WPARAM kCtrlA = 0x01;
constexpr WPARAM kCtrlC = 0x03;
constexpr UINT_PTR kCopyItem = 1;
constexpr UINT_PTR kSelectAllItem = 2;

bool KeyDown(int key) {
    return GetKeyState(key) < 0;
}

class OutputView {
public:
    explicit OutputView(HWND window) : window_(window) { MeasureFont(nullptr); }
    ~OutputView() {
        if (measuringDc_ != nullptr) DeleteDC(measuringDc_);
    }
    OutputView(const OutputView&) = delete;
    OutputView& operator=(const OutputView&) = delete;

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

private:
    // The width of `unit` drawn at `x` pixels from the line's start.
    int Advance(const DisplayUnit& unit, int x);
    // Calls visit(offset, unit, x, advance) for each drawn character of
    // `line`, from its start, until it returns false.
    template <typename Visit>
    void WalkLine(size_t line, Visit visit);
    // The offset in `line` nearest to `x` pixels from its start.
    size_t OffsetInLine(size_t line, int x);
    size_t OffsetAt(int x, int y);
    // Pixels from the start of its line to `offset`.
    int XOf(size_t offset);

    void MeasureFont(HFONT font);
    void SetBytes(const char* text);
    void Paint();
    int VisibleRows() const;
    int TextWidth() const;
    void UpdateScrollBars();
    void ScrollTo(size_t firstLine, int x);
    void ScrollLines(long long count);
    void EnsureCaretVisible();
    void PlaceCaret();
    void MoveCaret(size_t to, bool extend);
    void OnKeyDown(WPARAM key);
    void OnScroll(int bar, WPARAM request);
    void OnMouse(UINT message, LPARAM lParam);
    void ShowContextMenu(LPARAM lParam);
    void Copy();

    HWND window_;
    TextViewModel model_;
    HFONT font_ = nullptr;
    HDC measuringDc_ = nullptr;
    int lineHeight_ = 16;
    int averageWidth_ = 8;
    int asciiWidth_[128] = {};
    std::unordered_map<char32_t, int> otherWidths_;
    size_t firstLine_ = 0;
    int scrollX_ = 0;
    int wheelRest_ = 0;
    bool focused_ = false;
    // The system counts hides and shows of the caret; this keeps them paired.
    bool caretShown_ = false;
};

int OutputView::Advance(const DisplayUnit& unit, int x) {
    if (unit.kind == DisplayUnit::Kind::kTab) {
        int tab = averageWidth_ * kTabColumns;
        return tab - x % tab;
    }
    char32_t first = unit.codeUnits[0];
    if (unit.codeUnitCount == 1 && first < 128) return asciiWidth_[first];
    char32_t key = unit.codeUnitCount == 1 ? first : (first << 16) | unit.codeUnits[1];
    auto known = otherWidths_.find(key);
    if (known != otherWidths_.end()) return known->second;
    SIZE size{};
    GetTextExtentPoint32W(measuringDc_, reinterpret_cast<LPCWSTR>(unit.codeUnits),
                          unit.codeUnitCount, &size);
    return otherWidths_[key] = size.cx;
}

template <typename Visit>
void OutputView::WalkLine(size_t line, Visit visit) {
    const LineIndex& lines = model_.Lines();
    size_t end = lines.End(line);
    size_t shownEnd = model_.ShownEnd(line);
    int x = 0;
    for (size_t at = lines.Start(line); at < shownEnd;) {
        DisplayUnit unit = model_.UnitAt(at, end);
        int advance = Advance(unit, x);
        if (!visit(at, unit, x, advance)) return;
        x += advance;
        at += unit.byteLength;
    }
}

size_t OutputView::OffsetInLine(size_t line, int x) {
    size_t found = model_.ShownEnd(line);
    WalkLine(line, [&](size_t at, const DisplayUnit&, int left, int advance) {
        if (x < left + advance / 2) {
            found = at;
            return false;
        }
        return true;
    });
    return found;
}

size_t OutputView::OffsetAt(int x, int y) {
    long long row = y < 0 ? -1 : y / lineHeight_;
    long long line = static_cast<long long>(firstLine_) + row;
    if (line < 0) return 0;
    if (static_cast<size_t>(line) >= model_.Lines().Count()) return model_.Bytes().size();
    return OffsetInLine(static_cast<size_t>(line), x - kLeftMargin + scrollX_);
}

int OutputView::XOf(size_t offset) {
    size_t line = model_.Lines().LineOf(offset);
    int found = 0;
    WalkLine(line, [&](size_t at, const DisplayUnit&, int left, int advance) {
        found = left + advance;
        if (at >= offset) {
            found = left;
            return false;
        }
        return true;
    });
    return found;
}

void OutputView::MeasureFont(HFONT font) {
    font_ = font;
    if (measuringDc_ == nullptr) measuringDc_ = CreateCompatibleDC(nullptr);
    SelectObject(measuringDc_, font_ != nullptr ? font_ : GetStockObject(SYSTEM_FONT));
    TEXTMETRICW metrics{};
    GetTextMetricsW(measuringDc_, &metrics);
    lineHeight_ = std::max<int>(1, metrics.tmHeight);
    averageWidth_ = std::max<int>(1, metrics.tmAveCharWidth);
    for (int code = 0; code < 128; ++code) {
        WCHAR character = static_cast<WCHAR>(code);
        SIZE size{};
        GetTextExtentPoint32W(measuringDc_, &character, 1, &size);
        asciiWidth_[code] = size.cx;
    }
    otherWidths_.clear();
}

void OutputView::SetBytes(const char* text) {
    model_.SetBytes(text != nullptr ? std::string_view(text) : std::string_view());
    firstLine_ = 0;
    scrollX_ = 0;
    UpdateScrollBars();
    InvalidateRect(window_, nullptr, TRUE);
    PlaceCaret();
}

int OutputView::VisibleRows() const {
    RECT client;
    GetClientRect(window_, &client);
    return std::max<int>(1, (client.bottom - client.top) / lineHeight_);
}

// A guess from the longest line's bytes, exact for Base64 and quoted-printable;
// the caret's own position widens it where it falls short.
int OutputView::TextWidth() const {
    size_t longest = std::min(model_.Lines().LongestLine(), TextViewModel::kLongestShownLine);
    return static_cast<int>(longest) * averageWidth_ + kLeftMargin * 2;
}

void OutputView::UpdateScrollBars() {
    RECT client;
    GetClientRect(window_, &client);
    SCROLLINFO vertical{};
    vertical.cbSize = sizeof vertical;
    vertical.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    vertical.nMin = 0;
    vertical.nMax = static_cast<int>(std::max<size_t>(model_.Lines().Count(), 1) - 1);
    vertical.nPage = static_cast<UINT>(VisibleRows());
    vertical.nPos = static_cast<int>(firstLine_);
    SetScrollInfo(window_, SB_VERT, &vertical, TRUE);

    // The text does not wrap: a bar across appears once a line is wider than the box.
    int width = TextWidth();
    bool across = width > client.right;
    ShowScrollBar(window_, SB_HORZ, across);
    if (!across) scrollX_ = 0;
    SCROLLINFO horizontal{};
    horizontal.cbSize = sizeof horizontal;
    horizontal.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    horizontal.nMax = std::max(width, scrollX_ + static_cast<int>(client.right)) - 1;
    horizontal.nPage = static_cast<UINT>(client.right);
    horizontal.nPos = scrollX_;
    SetScrollInfo(window_, SB_HORZ, &horizontal, TRUE);
}

void OutputView::ScrollTo(size_t firstLine, int x) {
    size_t count = model_.Lines().Count();
    size_t rows = static_cast<size_t>(VisibleRows());
    size_t lastFirst = count > rows ? count - rows : 0;
    firstLine = std::min(firstLine, lastFirst);
    x = std::max(0, x);
    if (firstLine == firstLine_ && x == scrollX_) return;
    firstLine_ = firstLine;
    scrollX_ = x;
    UpdateScrollBars();
    InvalidateRect(window_, nullptr, TRUE);
    PlaceCaret();
}

void OutputView::ScrollLines(long long count) {
    long long line = static_cast<long long>(firstLine_) + count;
    ScrollTo(static_cast<size_t>(std::max(0LL, line)), scrollX_);
}

void OutputView::EnsureCaretVisible() {
    size_t line = model_.Lines().LineOf(model_.Caret());
    size_t rows = static_cast<size_t>(VisibleRows());
    size_t first = firstLine_;
    if (line < first) first = line;
    if (line >= first + rows) first = line - rows + 1;
    RECT client;
    GetClientRect(window_, &client);
    int x = XOf(model_.Caret());
    int left = scrollX_;
    int shown = std::max(1, static_cast<int>(client.right) - 2 * kLeftMargin);
    if (x < left) left = std::max(0, x - shown / 4);
    if (x >= left + shown) left = x - shown * 3 / 4;
    ScrollTo(first, left);
}

void OutputView::PlaceCaret() {
    if (!focused_) return;
    size_t line = model_.Lines().LineOf(model_.Caret());
    int x = XOf(model_.Caret()) + kLeftMargin - scrollX_;
    long long row = static_cast<long long>(line) - static_cast<long long>(firstLine_);
    bool inView = row >= 0 && row <= VisibleRows();
    if (inView) SetCaretPos(x, static_cast<int>(row) * lineHeight_);
    if (inView != caretShown_) {
        if (inView) {
            ShowCaret(window_);
        } else {
            HideCaret(window_);
        }
        caretShown_ = inView;
    }
}

void OutputView::MoveCaret(size_t to, bool extend) {
    model_.MoveCaret(to, extend);
    EnsureCaretVisible();
    InvalidateRect(window_, nullptr, TRUE);
    PlaceCaret();
}

void OutputView::Paint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window_, &paint);
    // The parent chooses the colours of a read-only box, as for a read-only edit control.
    auto background = reinterpret_cast<HBRUSH>(SendMessageA(GetParent(window_), WM_CTLCOLORSTATIC,
                                                            reinterpret_cast<WPARAM>(dc),
                                                            reinterpret_cast<LPARAM>(window_)));
    if (background == nullptr) background = GetSysColorBrush(COLOR_BTNFACE);
    COLORREF textColour = IsWindowEnabled(window_) ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    FillRect(dc, &paint.rcPaint, background);
    SelectObject(dc, font_ != nullptr ? font_ : GetStockObject(SYSTEM_FONT));
    SetBkMode(dc, TRANSPARENT);

    // An edit control shows its selection only while it has the focus.
    size_t selectionStart = focused_ ? model_.SelectionStart() : 0;
    size_t selectionEnd = focused_ ? model_.SelectionEnd() : 0;
    RECT client;
    GetClientRect(window_, &client);
    HBRUSH highlight = GetSysColorBrush(COLOR_HIGHLIGHT);
    std::u16string run;
    std::vector<INT> advances;
    const LineIndex& lines = model_.Lines();
    for (int row = 0; row <= VisibleRows(); ++row) {
        size_t line = firstLine_ + static_cast<size_t>(row);
        if (line >= lines.Count()) break;
        int top = row * lineHeight_;
        int runLeft = 0;
        bool runSelected = false;
        auto flush = [&] {
            if (!run.empty()) {
                SetTextColor(dc, runSelected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : textColour);
                ExtTextOutW(dc, runLeft, top, 0, nullptr, reinterpret_cast<LPCWSTR>(run.data()),
                            static_cast<UINT>(run.size()), advances.data());
            }
            run.clear();
            advances.clear();
        };
        int lineRight = kLeftMargin - scrollX_;
        WalkLine(line, [&](size_t at, const DisplayUnit& unit, int x, int advance) {
            int left = kLeftMargin + x - scrollX_;
            lineRight = left + advance;
            if (left >= client.right) return false;
            if (left + advance <= 0) return true;
            bool selected = at >= selectionStart && at < selectionEnd;
            if (selected) {
                RECT box{left, top, left + advance, top + lineHeight_};
                FillRect(dc, &box, highlight);
            }
            if (selected != runSelected || unit.kind == DisplayUnit::Kind::kTab) flush();
            if (run.empty()) {
                runLeft = left;
                runSelected = selected;
            }
            if (unit.kind == DisplayUnit::Kind::kTab) return true;
            run.append(unit.codeUnits, unit.codeUnitCount);
            advances.push_back(advance);
            if (unit.codeUnitCount == 2) advances.push_back(0);
            return true;
        });
        flush();
        // A selected line break shows as a space's width of selection.
        size_t breakAt = lines.End(line);
        if (breakAt < lines.Next(line) && breakAt >= selectionStart && breakAt < selectionEnd &&
            lineRight < client.right) {
            RECT box{lineRight, top, lineRight + asciiWidth_[' '], top + lineHeight_};
            FillRect(dc, &box, highlight);
        }
    }
    EndPaint(window_, &paint);
}

void OutputView::OnKeyDown(WPARAM key) {
    bool shift = KeyDown(VK_SHIFT);
    bool control = KeyDown(VK_CONTROL);
    const LineIndex& lines = model_.Lines();
    size_t caret = model_.Caret();
    size_t line = lines.LineOf(caret);
    size_t rows = static_cast<size_t>(VisibleRows());
    auto toLine = [&](long long target) {
        long long last = static_cast<long long>(lines.Count()) - 1;
        target = std::clamp(target, 0LL, last);
        return OffsetInLine(static_cast<size_t>(target), XOf(caret));
    };
    switch (key) {
        case VK_LEFT:
            MoveCaret(model_.PreviousBoundary(caret), shift);
            break;
        case VK_RIGHT:
            MoveCaret(model_.NextBoundary(caret), shift);
            break;
        case VK_UP:
            MoveCaret(toLine(static_cast<long long>(line) - 1), shift);
            break;
        case VK_DOWN:
            MoveCaret(toLine(static_cast<long long>(line) + 1), shift);
            break;
        case VK_PRIOR:
            ScrollLines(-static_cast<long long>(rows));
            MoveCaret(toLine(static_cast<long long>(line) - static_cast<long long>(rows)), shift);
            break;
        case VK_NEXT:
            ScrollLines(static_cast<long long>(rows));
            MoveCaret(toLine(static_cast<long long>(line + rows)), shift);
            break;
        case VK_HOME:
            MoveCaret(control ? 0 : lines.Start(line), shift);
            break;
        case VK_END:
            MoveCaret(control ? model_.Bytes().size() : lines.End(line), shift);
            break;
        case VK_INSERT:
            if (control) Copy();
            break;
        default:
            break;
    }
}

void OutputView::OnScroll(int bar, WPARAM request) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(window_, bar, &info);
    long long position = bar == SB_VERT ? static_cast<long long>(firstLine_) : scrollX_;
    long long step = bar == SB_VERT ? 1 : averageWidth_;
    long long page = std::max<long long>(1, info.nPage);
    switch (LOWORD(request)) {
        case SB_LINEUP:
            position -= step;
            break;
        case SB_LINEDOWN:
            position += step;
            break;
        case SB_PAGEUP:
            position -= page;
            break;
        case SB_PAGEDOWN:
            position += page;
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            position = info.nTrackPos;
            break;
        case SB_TOP:
            position = 0;
            break;
        case SB_BOTTOM:
            position = info.nMax;
            break;
        default:
            return;
    }
    position = std::max(0LL, std::min(position, static_cast<long long>(info.nMax)));
    if (bar == SB_VERT) {
        ScrollTo(static_cast<size_t>(position), scrollX_);
    } else {
        ScrollTo(firstLine_, static_cast<int>(position));
    }
}

void OutputView::OnMouse(UINT message, LPARAM lParam) {
    int x = static_cast<short>(LOWORD(lParam));
    int y = static_cast<short>(HIWORD(lParam));
    switch (message) {
        case WM_LBUTTONDOWN:
            SetFocus(window_);
            SetCapture(window_);
            MoveCaret(OffsetAt(x, y), KeyDown(VK_SHIFT));
            break;
        case WM_LBUTTONDBLCLK:
            // In Base64 and quoted-printable a line is the unit worth taking.
            model_.SelectLine(OffsetAt(x, y));
            InvalidateRect(window_, nullptr, TRUE);
            PlaceCaret();
            break;
        case WM_MOUSEMOVE:
            if (GetCapture() == window_) MoveCaret(OffsetAt(x, y), true);
            break;
        case WM_LBUTTONUP:
            if (GetCapture() == window_) ReleaseCapture();
            break;
        default:
            break;
    }
}

void OutputView::ShowContextMenu(LPARAM lParam) {
    POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    if (at.x == -1 && at.y == -1) {  // from the keyboard: at the caret
        at = {XOf(model_.Caret()) + kLeftMargin - scrollX_, 0};
        ClientToScreen(window_, &at);
    }
    SetFocus(window_);
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, model_.HasSelection() ? MF_STRING : MF_STRING | MF_GRAYED, kCopyItem,
                "复制(&C)");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, model_.Bytes().empty() ? MF_STRING | MF_GRAYED : MF_STRING, kSelectAllItem,
                "全选(&A)");
    UINT chosen = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, window_, nullptr));
    DestroyMenu(menu);
    if (chosen == kCopyItem) Copy();
    if (chosen == kSelectAllItem) {
        model_.SelectAll();
        InvalidateRect(window_, nullptr, TRUE);
        PlaceCaret();
    }
}

void OutputView::Copy() {
    if (!model_.HasSelection()) return;
    CopyTextToClipboard(window_, model_.SelectedBytes(), model_.SelectedText());
}

LRESULT OutputView::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SETTEXT:
            SetBytes(reinterpret_cast<const char*>(lParam));
            return TRUE;
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(model_.Bytes().size());
        case WM_GETTEXT: {
            if (wParam == 0 || lParam == 0) return 0;
            std::string_view bytes = model_.Bytes();
            size_t count = std::min<size_t>(bytes.size(), wParam - 1);
            auto* buffer = reinterpret_cast<char*>(lParam);
            bytes.copy(buffer, count);
            buffer[count] = '\0';
            return static_cast<LRESULT>(count);
        }
        case WM_SETFONT:
            MeasureFont(reinterpret_cast<HFONT>(wParam));
            UpdateScrollBars();
            if (LOWORD(lParam)) InvalidateRect(window_, nullptr, TRUE);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(font_);
        case WM_GETDLGCODE: {
            // The arrows and Ctrl+A, Ctrl+C here; Tab and Escape to the dialog.
            // Enter too stays here, as in the edit control the template names
            // with ES_WANTRETURN: in the dialog it would press "退出".
            const auto* pending = reinterpret_cast<const MSG*>(lParam);
            bool enter = pending != nullptr && pending->message == WM_KEYDOWN &&
                         pending->wParam == VK_RETURN;
            return DLGC_WANTARROWS | DLGC_WANTCHARS | (enter ? DLGC_WANTMESSAGE : 0);
        }
        case WM_ERASEBKGND:
            return 1;  // painted with the text
        case WM_PAINT:
            Paint();
            return 0;
        case WM_SIZE:
            UpdateScrollBars();
            ScrollTo(firstLine_, scrollX_);
            return 0;
        case WM_SETFOCUS:
            focused_ = true;
            CreateCaret(window_, nullptr, 1, lineHeight_);
            caretShown_ = false;
            PlaceCaret();
            InvalidateRect(window_, nullptr, TRUE);
            return 0;
        case WM_KILLFOCUS:
            focused_ = false;
            DestroyCaret();
            InvalidateRect(window_, nullptr, TRUE);
            return 0;
        case WM_ENABLE:
            InvalidateRect(window_, nullptr, TRUE);
            return 0;
        case WM_VSCROLL:
            OnScroll(SB_VERT, wParam);
            return 0;
        case WM_HSCROLL:
            OnScroll(SB_HORZ, wParam);
            return 0;
        case WM_MOUSEWHEEL: {
            UINT linesPerNotch = 3;
            SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &linesPerNotch, 0);
            wheelRest_ += GET_WHEEL_DELTA_WPARAM(wParam);
            int notches = wheelRest_ / WHEEL_DELTA;
            wheelRest_ -= notches * WHEEL_DELTA;
            if (linesPerNotch == WHEEL_PAGESCROLL) linesPerNotch = VisibleRows();
            ScrollLines(-static_cast<long long>(notches) * linesPerNotch);
            return 0;
        }
        case WM_KEYDOWN:
            OnKeyDown(wParam);
            return 0;
        case WM_CHAR:
            if (wParam == kCtrlA) SendMessageA(window_, EM_SETSEL, 0, -1);
            if (wParam == kCtrlC) Copy();
            return 0;
        case WM_COPY:
            Copy();
            return 0;
        case EM_SETSEL: {
            if (static_cast<int>(wParam) == -1) {  // no selection: the caret stays
                model_.MoveCaret(model_.Caret(), false);
            } else {
                size_t end = static_cast<int>(lParam) == -1 ? model_.Bytes().size() : lParam;
                model_.Select(wParam, end);
            }
            InvalidateRect(window_, nullptr, TRUE);
            PlaceCaret();
            return 0;
        }
        case EM_GETSEL: {
            auto start = static_cast<DWORD>(model_.SelectionStart());
            auto end = static_cast<DWORD>(model_.SelectionEnd());
            if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = start;
            if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = end;
            return MAKELRESULT(std::min<DWORD>(start, 0xFFFF), std::min<DWORD>(end, 0xFFFF));
        }
        case EM_GETLINECOUNT:
            return static_cast<LRESULT>(model_.Lines().Count());
        case EM_SETLIMITTEXT:
            return 0;  // it holds whatever it is given
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_LBUTTONUP:
        case WM_MOUSEMOVE:
            OnMouse(message, lParam);
            return 0;
        case WM_CONTEXTMENU:
            ShowContextMenu(lParam);
            return 0;
        default:
            return DefWindowProcA(window_, message, wParam, lParam);
    }
}

LRESULT CALLBACK OutputViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* view = reinterpret_cast<OutputView*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (message == WM_NCCREATE) {
        view = new OutputView(window);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(view));
    }
    if (view == nullptr) return DefWindowProcA(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        delete view;
        return DefWindowProcA(window, message, wParam, lParam);
    }
    return view->Handle(message, wParam, lParam);
}

void RegisterOnce() {
    static const bool registered = [] {
        WNDCLASSEXA type{};
        type.cbSize = sizeof type;
        type.style = CS_DBLCLKS;
        type.lpfnWndProc = OutputViewProc;
        type.hInstance = GetModuleHandleA(nullptr);
        type.hCursor = LoadCursorA(nullptr, IDC_IBEAM);
        type.lpszClassName = kClassName;
        return RegisterClassExA(&type) != 0;
    }();
    (void)registered;
}

}  // namespace

HWND ReplaceWithOutputView(HWND dialog, int id) {
    RegisterOnce();
    HWND edit = GetDlgItem(dialog, id);
    if (edit == nullptr) return nullptr;
    RECT place;
    GetWindowRect(edit, &place);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
    constexpr DWORD kKeptStyles =
        WS_VISIBLE | WS_DISABLED | WS_TABSTOP | WS_GROUP | WS_BORDER | WS_VSCROLL | WS_HSCROLL;
    DWORD style = (static_cast<DWORD>(GetWindowLongA(edit, GWL_STYLE)) & kKeptStyles) | WS_CHILD;
    DWORD exStyle = static_cast<DWORD>(GetWindowLongA(edit, GWL_EXSTYLE));
    HWND view = CreateWindowExA(exStyle, kClassName, "", style, place.left, place.top,
                                place.right - place.left, place.bottom - place.top, dialog,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                GetModuleHandleA(nullptr), nullptr);
    if (view == nullptr) return nullptr;  // the edit control stays
    SendMessageA(view, WM_SETFONT, SendMessageA(edit, WM_GETFONT, 0, 0), FALSE);
    // Right after the edit control in the Tab order, which then goes.
    SetWindowPos(view, edit, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    DestroyWindow(edit);
    return view;
}

}  // namespace quillet
