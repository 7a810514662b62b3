#include "shell/win32/tests/in_process_checks.h"

#include <atomic>
#include <string>

#include "shell/win32/about_dialog.h"
#include "shell/win32/main_dialog.h"
#include "shell/win32/tests/window_probe.h"

namespace quillet::driver {
namespace {

enum class Dismissal { kOkAfterFadeIn, kCloseAtOnce, kEscapeTwiceDuringFadeIn };

// What a watcher thread saw of one About box while the main thread ran it.
struct Observation {
    Dismissal dismissal = Dismissal::kOkAfterFadeIn;
    bool appeared = false;
    bool layered = false;
    BYTE firstOpacity = 255;
    bool reachedOpaque = false;
    bool fadedOut = false;
    bool focusOnOk = false;
    bool iconShown = false;
    std::string caption;
    std::string okText;
    std::string productLine;
    bool ended = false;
};

BYTE OpacityOf(HWND box) {
    BYTE alpha = 255;
    DWORD flags = 0;
    if (!GetLayeredWindowAttributes(box, nullptr, &alpha, &flags) || !(flags & LWA_ALPHA)) {
        return 255;
    }
    return alpha;
}

struct StaticsQuery {
    bool iconShown = false;
    std::string productLine;
};

BOOL CALLBACK ReadStatics(HWND child, LPARAM context) {
    auto* query = reinterpret_cast<StaticsQuery*>(context);
    if (ClassOf(child) != "Static") return TRUE;
    if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
        query->iconShown = SendMessageA(child, STM_GETICON, 0, 0) != 0;
    } else if (query->productLine.empty()) {
        query->productLine = TextOf(child);
    }
    return TRUE;
}

// The dialog as it is created, caught by a hook on the thread that runs it, so
// that a close can be queued before the About box's first timer tick.
// The same hook sees the box's opacity and style when it is first activated,
// which the window system does as it shows the box after WM_INITDIALOG.
std::atomic<HWND> createdBox{nullptr};
std::atomic<int> opacityWhenShown{-1};
std::atomic<bool> layeredWhenShown{false};
bool closeAtCreation = false;
HHOOK creationHook = nullptr;

LRESULT CALLBACK OnWindowCreation(int code, WPARAM wParam, LPARAM lParam) {
    auto window = reinterpret_cast<HWND>(wParam);
    if (code == HCBT_CREATEWND && createdBox.load() == nullptr) {
        createdBox = window;
        // The title bar's close button: the default handling makes it IDCANCEL.
        if (closeAtCreation) PostMessageA(window, WM_CLOSE, 0, 0);
    } else if (code == HCBT_ACTIVATE && window == createdBox.load() &&
               opacityWhenShown.load() < 0) {
        layeredWhenShown = (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
        opacityWhenShown = OpacityOf(window);
    }
    return CallNextHookEx(creationHook, code, wParam, lParam);
}

// Runs the dialog on this thread while `watch` looks at it from another.
INT_PTR RunWatched(int templateId, DLGPROC procedure, LPTHREAD_START_ROUTINE watch, void* seen,
                   bool closeAtOnce) {
    createdBox = nullptr;
    opacityWhenShown = -1;
    layeredWhenShown = false;
    closeAtCreation = closeAtOnce;
    creationHook = SetWindowsHookExA(WH_CBT, OnWindowCreation, nullptr, GetCurrentThreadId());
    HANDLE watcher = CreateThread(nullptr, 0, watch, seen, 0, nullptr);
    INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(templateId),
                                     nullptr, procedure, 0);
    UnhookWindowsHookEx(creationHook);
    WaitForSingleObject(watcher, 2 * kPatience);
    CloseHandle(watcher);
    return result;
}

DWORD WINAPI Watch(void* context) {
    auto* seen = static_cast<Observation*>(context);
    HWND box = nullptr;
    WaitUntil([&] { return (box = createdBox.load()) != nullptr; });
    if (box == nullptr) return 0;
    seen->appeared = true;
    if (seen->dismissal != Dismissal::kCloseAtOnce) {
        WaitUntil([&] { return opacityWhenShown.load() >= 0; });
        seen->firstOpacity = static_cast<BYTE>(opacityWhenShown.load());
        seen->layered = layeredWhenShown.load();
    }

    switch (seen->dismissal) {
        case Dismissal::kCloseAtOnce:
            break;
        case Dismissal::kEscapeTwiceDuringFadeIn:
            WaitUntil([&] { return OpacityOf(box) >= 100; });
            for (int press = 0; press < 2; ++press) {
                PostMessageA(GetDlgItem(box, IDOK), WM_KEYDOWN, VK_ESCAPE, 0);
                PostMessageA(GetDlgItem(box, IDOK), WM_KEYUP, VK_ESCAPE, 0);
            }
            break;
        case Dismissal::kOkAfterFadeIn: {
            seen->reachedOpaque = WaitUntil([&] { return OpacityOf(box) == 255; });
            seen->focusOnOk = FocusIn(box) == GetDlgItem(box, IDOK);
            seen->caption = TextOf(box);
            seen->okText = TextOf(GetDlgItem(box, IDOK));
            StaticsQuery statics;
            EnumChildWindows(box, ReadStatics, reinterpret_cast<LPARAM>(&statics));
            seen->iconShown = statics.iconShown;
            seen->productLine = statics.productLine;
            PostClick(box, IDOK);
            seen->fadedOut = WaitUntil([&] { return !IsWindow(box) || OpacityOf(box) < 255; });
            break;
        }
    }
    seen->ended = WaitUntil([&] { return !IsWindow(box); });
    return 0;
}

void RunAndWatch(Checks& checks, Dismissal dismissal, const std::string& name) {
    Observation seen;
    seen.dismissal = dismissal;
    INT_PTR result =
        RunWatched(IDD_ABOUT, AboutDialogProc, Watch, &seen, dismissal == Dismissal::kCloseAtOnce);

    std::string prefix = "About box, " + name + ": ";
    checks.Expect(seen.appeared, prefix + "appears");
    if (dismissal != Dismissal::kCloseAtOnce) {
        checks.Expect(seen.layered, prefix + "is a layered window");
        checks.Expect(seen.firstOpacity == 0, prefix + "fully transparent when first shown");
    }
    if (dismissal == Dismissal::kOkAfterFadeIn) {
        checks.Expect(seen.reachedOpaque, prefix + "reaches full opacity");
        checks.Expect(seen.focusOnOk, prefix + "focus on OK");
        checks.ExpectText(seen.caption, "关于", prefix + "caption");
        checks.ExpectText(seen.okText, "确定", prefix + "OK button text");
        checks.ExpectText(seen.productLine, "Quillet 1.0 版", prefix + "product line");
        checks.Expect(seen.iconShown, prefix + "shows the icon");
        checks.Expect(seen.fadedOut, prefix + "fades out after OK");
    }
    checks.Expect(seen.ended, prefix + "ends");
    checks.Expect(result == 100, prefix + "ends with 100 (got " + std::to_string(result) + ")");
}

}  // namespace

void CheckAboutBox(Checks& checks) {
    if (FindResourceA(nullptr, MAKEINTRESOURCEA(IDD_ABOUT), MAKEINTRESOURCEA(5)) == nullptr) {
        checks.Expect(false, "the About box template is in the resources");
        return;
    }
    RunAndWatch(checks, Dismissal::kOkAfterFadeIn, "OK after the fade-in");
    // Run again: the fade state starts afresh at every opening.
    RunAndWatch(checks, Dismissal::kCloseAtOnce, "closed at once");
    RunAndWatch(checks, Dismissal::kEscapeTwiceDuringFadeIn, "Escape twice while fading in");
}

namespace {

struct IconObservation {
    bool shown = false;
    HICON bigIcon = nullptr;
};

DWORD WINAPI WatchMainDialog(void* context) {
    auto* seen = static_cast<IconObservation*>(context);
    HWND dialog = nullptr;
    WaitUntil([&] { return (dialog = createdBox.load()) != nullptr; });
    if (dialog == nullptr) return 0;
    seen->shown = WaitUntil([&] { return IsWindowVisible(dialog) != FALSE; });
    seen->bigIcon = reinterpret_cast<HICON>(SendMessageA(dialog, WM_GETICON, ICON_BIG, 0));
    PostMessageA(dialog, WM_CLOSE, 0, 0);
    return 0;
}

}  // namespace

void CheckMainDialogIcon(Checks& checks) {
    IconObservation seen;
    INT_PTR result = RunWatched(IDD_MAIN, MainDialogProc, WatchMainDialog, &seen, false);
    checks.Expect(seen.shown, "main dialog in the driver: shown");
    HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_MAIN));
    checks.Expect(icon != nullptr && seen.bigIcon == icon,
                  "main dialog in the driver: icon 102 is its big icon");
    checks.Expect(result == 0, "main dialog in the driver: a close ends it with 0");
}

}  // namespace quillet::driver
