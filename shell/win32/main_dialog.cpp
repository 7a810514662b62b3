#include "shell/win32/main_dialog.h"

#include <process.h>

#include <functional>
#include <string>

#include "front/command_dispatch.h"
#include "shell/common/conversion_commands.h"
#include "shell/common/dropped_file.h"
#include "shell/win32/busy_buttons.h"
#include "shell/win32/output_view.h"
#include "shell/win32/select_all_key.h"
#include "shell/win32/win32_dialog_surface.h"
#include "shell/win32/win32_window_thread_surface.h"

namespace quillet {
namespace {

constexpr DWORD kAnimationMilliseconds = 100;
// Posted by the worker thread when its run is over.
constexpr UINT kRunFinishedMessage = WM_APP + 2;

using Job = std::function<void(DialogSurface&)>;

// What the dialog keeps between messages: the run on the worker thread.
struct MainDialogState {
    explicit MainDialogState(HWND dialog) : surface(dialog), workerSurface(surface, dialog) {}

    Win32DialogSurface surface;
    Win32WindowThreadSurface workerSurface;
    Job job;
    HANDLE worker = nullptr;
    bool busy = false;
    bool closeAfterRun = false;
};

MainDialogState* StateOf(HWND window) {
    return reinterpret_cast<MainDialogState*>(GetWindowLongPtrA(window, DWLP_USER));
}

// Moves the pointer where it is, so that the window under it sets its cursor anew.
void RefreshCursor() {
    POINT at;
    if (GetCursorPos(&at)) SetCursorPos(at.x, at.y);
}

void OnInitDialog(HWND window) {
    auto* state = new MainDialogState(window);
    SetWindowLongPtrA(window, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
    IgnorePressesWhileBusy(window, &state->busy);

    // The edit control's default limit cuts a paste at some 30,000 characters
    // without a word; 0 lifts it to the most the control can hold.
    for (int id : {IDC_INPUT_TEXT, IDC_OUTPUT_TEXT})
        SendDlgItemMessageA(window, id, EM_SETLIMITTEXT, 0, 0);
    AddSelectAllKey(GetDlgItem(window, IDC_INPUT_TEXT));
    // An edit control takes seconds for a result of megabytes, and minutes for
    // hundreds, with the window frozen meanwhile; the view shows any at once.
    ReplaceWithOutputView(window, IDC_OUTPUT_TEXT);

    HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_MAIN));
    SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    // The template is not visible, so the animation is what first shows it.
    AnimateWindow(window, kAnimationMilliseconds, AW_CENTER);
    // Both checkboxes start unchecked: show the text boxes, hide the file controls.
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDC_INPUT_FROM_FILE, BN_CLICKED), 0);
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDC_OUTPUT_TO_FILE, BN_CLICKED), 0);
    SetFocus(GetDlgItem(window, IDC_INPUT_TEXT));
}

void OnClose(HWND window) {
    MainDialogState* state = StateOf(window);
    if (state != nullptr && state->busy) {  // the run's steps need the window
        state->closeAfterRun = true;
        return;
    }
    AnimateWindow(window, kAnimationMilliseconds, AW_HIDE | AW_CENTER);
    EndDialog(window, 0);
}

unsigned __stdcall RunJob(void* context) {
    auto* state = static_cast<MainDialogState*>(context);
    state->job(state->workerSurface);
    PostMessageA(state->surface.dialog, kRunFinishedMessage, 0, 0);
    return 0;
}

void FinishRun(HWND window, MainDialogState& state) {
    if (state.worker != nullptr) {
        WaitForSingleObject(state.worker, INFINITE);
        CloseHandle(state.worker);
        state.worker = nullptr;
    }
    state.job = nullptr;
    state.busy = false;
    DragAcceptFiles(window, TRUE);
    RefreshCursor();
    if (state.closeAfterRun) OnClose(window);
}

// Runs `job` on a thread of its own, its steps on the window reaching back here.
void RunInBackground(HWND window, MainDialogState& state, Job job) {
    state.busy = true;
    state.job = std::move(job);
    // The pointer then shows that a drop would not be taken.
    DragAcceptFiles(window, FALSE);
    RefreshCursor();
    // _beginthreadex rather than CreateThread: the run calls into the C runtime.
    uintptr_t worker = _beginthreadex(nullptr, 0, RunJob, &state, 0, nullptr);
    if (worker == 0) {  // no thread to be had: run here, as the window always could
        state.job(state.surface);
        FinishRun(window, state);
        return;
    }
    state.worker = reinterpret_cast<HANDLE>(worker);
}

void OnDialogCommand(HWND window, MainDialogState& state, WPARAM wParam, LPARAM lParam) {
    // Nothing runs twice, nor starts while another run is under way.
    if (state.busy) return;
    if (IsConversionCommand(LOWORD(wParam))) {
        RunInBackground(window, state,
                        [wParam](DialogSurface& surface) { OnCommand(surface, wParam, 0); });
        return;
    }
    // Escape's IDCANCEL has no row in the command table, so it does nothing.
    OnCommand(state.surface, wParam, lParam);
}

// Takes the first dropped file, whole, however long its name: the rules for
// what a drop does are the same in every shell.
void OnDropFiles(HWND window, MainDialogState& state, HDROP drop) {
    UINT length = DragQueryFileA(drop, 0, nullptr, 0);
    std::string path(length, '\0');
    if (length > 0) DragQueryFileA(drop, 0, path.data(), length + 1);
    DragFinish(drop);
    if (state.busy) return;
    RunInBackground(window, state,
                    [path](DialogSurface& surface) { HandleDroppedFile(surface, path); });
}

bool OnSetCursor(HWND window, const MainDialogState& state) {
    if (!state.busy) return false;
    SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    SetWindowLongPtrA(window, DWLP_MSGRESULT, TRUE);
    return true;
}

}  // namespace

INT_PTR CALLBACK MainDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        OnInitDialog(window);
        return FALSE;  // the focus is set
    }
    MainDialogState* state = StateOf(window);
    if (state == nullptr) return FALSE;  // before WM_INITDIALOG
    switch (message) {
        case WM_COMMAND:
            OnDialogCommand(window, *state, wParam, lParam);
            return TRUE;
        case kRunStepMessage:
            (*reinterpret_cast<const std::function<void()>*>(lParam))();
            return TRUE;
        case kRunFinishedMessage:
            FinishRun(window, *state);
            return TRUE;
        case WM_SETCURSOR:
            return OnSetCursor(window, *state) ? TRUE : FALSE;
        case WM_CLOSE:
            OnClose(window);
            return TRUE;
        case WM_DROPFILES:
            OnDropFiles(window, *state, reinterpret_cast<HDROP>(wParam));
            return FALSE;
        case WM_NCDESTROY:
            SetWindowLongPtrA(window, DWLP_USER, 0);
            delete state;
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace quillet
