#include "shell/win32/tests/text_box_checks.h"

#include <string>

#include "codec/md5.h"
#include "shell/win32/tests/clipboard.h"
#include "shell/win32/tests/session.h"

namespace quillet::driver {
namespace {

std::string Md5Of(const std::string& bytes) {
    Md5Digest digest;
    TextString text = digest.Compute(reinterpret_cast<const unsigned char*>(bytes.data()),
                                     static_cast<uint32_t>(bytes.size()));
    return std::string(text.chars, text.length);
}

DWORD_PTR Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kPatience, &result);
    return result;
}

// Sends what the keyboard makes of Ctrl+<letter>.
void PressCtrl(HWND window, char letter) {
    Send(window, WM_CHAR, static_cast<WPARAM>(letter - 'A' + 1));
}

// Presses `button` and waits until the output box no longer shows `before`.
std::string RunAndWaitForOutput(const Session& s, int button) {
    const std::string sentinel = "(waiting)";
    SetTextOf(s.Item(IDC_OUTPUT_TEXT), sentinel);
    PostClick(s.dialog, button);
    std::string output;
    WaitUntil([&] {
        output = TextOf(s.Item(IDC_OUTPUT_TEXT));
        return output != sentinel;
    });
    return output;
}

void CheckLongPaste(Checks& checks, const Session& s) {
    // Lines of a Base64 attachment, CR LF each: 100,000 characters in all.
    std::string pasted;
    for (int line = 0; pasted.size() < 100000; ++line) {
        std::string row = "TGluZSAj" + std::to_string(100000 + line);
        row.resize(76, 'Q');
        pasted += row + "\r\n";
    }
    pasted.resize(100000);
    HWND input = s.Item(IDC_INPUT_TEXT);
    SetTextOf(input, "");
    checks.Expect(PutOnClipboard(CF_TEXT, pasted), "long paste: the text is on the clipboard");
    Send(input, WM_PASTE);
    checks.Expect(Send(input, WM_GETTEXTLENGTH) == pasted.size(),
                  "long paste: all 100,000 characters in the input box");
    checks.ExpectText(RunAndWaitForOutput(s, IDC_MD5), Md5Of(pasted),
                      "long paste: MD5 of all of it");
}

void CheckSelectAllInInput(Checks& checks, const Session& s) {
    HWND input = s.Item(IDC_INPUT_TEXT);
    SetTextOf(input, "数据 to select");
    Send(input, EM_SETSEL, 3, 3);
    PressCtrl(input, 'A');
    DWORD start = 0;
    DWORD end = 0;
    Send(input, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    checks.Expect(start == 0 && end == 12, "Ctrl+A in the input box selects all of it");
    checks.ExpectText(TextOf(input), "数据 to select", "Ctrl+A in the input box types nothing");
}

}  // namespace

void CheckTextBoxes(Checks& checks, const std::string& program, const std::string& /*workDir*/) {
    Session s;
    checks.Expect(Launch(s, program), "text boxes: quillet.exe starts");
    if (s.dialog != nullptr) {
        CheckLongPaste(checks, s);
        CheckSelectAllInInput(checks, s);
        PostMessageA(s.dialog, WM_CLOSE, 0, 0);
        checks.Expect(EndsWithZero(s), "text boxes: the program ends with 0");
    }
    Finish(s);
}

}  // namespace quillet::driver
