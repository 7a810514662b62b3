#include "shell/win32/tests/busy_window_checks.h"

#include <string>

#include "front/messages.h"
#include "shell/win32/tests/session.h"

namespace quillet::driver {
namespace {

// Zero bytes enough to keep a run busy for a good while after the presses
// that follow it have been handled.
constexpr long long kLongInputSize = 200LL << 20;
// MD5 of kLongInputSize zero bytes.
constexpr char kLongInputDigest[] = "3566de3a97906edb98d004d6b947ae9b";

void CheckPressesIgnored(Checks& checks, const Session& s, const std::string& input) {
    s.Click(IDC_INPUT_FROM_FILE);
    SetTextOf(s.Item(IDC_INPUT_FILE), input);
    SetTextOf(s.Item(IDC_OUTPUT_TEXT), "(waiting)");
    // All queued at once: the first starts the run, the others come while it runs.
    PostClick(s.dialog, IDC_MD5);
    PostClick(s.dialog, IDC_OUTPUT_TO_FILE);
    PostClick(s.dialog, IDC_INPUT_FROM_FILE);
    PostClick(s.dialog, IDC_BASE64_ENCODE);
    PostClick(s.dialog, IDC_EXIT);
    // Enter, which presses the default button, "退出".
    PostMessageA(s.dialog, WM_COMMAND, MAKEWPARAM(IDC_EXIT, BN_CLICKED), 0);
    std::string output;
    WaitUntil([&] { return (output = TextOf(s.Item(IDC_OUTPUT_TEXT))) != "(waiting)"; });
    s.WaitUntilIdle();
    Pause(500);
    checks.ExpectText(TextOf(s.Item(IDC_OUTPUT_TEXT)), kLongInputDigest,
                      "busy: only the first run took place");
    checks.Expect(s.Checked(IDC_INPUT_FROM_FILE) && !s.Checked(IDC_OUTPUT_TO_FILE),
                  "busy: checkbox presses left the boxes as they were");
    checks.Expect(s.Shown(IDC_INPUT_FILE) && s.Shown(IDC_OUTPUT_TEXT),
                  "busy: the shown controls stayed");
    checks.Expect(s.Running() && s.MessageBoxes().empty(),
                  "busy: neither the exit button nor Enter ended the program");
    s.Click(IDC_OUTPUT_TO_FILE);
    checks.Expect(s.Checked(IDC_OUTPUT_TO_FILE) && s.Shown(IDC_OUTPUT_FILE),
                  "after the run: the checkboxes answer again");
}

void CheckCloseWhileBusy(Checks& checks, const std::string& program, const std::string& input,
                         const std::string& workDir) {
    Session s;
    if (!Launch(s, program)) {
        checks.Expect(false, "close while busy: quillet.exe starts");
        return;
    }
    std::string output = workDir + "digest-before-close.txt";
    s.Click(IDC_INPUT_FROM_FILE);
    s.Click(IDC_OUTPUT_TO_FILE);
    SetTextOf(s.Item(IDC_INPUT_FILE), input);
    SetTextOf(s.Item(IDC_OUTPUT_FILE), output);
    PostClick(s.dialog, IDC_MD5);
    PostMessageA(s.dialog, WM_CLOSE, 0, 0);
    checks.Expect(
        WaitUntil([&] { return !(GetWindowLongA(s.dialog, GWL_EXSTYLE) & WS_EX_ACCEPTFILES); }),
        "busy: the window takes no dropped files");
    checks.ExpectText(s.AnswerMessageBox(), WithName(kMsgWriteSucceeded, output),
                      "close while busy: the run goes on to its message");
    checks.Expect(EndsWithZero(s), "close while busy: the program ends with 0 after the run");
    checks.ExpectText(ReadBytes(output), kLongInputDigest,
                      "close while busy: the run's file is written");
    Finish(s);
}

}  // namespace

void CheckBusyWindow(Checks& checks, const std::string& program, const std::string& workDir) {
    std::string input = workDir + "long-run.bin";
    if (!MakeSparseFile(input, kLongInputSize)) {
        checks.Expect(false, "busy: the long input file is made");
        return;
    }
    Session s;
    checks.Expect(Launch(s, program), "busy: quillet.exe starts");
    if (s.dialog != nullptr) {
        CheckPressesIgnored(checks, s, input);
        PostMessageA(s.dialog, WM_CLOSE, 0, 0);
        checks.Expect(EndsWithZero(s), "busy: the program ends with 0");
    }
    Finish(s);
    CheckCloseWhileBusy(checks, program, input, workDir);
    DeleteFileA(input.c_str());
}

}  // namespace quillet::driver
