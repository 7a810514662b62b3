#include "shell/common/dropped_file.h"

#include <sys/stat.h>

#include "codec/byte_buffer.h"
#include "front/control_ids.h"
#include "front/messages.h"
#include "front/whole_file.h"

namespace quillet {

void HandleDroppedFile(DialogSurface& surface, const std::string& path) {
    // A longer path does not fit the name box's buffer, and cut short it could
    // name some other file: refuse it rather than cut it.
    bool fits = path.size() <= kFileNameCapacity - 1 && path.find('\0') == std::string::npos;
    struct stat info {};
    if (!fits || path.empty() || stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) {
        surface.Warn(kMsgWrongDrop);
        return;
    }
    if (surface.IsChecked(IDC_INPUT_FROM_FILE)) {
        surface.SetText(IDC_INPUT_FILE, path.c_str());
        return;
    }
    int32_t length = 0;
    OwnedByteBuffer contents(ReadWholeFile(path.c_str(), &length));
    if (contents) surface.SetText(IDC_INPUT_TEXT, reinterpret_cast<const char*>(contents.get()));
}

}  // namespace quillet
