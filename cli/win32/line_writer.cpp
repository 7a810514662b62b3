#include "cli/md5sum/line_writer.h"

#include <windows.h>

#include <algorithm>

namespace quillet::cli {

// A pipe and a console may be shared with other runs; a file is written at
// its own position.
bool LineWriter::OutputMayBeShared() {
    const DWORD type = GetFileType(GetStdHandle(STD_OUTPUT_HANDLE));
    return type == FILE_TYPE_PIPE || type == FILE_TYPE_CHAR;
}

bool LineWriter::WriteOut(const char* data, size_t size) {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == nullptr || output == INVALID_HANDLE_VALUE) {
        error_ = ERROR_INVALID_HANDLE;
        return false;
    }
    while (size > 0) {
        const DWORD wanted = static_cast<DWORD>(std::min<size_t>(size, DWORD{1} << 30));
        DWORD put = 0;
        if (!WriteFile(output, data, wanted, &put, nullptr)) {
            error_ = static_cast<int>(GetLastError());
            return false;
        }
        if (put == 0) {
            error_ = ERROR_WRITE_FAULT;
            return false;
        }
        data += put;
        size -= put;
    }
    return true;
}

}  // namespace quillet::cli
