#include "shell/win32/tests/window_measures.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "shell/win32/tests/answer_probe.h"
#include "shell/win32/tests/clipboard.h"
#include "shell/win32/tests/remote_drop.h"
#include "shell/win32/tests/session.h"

// After <windows.h>, whose types it uses.
#include <psapi.h>

namespace quillet::driver {
namespace {

// Longer than any run measured here may take.
constexpr DWORD kLongestRun = 30 * 60 * 1000;

// Random bytes, the same on every run.
std::string RandomBytes(size_t size) {
    std::string bytes(size, '\0');
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (char& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

// Mail text: lines of printable ASCII, CR LF each.
std::string MailText(size_t size) {
    std::string text;
    text.reserve(size + 80);
    for (size_t line = 0; text.size() < size; ++line) {
        std::string row = "Line " + std::to_string(line) + " of a long mail, written as mail is. ";
        row.resize(72, '.');
        text += row + "\r\n";
    }
    text.resize(size);
    return text;
}

double PeakMegabytes(HANDLE process) {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(process, &counters, sizeof counters)) return -1;
    return static_cast<double>(counters.PeakWorkingSetSize) / 1e6;
}

// The box's line count, which a text set at once changes at once. Its text
// length would do as well, were it not that the window system answers another
// process's question about the length by fetching the whole text and
// converting it, a cost of its own for hundreds of megabytes.
DWORD_PTR LinesIn(HWND box) {
    DWORD_PTR lines = 0;
    SendMessageTimeoutA(box, EM_GETLINECOUNT, 0, 0, SMTO_NORMAL, kLongestRun, &lines);
    return lines;
}

struct Figures {
    double seconds = -1;
    double longestWaitSeconds = -1;
    double peakMegabytes = -1;
};

// Starts the program afresh, sets it up, then times `start` until `done`
// holds, with the answer probe running.
Figures Measure(const std::string& program, const std::function<void(const Session&)>& setUp,
                const std::function<void(const Session&)>& start,
                const std::function<bool(const Session&)>& done) {
    Figures figures;
    Session s;
    if (!Launch(s, program)) return figures;
    setUp(s);
    AnswerProbe probe(s.dialog);
    double started = NowMs();
    start(s);
    if (WaitUntil([&] { return done(s); }, kLongestRun)) {
        figures.seconds = (NowMs() - started) / 1000;
    }
    figures.longestWaitSeconds = probe.Stop() / 1000;
    figures.peakMegabytes = PeakMegabytes(s.process.hProcess);
    // Whatever was left on screen, the program ends here.
    Finish(s);
    return figures;
}

void Print(const char* what, const Figures& figures) {
    std::printf("| %-44s | %7.2f s | %7.2f s | %7.0f MB |\n", what, figures.seconds,
                figures.longestWaitSeconds, figures.peakMegabytes);
    std::fflush(stdout);
}

// Base64 of `input`, to the box or to a file.
void MeasureEncode(const std::string& program, const std::string& input, const std::string& workDir,
                   const char* size) {
    std::string output = workDir + "measured.txt";
    auto fromFile = [&](const Session& s) {
        s.Click(IDC_INPUT_FROM_FILE);
        SetTextOf(s.Item(IDC_INPUT_FILE), input);
    };
    auto toFile = [&](const Session& s) {
        fromFile(s);
        s.Click(IDC_OUTPUT_TO_FILE);
        SetTextOf(s.Item(IDC_OUTPUT_FILE), output);
    };
    auto click = [](const Session& s) { PostClick(s.dialog, IDC_BASE64_ENCODE); };
    Figures box = Measure(program, fromFile, click,
                          [](const Session& s) { return LinesIn(s.Item(IDC_OUTPUT_TEXT)) > 1; });
    Figures file =
        Measure(program, toFile, click, [](const Session& s) { return !s.MessageBoxes().empty(); });
    Print((std::string(size) + " Base64 result into the box").c_str(), box);
    Print((std::string(size) + " Base64 result into a file").c_str(), file);
    DeleteFileA(output.c_str());
}

void MeasureDrop(const std::string& program, const std::string& workDir, size_t size,
                 const char* what) {
    std::string path = workDir + "dropped.txt";
    WriteBytes(path, MailText(size));
    Figures dropped = Measure(
        program, [](const Session&) {},
        [&](const Session& s) { PostRemoteDrop(s.process.hProcess, s.dialog, {path}); },
        [](const Session& s) { return LinesIn(s.Item(IDC_INPUT_TEXT)) > 1; });
    Print(what, dropped);
    DeleteFileA(path.c_str());
}

void MeasurePaste(const std::string& program) {
    std::string pasted = MailText(100000);
    PutOnClipboard(CF_TEXT, pasted);
    Figures paste = Measure(
        program, [](const Session&) {},
        [](const Session& s) {
            DWORD_PTR ignored = 0;
            SendMessageTimeoutA(s.Item(IDC_INPUT_TEXT), WM_PASTE, 0, 0, SMTO_NORMAL, kLongestRun,
                                &ignored);
            SetTextOf(s.Item(IDC_OUTPUT_TEXT), "(waiting)");
            PostClick(s.dialog, IDC_MD5);
        },
        [](const Session& s) { return TextOf(s.Item(IDC_OUTPUT_TEXT)).size() == 32; });
    Print("100,000-character paste, then MD5", paste);
}

}  // namespace

void ShowLargeResult(const std::string& program, const std::string& workDir) {
    Session s;
    if (!Launch(s, program)) return;
    std::string input = workDir + "shown-input.bin";
    WriteBytes(input, RandomBytes(7500000));
    s.Click(IDC_INPUT_FROM_FILE);
    SetTextOf(s.Item(IDC_INPUT_FILE), input);
    PostClick(s.dialog, IDC_BASE64_ENCODE);
    HWND output = s.Item(IDC_OUTPUT_TEXT);
    WaitUntil([&] { return LinesIn(output) > 1; }, kLongestRun);
    // Down a page and a half, then a selection dragged over three lines.
    for (int line = 0; line < 20; ++line) PostMessageA(output, WM_VSCROLL, SB_LINEDOWN, 0);
    PostMessageA(output, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 20));
    PostMessageA(output, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 50));
    PostMessageA(output, WM_LBUTTONUP, 0, MAKELPARAM(200, 50));
    WaitForSingleObject(s.process.hProcess, 120000);
    Finish(s);
    DeleteFileA(input.c_str());
}

void MeasureWindow(const std::string& program, const std::string& workDir) {
    std::printf("| %-44s | %9s | %9s | %10s |\n", "run", "time", "WM_NULL", "peak memory");
    std::printf("|%s|%s|%s|%s|\n", std::string(46, '-').c_str(), std::string(11, '-').c_str(),
                std::string(11, '-').c_str(), std::string(12, '-').c_str());
    MeasurePaste(program);

    // 57 input bytes make a 76-character line and its CR LF.
    struct Size {
        size_t inputBytes;
        const char* name;
    };
    for (const Size& size : {Size{7500000, "10 MB"}, Size{75000000, "100 MB"}}) {
        std::string input = workDir + "measured-input.bin";
        WriteBytes(input, RandomBytes(size.inputBytes));
        MeasureEncode(program, input, workDir, size.name);
        DeleteFileA(input.c_str());
    }
    MeasureDrop(program, workDir, 10000000, "10 MB mail text dropped into the input box");
    MeasureDrop(program, workDir, 100000000, "100 MB mail text dropped into the input box");
}

}  // namespace quillet::driver
