#pragma once

#include <string>
#include <vector>

#include "front/messages.h"
#include "shell/win32/tests/window_probe.h"

namespace quillet::driver {

inline constexpr char kDialogClass[] = "#32770";

// One running quillet.exe and its main dialog.
struct Session {
    PROCESS_INFORMATION process{};
    HWND dialog = nullptr;

    HWND Item(int id) const { return GetDlgItem(dialog, id); }
    bool Shown(int id) const { return IsWindowVisible(Item(id)) != FALSE; }
    bool Checked(int id) const {
        DWORD_PTR state = 0;
        SendMessageTimeoutA(Item(id), BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, kPatience, &state);
        return state == BST_CHECKED;
    }
    bool Running() const { return WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT; }
    bool FocusOn(int id) const {
        return WaitUntil([&] { return FocusIn(dialog) == Item(id); }, 3000);
    }
    // A click handled before this returns: for controls whose handler opens nothing modal.
    void Click(int id) const {
        DWORD_PTR result = 0;
        SendMessageTimeoutA(Item(id), BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, kPatience, &result);
    }
    std::vector<HWND> MessageBoxes() const {
        return TopLevelWindows(process.dwProcessId, kDialogClass, kAppCaption, dialog);
    }
    // Waits until no run is under way: the dialog takes dropped files again.
    bool WaitUntilIdle() const {
        return WaitUntil([&] { return (GetWindowLongA(dialog, GWL_EXSTYLE) & WS_EX_ACCEPTFILES); });
    }
    // Waits for a message box of the dialog, reads it, presses its OK button
    // and waits for the run that showed it to end.
    std::string AnswerMessageBox() const {
        HWND box = WaitForTopLevel(process.dwProcessId, kDialogClass, kAppCaption, dialog);
        if (box == nullptr) return "<no message box>";
        std::string text = MessageBoxText(box);
        PostClick(box, IDOK);
        WaitUntil([&] { return !IsWindow(box); });
        WaitUntilIdle();
        return text;
    }
};

// Starts `program` and waits for its main dialog.
bool Launch(Session& session, const std::string& program);
// Ends the program if it still runs and lets go of it.
void Finish(Session& session);
// Whether the program ends, within the patience, with exit code 0.
bool EndsWithZero(Session& session);

// A message of the program with the file name put in.
std::string WithName(const char* format, const std::string& name);
bool WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);
// A file of `size` bytes that takes no room on the disk.
bool MakeSparseFile(const std::string& path, long long size);

}  // namespace quillet::driver
