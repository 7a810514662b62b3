// The window's file-to-file path, timed inside one process: OnCommand with
// both "from file" and "to file" ticked, against the least any such path must
// do, a bare ReadWholeFile and WriteWholeFile of a file of the result's size.
//   window_path_bench window COMMAND INPUT OUTPUT
//   window_path_bench copy INPUT OUTPUT
//   window_path_bench read INPUT
// COMMAND is base64-encode, base64-decode, qp-encode, qp-decode or md5. Prints
// the wall time and the CPU time (user and system) of the work in seconds, and
// the peak resident memory of the process in KiB.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "codec/byte_buffer.h"
#include "front/command_dispatch.h"
#include "front/control_ids.h"
#include "front/dialog_surface.h"
#include "front/whole_file.h"

namespace {

using quillet::DialogSurface;

// A dialog with both file boxes ticked and filled in; the first warning makes
// the run fail.
class FileToFileSurface : public DialogSurface {
public:
    FileToFileSurface(const char* input, const char* output) : input_(input), output_(output) {}

    bool failed = false;

    bool IsChecked(int id) override {
        return id == quillet::IDC_INPUT_FROM_FILE || id == quillet::IDC_OUTPUT_TO_FILE;
    }
    int32_t TextLength(int id) override { return static_cast<int32_t>(std::strlen(Text(id))); }
    int32_t GetText(int id, char* buffer, int32_t capacity) override {
        if (capacity <= 0) return 0;
        std::snprintf(buffer, static_cast<size_t>(capacity), "%s", Text(id));
        return static_cast<int32_t>(std::strlen(buffer));
    }
    void SetText(int, const char*) override {}
    void SetVisible(int, bool) override {}
    void Focus(int) override {}
    void Warn(const char* text) override {
        std::fprintf(stderr, "warning: %s\n", text);
        failed = true;
    }
    void Inform(const char*) override {}
    void PostClose() override {}
    intptr_t RunModal(int) override { return 0; }
    bool ChooseFile(bool, const char*, const char*, const char*, char*, int32_t) override {
        return false;
    }

private:
    const char* Text(int id) const {
        if (id == quillet::IDC_INPUT_FILE) return input_;
        if (id == quillet::IDC_OUTPUT_FILE) return output_;
        return "";
    }
    const char* input_;
    const char* output_;
};

int ControlOf(const std::string& command) {
    if (command == "base64-encode") return quillet::IDC_BASE64_ENCODE;
    if (command == "base64-decode") return quillet::IDC_BASE64_DECODE;
    if (command == "qp-encode") return quillet::IDC_QP_ENCODE;
    if (command == "qp-decode") return quillet::IDC_QP_DECODE;
    if (command == "md5") return quillet::IDC_MD5;
    return 0;
}

bool Copy(const char* input, const char* output) {
    int32_t length = 0;
    quillet::OwnedByteBuffer block(quillet::ReadWholeFile(input, &length));
    return block && (output == nullptr || quillet::WriteWholeFile(output, block.get(), length));
}

int Usage() {
    std::fputs(
        "usage: window_path_bench window COMMAND INPUT OUTPUT\n"
        "       window_path_bench copy INPUT OUTPUT\n"
        "       window_path_bench read INPUT\n",
        stderr);
    return 2;
}

}  // namespace

double CpuSeconds() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string mode = argv[1];
    const double cpuStart = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    bool done = false;
    if (mode == "window" && argc == 5 && ControlOf(argv[2]) != 0) {
        FileToFileSurface surface(argv[3], argv[4]);
        quillet::OnCommand(surface, static_cast<uintptr_t>(ControlOf(argv[2])), 0);
        done = !surface.failed;
    } else if (mode == "copy" && argc == 4) {
        done = Copy(argv[2], argv[3]);
    } else if (mode == "read" && argc == 3) {
        done = Copy(argv[2], nullptr);
    } else {
        return Usage();
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const double cpu = CpuSeconds() - cpuStart;
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%.6f %.6f %ld\n", elapsed.count(), cpu, usage.ru_maxrss);
    return done ? 0 : 1;
}
