#include "shell/win32/tests/main_dialog_checks.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "front/messages.h"
#include "shell/win32/tests/remote_drop.h"
#include "shell/win32/tests/session.h"
#include "shell/win32/tests/window_probe.h"

namespace quillet::driver {
namespace {

// The common dialogs' file name field: an edit in older dialogs (edt1), a combo
// box with an edit in newer ones (cmb13).
constexpr int kFileNameEdit = 0x480;
constexpr int kFileNameCombo = 0x47c;
// Its file type list (cmb1), which shows the chosen filter's description.
constexpr int kFileTypeCombo = 0x470;

void CheckStartUp(Checks& checks, const Session& s) {
    checks.Expect((GetWindowLongA(s.dialog, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0,
                  "start-up: the dialog accepts dropped files");

    for (int id : {IDC_INPUT_TEXT, IDC_OUTPUT_TEXT}) {
        checks.Expect(s.Shown(id), "start-up: text box " + std::to_string(id) + " shown");
    }
    for (int id : {IDC_INPUT_FILE, IDC_INPUT_BROWSE, IDC_OUTPUT_FILE, IDC_OUTPUT_BROWSE}) {
        checks.Expect(!s.Shown(id), "start-up: file control " + std::to_string(id) + " hidden");
    }
    checks.Expect(!s.Checked(IDC_INPUT_FROM_FILE) && !s.Checked(IDC_OUTPUT_TO_FILE),
                  "start-up: both checkboxes unchecked");
    checks.Expect(s.FocusOn(IDC_INPUT_TEXT), "start-up: focus in the input box");

    const std::pair<int, const char*> captions[] = {
        {IDC_INPUT_FROM_FILE, "从文件"},
        {IDC_OUTPUT_TO_FILE, "到文件"},
        {IDC_INPUT_BROWSE, "浏览..."},
        {IDC_OUTPUT_BROWSE, "浏览..."},
        {IDC_BASE64_ENCODE, "Base64编码"},
        {IDC_BASE64_DECODE, "Base64解码"},
        {IDC_MD5, "MD5 加密"},
        {IDC_QP_ENCODE, "QP 编码"},
        {IDC_QP_DECODE, "QP 解码"},
        {IDC_EXIT, "退出"},
        {IDC_ABOUT, "关于..."},
    };
    for (const auto& [id, caption] : captions) {
        checks.ExpectText(TextOf(s.Item(id)), caption,
                          "start-up: caption of control " + std::to_string(id));
    }
    checks.ExpectText(TextOf(s.dialog), kAppCaption, "start-up: dialog caption");
    DWORD_PTR defaultId = 0;
    SendMessageTimeoutA(s.dialog, DM_GETDEFID, 0, 0, SMTO_ABORTIFHUNG, kPatience, &defaultId);
    checks.Expect(HIWORD(defaultId) == DC_HASDEFID && LOWORD(defaultId) == IDC_EXIT,
                  "start-up: the exit button is the default button");
}

void CheckModeSwitch(Checks& checks, const Session& s, int checkbox, int textBox, int fileBox,
                     int browse, const char* name) {
    std::string prefix = std::string(name) + " switch: ";
    SetTextOf(s.Item(textBox), "typed before");
    s.Click(checkbox);
    checks.Expect(s.Checked(checkbox), prefix + "checkbox checked");
    checks.Expect(!s.Shown(textBox) && s.Shown(fileBox) && s.Shown(browse),
                  prefix + "file controls replace the text box");
    checks.Expect(s.FocusOn(fileBox), prefix + "focus in the file name box");
    s.Click(checkbox);
    checks.Expect(s.Shown(textBox) && !s.Shown(fileBox) && !s.Shown(browse),
                  prefix + "text box back");
    checks.Expect(s.FocusOn(textBox), prefix + "focus back in the text box");
    checks.ExpectText(TextOf(s.Item(textBox)), "typed before", prefix + "text box kept its text");
}

// Presses `button` with `input` in the input box and waits for the output box.
std::string RunToBox(const Session& s, int button, const std::string& input) {
    const std::string sentinel = "(waiting)";
    SetTextOf(s.Item(IDC_OUTPUT_TEXT), sentinel);
    SetTextOf(s.Item(IDC_INPUT_TEXT), input);
    PostClick(s.dialog, button);
    std::string output;
    WaitUntil([&] {
        output = TextOf(s.Item(IDC_OUTPUT_TEXT));
        return output != sentinel;
    });
    s.WaitUntilIdle();
    return output;
}

void CheckRunsToBox(Checks& checks, const Session& s) {
    struct Run {
        int button;
        const char* input;
        const char* output;
        const char* what;
    };
    const Run runs[] = {
        {IDC_BASE64_ENCODE, "Hello, Quillet!", "SGVsbG8sIFF1aWxsZXQh", "Base64 encode to the box"},
        {IDC_BASE64_DECODE, "SGVsbG8sIFF1aWxsZXQh", "Hello, Quillet!", "Base64 decode to the box"},
        {IDC_MD5, "abc", "900150983cd24fb0d6963f7d28e17f72", "MD5 of abc"},
        {IDC_MD5, "", "d41d8cd98f00b204e9800998ecf8427e", "MD5 of the empty box"},
        // The texts travel as GBK bytes, so these pin down the code page too.
        {IDC_QP_ENCODE, "数据=", "=CA=FD=BE=DD=3D", "QP encode of GBK text"},
        {IDC_QP_DECODE, "=CA=FD=BE=DD", "数据", "QP decode to GBK text"},
    };
    for (const Run& run : runs) {
        checks.ExpectText(RunToBox(s, run.button, run.input), run.output, run.what);
    }
    checks.Expect(s.MessageBoxes().empty(), "runs to the box show no message");

    struct Malformed {
        int button;
        const char* input;
        const char* message;
        const char* what;
    };
    const Malformed malformed[] = {
        {IDC_BASE64_DECODE, "abc def", kMsgBadBase64, "Base64 decode of a space"},
        {IDC_QP_DECODE, "abc=", kMsgBadQuotedPrintable, "QP decode of a final ="},
    };
    for (const Malformed& bad : malformed) {
        SetTextOf(s.Item(IDC_OUTPUT_TEXT), "kept");
        SetTextOf(s.Item(IDC_INPUT_TEXT), bad.input);
        PostClick(s.dialog, bad.button);
        checks.ExpectText(s.AnswerMessageBox(), bad.message, std::string(bad.what) + ": warning");
        checks.ExpectText(TextOf(s.Item(IDC_OUTPUT_TEXT)), "kept",
                          std::string(bad.what) + ": output kept");
    }
}

// Whether a temporary file of the writer is left in `folder`.
bool TemporaryFileLeftIn(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "qlt*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return true;
}

void CheckRunsToFile(Checks& checks, const Session& s, const std::string& workDir) {
    s.Click(IDC_OUTPUT_TO_FILE);
    SetTextOf(s.Item(IDC_OUTPUT_FILE), "");
    SetTextOf(s.Item(IDC_INPUT_TEXT), "Hello");
    PostClick(s.dialog, IDC_BASE64_ENCODE);
    checks.ExpectText(s.AnswerMessageBox(), kMsgEnterFileName, "to file, no name: warning");
    checks.Expect(s.FocusOn(IDC_OUTPUT_FILE), "to file, no name: focus in the name box");

    std::string output = workDir + "out.txt";
    SetTextOf(s.Item(IDC_OUTPUT_FILE), output);
    PostClick(s.dialog, IDC_BASE64_ENCODE);
    checks.ExpectText(s.AnswerMessageBox(), WithName(kMsgWriteSucceeded, output),
                      "to file: success message");
    checks.ExpectText(ReadBytes(output), "SGVsbG8=", "to file: the file holds the result");

    SetTextOf(s.Item(IDC_INPUT_TEXT), "Hi");
    PostClick(s.dialog, IDC_BASE64_ENCODE);
    s.AnswerMessageBox();
    checks.ExpectText(ReadBytes(output), "SGk=", "to file: an existing file is replaced");
    checks.Expect(!TemporaryFileLeftIn(workDir), "to file: no temporary file left");

    // Refused as a redirect would refuse it, and left as it was.
    std::string readOnly = workDir + "read-only.txt";
    WriteBytes(readOnly, "old");
    SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
    SetTextOf(s.Item(IDC_OUTPUT_FILE), readOnly);
    PostClick(s.dialog, IDC_BASE64_ENCODE);
    checks.ExpectText(s.AnswerMessageBox(), WithName(kMsgWriteFailed, readOnly),
                      "to a read-only file: failure message");
    checks.ExpectText(ReadBytes(readOnly), "old", "to a read-only file: the file is kept");
    checks.Expect(!TemporaryFileLeftIn(workDir), "to a read-only file: no temporary file left");
    SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);

    std::string unreachable = workDir + "no such folder\\out.txt";
    SetTextOf(s.Item(IDC_OUTPUT_FILE), unreachable);
    PostClick(s.dialog, IDC_MD5);
    checks.ExpectText(s.AnswerMessageBox(), WithName(kMsgWriteFailed, unreachable),
                      "to file in a missing folder: failure message");
    checks.Expect(s.FocusOn(IDC_OUTPUT_FILE), "to file in a missing folder: focus in the name box");
    s.Click(IDC_OUTPUT_TO_FILE);
}

void CheckRunsFromFile(Checks& checks, const Session& s, const std::string& workDir) {
    s.Click(IDC_INPUT_FROM_FILE);
    // CR LF, Ctrl-Z and a zero byte must all arrive as they are.
    std::string input = workDir + "input.bin";
    WriteBytes(input, std::string("line one\r\nline two\x1a\0tail\r\n", 26));
    SetTextOf(s.Item(IDC_INPUT_FILE), input);
    SetTextOf(s.Item(IDC_OUTPUT_TEXT), "(waiting)");
    PostClick(s.dialog, IDC_BASE64_ENCODE);
    WaitUntil([&] { return TextOf(s.Item(IDC_OUTPUT_TEXT)) != "(waiting)"; });
    s.WaitUntilIdle();
    checks.ExpectText(TextOf(s.Item(IDC_OUTPUT_TEXT)),
                      "bGluZSBvbmUNCmxpbmUgdHdvGgB0YWlsDQo=", "from file: every byte read");

    std::string missing = workDir + "missing.txt";
    SetTextOf(s.Item(IDC_INPUT_FILE), missing);
    PostClick(s.dialog, IDC_MD5);
    checks.ExpectText(s.AnswerMessageBox(), WithName(kMsgCannotReadFile, missing),
                      "from a missing file: warning");
    checks.Expect(s.FocusOn(IDC_INPUT_FILE), "from a missing file: focus in the name box");

    // Sizes past 32 bits: the low half alone would make the first a file of 10
    // bytes, and the second one whose size plus its NUL wraps to 0.
    for (long long size : {(1LL << 32) + 10, (1LL << 32) - 1}) {
        std::string huge = workDir + "huge" + std::to_string(size) + ".bin";
        std::string what = "from a sparse file of " + std::to_string(size) + " bytes: ";
        if (!MakeSparseFile(huge, size)) {
            checks.Expect(false, what + "made");
            continue;
        }
        SetTextOf(s.Item(IDC_INPUT_FILE), huge);
        PostClick(s.dialog, IDC_MD5);
        checks.ExpectText(s.AnswerMessageBox(), WithName(kMsgCannotReadFile, huge),
                          what + "refused");
        DeleteFileA(huge.c_str());
    }

    SetTextOf(s.Item(IDC_INPUT_FILE), "");
    PostClick(s.dialog, IDC_MD5);
    checks.ExpectText(s.AnswerMessageBox(), kMsgEnterFileName, "from file, no name: warning");
    // Left in file mode for the drops.
}

void CheckDrops(Checks& checks, const Session& s, const std::string& workDir) {
    std::string first = workDir + "first.txt";
    std::string second = workDir + "second.txt";
    WriteBytes(first, "数据\r\nsecond line");
    WriteBytes(second, "not this one");
    HANDLE process = s.process.hProcess;

    SetTextOf(s.Item(IDC_INPUT_TEXT), "untouched");
    SetTextOf(s.Item(IDC_INPUT_FILE), "");
    PostRemoteDrop(process, s.dialog, {first});
    WaitUntil([&] { return TextOf(s.Item(IDC_INPUT_FILE)) == first; });
    s.WaitUntilIdle();
    checks.ExpectText(TextOf(s.Item(IDC_INPUT_FILE)), first, "drop in file mode: name in the box");
    checks.ExpectText(TextOf(s.Item(IDC_INPUT_TEXT)), "untouched",
                      "drop in file mode: input box untouched");

    s.Click(IDC_INPUT_FROM_FILE);
    PostRemoteDrop(process, s.dialog, {first, second});
    WaitUntil([&] { return TextOf(s.Item(IDC_INPUT_TEXT)) != "untouched"; });
    s.WaitUntilIdle();
    checks.ExpectText(TextOf(s.Item(IDC_INPUT_TEXT)), "数据\r\nsecond line",
                      "drop of two files in text mode: the first one's contents");

    std::string folder = workDir.substr(0, workDir.size() - 1);
    struct WrongDrop {
        std::string path;
        const char* what;
    };
    const WrongDrop wrong[] = {
        {folder, "drop of a folder"},
        {workDir + "vanished.txt", "drop of a vanished file"},
        {workDir + std::string(340, 'x') + ".txt", "drop of a path over 299 bytes"},
    };
    for (const WrongDrop& drop : wrong) {
        PostRemoteDrop(process, s.dialog, {drop.path});
        checks.ExpectText(s.AnswerMessageBox(), kMsgWrongDrop,
                          std::string(drop.what) + ": warning");
    }
    checks.ExpectText(TextOf(s.Item(IDC_INPUT_TEXT)), "数据\r\nsecond line",
                      "wrong drops leave the input box alone");
}

void CheckEscape(Checks& checks, const Session& s) {
    PostMessageA(s.Item(IDC_INPUT_FROM_FILE), WM_KEYDOWN, VK_ESCAPE, 0);
    PostMessageA(s.Item(IDC_INPUT_FROM_FILE), WM_KEYUP, VK_ESCAPE, 0);
    PostMessageA(s.dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    Pause(500);
    checks.Expect(s.Running() && IsWindowVisible(s.dialog), "Escape leaves the dialog open");
}

// The window system's Open or Save dialog that a browse button opened.
HWND WaitForChooser(const Session& s) {
    HWND chooser = nullptr;
    WaitUntil([&] {
        for (HWND window :
             TopLevelWindows(s.process.dwProcessId, kDialogClass, nullptr, s.dialog)) {
            if (TextOf(window) != kAppCaption) chooser = window;
        }
        return chooser != nullptr;
    });
    return chooser;
}

// Types `name` into the chooser's file name field and confirms it.
void ConfirmInChooser(HWND chooser, const std::string& name) {
    HWND field = GetDlgItem(chooser, kFileNameCombo);
    if (field == nullptr) field = GetDlgItem(chooser, kFileNameEdit);
    SetTextOf(field, name);
    PostClick(chooser, IDOK);
}

void CheckFileChoosers(Checks& checks, const Session& s, const std::string& workDir) {
    s.Click(IDC_INPUT_FROM_FILE);
    SetTextOf(s.Item(IDC_INPUT_FILE), "as typed");
    PostClick(s.dialog, IDC_INPUT_BROWSE);
    HWND chooser = WaitForChooser(s);
    checks.Expect(chooser != nullptr, "input browse: the Open dialog appears");
    if (chooser != nullptr) {
        checks.ExpectText(TextOf(GetDlgItem(chooser, kFileTypeCombo)), "所有文件(*.*)",
                          "input browse: the one filter, all files");
        PostMessageA(chooser, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        WaitUntil([&] { return !IsWindow(chooser); });
        checks.ExpectText(TextOf(s.Item(IDC_INPUT_FILE)), "as typed",
                          "input browse, cancelled: name box unchanged");
    }

    std::string existing = workDir + "first.txt";
    PostClick(s.dialog, IDC_INPUT_BROWSE);
    chooser = WaitForChooser(s);
    if (chooser != nullptr) ConfirmInChooser(chooser, existing);
    WaitUntil([&] { return TextOf(s.Item(IDC_INPUT_FILE)) != "as typed"; });
    checks.ExpectText(TextOf(s.Item(IDC_INPUT_FILE)), existing,
                      "input browse: the chosen file in the name box");
    checks.Expect(s.Checked(IDC_INPUT_FROM_FILE), "input browse: the checkbox is left alone");
    s.Click(IDC_INPUT_FROM_FILE);

    s.Click(IDC_OUTPUT_TO_FILE);
    SetTextOf(s.Item(IDC_OUTPUT_FILE), "");
    PostClick(s.dialog, IDC_OUTPUT_BROWSE);
    chooser = WaitForChooser(s);
    checks.Expect(chooser != nullptr, "output browse: the Save dialog appears");
    if (chooser != nullptr) ConfirmInChooser(chooser, workDir + "report");
    WaitUntil([&] { return !TextOf(s.Item(IDC_OUTPUT_FILE)).empty(); });
    checks.ExpectText(TextOf(s.Item(IDC_OUTPUT_FILE)), workDir + "report.txt",
                      "output browse: a name without extension gets .txt");
    s.Click(IDC_OUTPUT_TO_FILE);
}

void CheckAboutFromButton(Checks& checks, const Session& s) {
    PostClick(s.dialog, IDC_ABOUT);
    HWND about = WaitForTopLevel(s.process.dwProcessId, kDialogClass, "关于", s.dialog);
    checks.Expect(about != nullptr, "About button: the About box appears, owned by the dialog");
    if (about == nullptr) return;
    checks.ExpectText(TextOf(GetDlgItem(about, IDOK)), "确定", "About box: OK button text");
    PostClick(about, IDOK);
    checks.Expect(WaitUntil([&] { return !IsWindow(about); }),
                  "About box: OK fades it out and ends it");
    checks.Expect(s.Running() && IsWindowVisible(s.dialog), "About box: the dialog stays");
}

}  // namespace

void CheckMainDialog(Checks& checks, const std::string& program, const std::string& workDir) {
    Session s;
    checks.Expect(Launch(s, program), "quillet.exe starts and shows its dialog");
    if (s.dialog != nullptr) {
        CheckStartUp(checks, s);
        CheckModeSwitch(checks, s, IDC_INPUT_FROM_FILE, IDC_INPUT_TEXT, IDC_INPUT_FILE,
                        IDC_INPUT_BROWSE, "input");
        CheckModeSwitch(checks, s, IDC_OUTPUT_TO_FILE, IDC_OUTPUT_TEXT, IDC_OUTPUT_FILE,
                        IDC_OUTPUT_BROWSE, "output");
        CheckRunsToBox(checks, s);
        CheckRunsToFile(checks, s, workDir);
        CheckRunsFromFile(checks, s, workDir);
        CheckDrops(checks, s, workDir);
        CheckEscape(checks, s);
        CheckFileChoosers(checks, s, workDir);
        CheckAboutFromButton(checks, s);
        PostClick(s.dialog, IDC_EXIT);
        checks.Expect(EndsWithZero(s), "the exit button ends the program with 0");
    }
    Finish(s);

    Session closing;
    if (Launch(closing, program)) {
        PostMessageA(closing.dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        checks.Expect(EndsWithZero(closing), "the title bar's close ends the program with 0");
    } else {
        checks.Expect(false, "quillet.exe starts a second time");
    }
    Finish(closing);
}

}  // namespace quillet::driver
