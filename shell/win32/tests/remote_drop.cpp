#include "shell/win32/tests/remote_drop.h"

#include <shlobj.h>

#include <cstring>

namespace quillet::driver {

bool PostRemoteDrop(HANDLE process, HWND dialog, const std::vector<std::string>& paths) {
    DROPFILES header{};
    header.pFiles = sizeof header;
    header.fWide = FALSE;
    std::string block(reinterpret_cast<const char*>(&header), sizeof header);
    for (const std::string& path : paths) block.append(path.c_str(), path.size() + 1);
    block.push_back('\0');

    void* remote =
        VirtualAllocEx(process, nullptr, block.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (remote == nullptr) return false;
    SIZE_T written = 0;
    if (!WriteProcessMemory(process, remote, block.data(), block.size(), &written) ||
        written != block.size()) {
        return false;
    }
    return PostMessageA(dialog, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0) != 0;
}

}  // namespace quillet::driver
