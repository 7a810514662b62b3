#include "shell/common/dropped_file.h"

#include "codec/byte_buffer.h"
#include "front/control_ids.h"
#include "front/messages.h"
#include "front/whole_file.h"
#include "platform/path_kind.h"

namespace quillet {

void HandleDroppedFile(DialogSurface& surface, const std::string& path) {
    // A longer path does not fit the name box's buffer, and cut short it could
    // name some other file: refuse it rather than cut it.
    bool fits = path.size() <= kFileNameCapacity - 1 && path.find('\0') == std::string::npos;
    if (!fits || path.empty() || platform::KindOfPath(path.c_str()) != platform::PathKind::kFile) {
        surface.Warn(kMsgWrongDrop);
        return;
    }
    if (surface.IsChecked(IDC_INPUT_FROM_FILE)) {
        surface.SetText(IDC_INPUT_FILE, path.c_str());
        return;
    }
    int32_t length = 0;
    OwnedByteBuffer contents(ReadWholeFile(path.c_str(), &length));
    // A file that cannot be read is passed over without a word.
    if (contents) surface.SetText(IDC_INPUT_TEXT, reinterpret_cast<const char*>(contents.get()));
}

}  // namespace quillet
