#include "shell/win32/tests/text_box_checks.h"

#include <cstdio>
#include <string>
#include <utility>

#include "codec/base64.h"
#include "codec/byte_buffer.h"
#include "codec/md5.h"
#include "shell/win32/tests/answer_probe.h"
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
    SetTextOf(s.Item(IDC_OUTPUT_TEXT), "(waiting)");
    checks.Expect(PutOnClipboard(CF_TEXT, pasted), "long paste: the text is on the clipboard");
    Send(input, WM_PASTE);
    checks.Expect(Send(input, WM_GETTEXTLENGTH) == pasted.size(),
                  "long paste: all 100,000 characters in the input box");
    PostClick(s.dialog, IDC_MD5);
    std::string digest;
    WaitUntil([&] { return (digest = TextOf(s.Item(IDC_OUTPUT_TEXT))) != "(waiting)"; });
    s.WaitUntilIdle();
    checks.ExpectText(digest, Md5Of(pasted), "long paste: MD5 of all of it");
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

// Random bytes, the same on every run; none of them zero when asked.
std::string RandomBytes(size_t size, bool zeroes) {
    std::string bytes(size, '\0');
    uint32_t state = 2463534242u;
    for (char& byte : bytes) {
        do {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            byte = static_cast<char>(state >> 11);
        } while (!zeroes && byte == 0);
    }
    return bytes;
}

std::string Base64Of(const std::string& bytes) {
    int32_t length = 0;
    OwnedByteBuffer encoded(Base64EncodeAlloc(reinterpret_cast<const unsigned char*>(bytes.data()),
                                              static_cast<int32_t>(bytes.size()), &length));
    return encoded ? std::string(reinterpret_cast<const char*>(encoded.get()), length) : "";
}

void CheckTabLeavesOutput(Checks& checks, const Session& s) {
    // A round of the checkbox leaves the focus in the output box.
    s.Click(IDC_OUTPUT_TO_FILE);
    s.Click(IDC_OUTPUT_TO_FILE);
    checks.Expect(s.FocusOn(IDC_OUTPUT_TEXT), "the output box takes the focus");
    PostMessageA(s.Item(IDC_OUTPUT_TEXT), WM_KEYDOWN, VK_TAB, 0);
    PostMessageA(s.Item(IDC_OUTPUT_TEXT), WM_KEYUP, VK_TAB, 0);
    checks.Expect(s.FocusOn(IDC_BASE64_ENCODE), "Tab leaves the output box for the next button");
    s.Click(IDC_OUTPUT_TO_FILE);
    s.Click(IDC_OUTPUT_TO_FILE);
    PostMessageA(s.Item(IDC_OUTPUT_TEXT), WM_KEYDOWN, VK_RETURN, 0);
    PostMessageA(s.Item(IDC_OUTPUT_TEXT), WM_KEYUP, VK_RETURN, 0);
    Pause(300);
    checks.Expect(s.Running() && s.FocusOn(IDC_OUTPUT_TEXT),
                  "Enter in the output box does not press the exit button");
}

// Runs `button` over `input` and waits for a result of `length` bytes.
void RunToBoxOfLength(const Session& s, int button, const std::string& input, size_t length) {
    HWND output = s.Item(IDC_OUTPUT_TEXT);
    SetTextOf(output, "");
    SetTextOf(s.Item(IDC_INPUT_TEXT), input);
    PostClick(s.dialog, button);
    WaitUntil([&] { return Send(output, WM_GETTEXTLENGTH) == length; });
    s.WaitUntilIdle();
}

// Selects all of the output box with Ctrl+A and copies it with Ctrl+C.
void SelectAndCopyOutput(const Session& s) {
    HWND output = s.Item(IDC_OUTPUT_TEXT);
    EmptyTheClipboard();
    PressCtrl(output, 'A');
    PressCtrl(output, 'C');
}

void CheckLargeResultCopied(Checks& checks, const Session& s, const std::string& workDir) {
    std::string input = workDir + "large.bin";
    std::string bytes = RandomBytes(7500000, true);
    WriteBytes(input, bytes);
    std::string expected = Base64Of(bytes);
    s.Click(IDC_INPUT_FROM_FILE);
    SetTextOf(s.Item(IDC_INPUT_FILE), input);
    HWND output = s.Item(IDC_OUTPUT_TEXT);
    SetTextOf(output, "");
    AnswerProbe probe(s.dialog);
    PostClick(s.dialog, IDC_BASE64_ENCODE);
    bool shown = WaitUntil([&] { return Send(output, WM_GETTEXTLENGTH) == expected.size(); });
    s.WaitUntilIdle();
    // A figure for the log, not a check: timings depend on the machine.
    std::printf("     longest wait for WM_NULL during the 10 MB run: %.2f s\n",
                probe.Stop() / 1000);
    checks.Expect(shown, "10 MB result: all of it in the output box");
    SelectAndCopyOutput(s);
    DWORD start = 1;
    DWORD end = 0;
    Send(output, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    checks.Expect(start == 0 && end == expected.size(), "Ctrl+A in the output box selects all");
    std::string copied = ClipboardBytes(CF_TEXT);
    checks.Expect(copied == expected, "10 MB result: Ctrl+C copies its bytes exactly (" +
                                          std::to_string(copied.size()) + " of " +
                                          std::to_string(expected.size()) + ")");
    s.Click(IDC_INPUT_FROM_FILE);
    DeleteFileA(input.c_str());
}

void CheckForeignResults(Checks& checks, const Session& s) {
    struct Result {
        const char* input;
        std::string bytes;
        std::string shown;  // UTF-8
        const char* what;
    };
    std::string random = RandomBytes(3000, false);
    const Result results[] = {
        {"=E3=80=82", "\xE3\x80\x82", "\xE3\x80\x82", "a UTF-8 result"},
        {"=CA=FD=BE=DD", "\xCA\xFD\xBE\xDD", "\xE6\x95\xB0\xE6\x8D\xAE", "a GBK result"},
    };
    // Read back through the clipboard: another process's WM_GETTEXT passes
    // through UTF-16 and the code page, which would change the bytes.
    for (const Result& result : results) {
        RunToBoxOfLength(s, IDC_QP_DECODE, result.input, result.bytes.size());
        SelectAndCopyOutput(s);
        checks.ExpectText(ClipboardBytes(CF_TEXT), result.bytes,
                          std::string(result.what) + ": copied as its bytes");
        checks.ExpectText(ClipboardBytes(CF_UNICODETEXT), Utf16Bytes(result.shown, CP_UTF8),
                          std::string(result.what) + ": copied as the text shown");
    }
    // Neither UTF-8 nor GB18030: every byte stays, and shows.
    RunToBoxOfLength(s, IDC_BASE64_DECODE, Base64Of(random), random.size());
    SelectAndCopyOutput(s);
    checks.Expect(ClipboardBytes(CF_TEXT) == random, "random bytes: copied exactly");
    checks.Expect(ClipboardBytes(CF_UNICODETEXT).size() >= 2 * 1000,
                  "random bytes: copied as shown, none lost");
}

std::pair<DWORD, DWORD> SelectionOf(HWND box) {
    DWORD start = 0;
    DWORD end = 0;
    Send(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
}

// The mouse and the keys that need no modifier, on a text of two lines.
void CheckOutputSelection(Checks& checks, const Session& s) {
    HWND output = s.Item(IDC_OUTPUT_TEXT);
    RunToBoxOfLength(s, IDC_QP_DECODE, "abc=0D=0Adef", 8);
    Send(output, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
    Send(output, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, 2000));
    Send(output, WM_LBUTTONUP, 0, MAKELPARAM(300, 2000));
    checks.Expect(SelectionOf(output) == std::make_pair<DWORD, DWORD>(0, 8),
                  "output view: a drag past the end selects all of it");
    Send(output, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(1, 1));
    checks.Expect(SelectionOf(output) == std::make_pair<DWORD, DWORD>(0, 5),
                  "output view: a double click selects the line and its break");
    struct Key {
        WPARAM key;
        DWORD caret;
    };
    // From the end of the selection, the caret after each key.
    const Key keys[] = {{VK_END, 8},  {VK_HOME, 5}, {VK_LEFT, 3},
                        {VK_DOWN, 8}, {VK_UP, 3},   {VK_RIGHT, 5}};
    for (const Key& key : keys) {
        Send(output, WM_KEYDOWN, key.key, 0);
        auto [start, end] = SelectionOf(output);
        checks.Expect(start == key.caret && end == key.caret,
                      "output view: key " + std::to_string(key.key) + " puts the caret at " +
                          std::to_string(key.caret) + " (got " + std::to_string(start) + ", " +
                          std::to_string(end) + ")");
    }
}

}  // namespace

void CheckTextBoxes(Checks& checks, const std::string& program, const std::string& workDir) {
    Session s;
    checks.Expect(Launch(s, program), "text boxes: quillet.exe starts");
    if (s.dialog != nullptr) {
        CheckLongPaste(checks, s);
        CheckSelectAllInInput(checks, s);
        checks.ExpectText(ClassOf(s.Item(IDC_OUTPUT_TEXT)), "QuilletOutputView",
                          "the output box is the output view");
        CheckTabLeavesOutput(checks, s);
        CheckForeignResults(checks, s);
        CheckOutputSelection(checks, s);
        CheckLargeResultCopied(checks, s, workDir);
        PostMessageA(s.dialog, WM_CLOSE, 0, 0);
        checks.Expect(EndsWithZero(s), "text boxes: the program ends with 0");
    }
    Finish(s);
}

}  // namespace quillet::driver
