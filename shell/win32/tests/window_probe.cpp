#include "shell/win32/tests/window_probe.h"

namespace quillet::driver {

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > timeoutMs) return condition();
        Sleep(10);
    }
    return true;
}

void Pause(DWORD milliseconds) {
    Sleep(milliseconds);
}

std::string TextOf(HWND window) {
    // The text may change between asking its length and reading it: read until
    // both agree.
    for (int attempt = 0; attempt < 20; ++attempt) {
        DWORD_PTR length = 0;
        if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kPatience,
                                 &length)) {
            return "<no answer>";
        }
        std::string text(length + 2, '\0');
        DWORD_PTR copied = 0;
        SendMessageTimeoutA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                            SMTO_ABORTIFHUNG, kPatience, &copied);
        if (copied == length) {
            text.resize(copied);
            return text;
        }
    }
    return "<changing>";
}

void SetTextOf(HWND window, const std::string& text) {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                        SMTO_ABORTIFHUNG, kPatience, &result);
}

std::string ClassOf(HWND window) {
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

namespace {

struct TopLevelQuery {
    DWORD processId;
    const char* className;
    const char* caption;
    HWND owner;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectTopLevel(HWND window, LPARAM context) {
    auto* query = reinterpret_cast<TopLevelQuery*>(context);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId != query->processId || !IsWindowVisible(window)) return TRUE;
    if (ClassOf(window) != query->className) return TRUE;
    if (query->owner != nullptr && GetWindow(window, GW_OWNER) != query->owner) return TRUE;
    if (query->caption != nullptr && TextOf(window) != query->caption) return TRUE;
    query->found.push_back(window);
    return TRUE;
}

struct StaticTextQuery {
    std::string text;
};

BOOL CALLBACK FindStaticText(HWND child, LPARAM context) {
    auto* query = reinterpret_cast<StaticTextQuery*>(context);
    if (ClassOf(child) != "Static") return TRUE;
    if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) return TRUE;
    std::string text = TextOf(child);
    if (text.empty()) return TRUE;
    query->text = text;
    return FALSE;
}

}  // namespace

std::vector<HWND> TopLevelWindows(DWORD processId, const char* className, const char* caption,
                                  HWND owner) {
    TopLevelQuery query{processId, className, caption, owner, {}};
    EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&query));
    return query.found;
}

HWND WaitForTopLevel(DWORD processId, const char* className, const char* caption, HWND owner,
                     DWORD timeoutMs) {
    HWND found = nullptr;
    WaitUntil(
        [&] {
            auto windows = TopLevelWindows(processId, className, caption, owner);
            if (windows.empty()) return false;
            found = windows.front();
            return true;
        },
        timeoutMs);
    return found;
}

HWND FocusIn(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
    return info.hwndFocus;
}

std::string MessageBoxText(HWND box) {
    StaticTextQuery query;
    EnumChildWindows(box, FindStaticText, reinterpret_cast<LPARAM>(&query));
    return query.text;
}

void PostClick(HWND dialog, int id) {
    PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

}  // namespace quillet::driver
