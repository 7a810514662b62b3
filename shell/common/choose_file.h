#pragma once

#include <cstdint>
#include <cstring>

namespace quillet {

// The front end's ChooseFile over a shell's file chooser, which is built as
// Chooser(open, owner, filter, defaultExtension, initialFileName) and offers
// Show() (true when a file was confirmed) and GetPath(). A path the caller
// cannot hold whole is refused like a cancel: cut, it would name another file.
template <typename Chooser, typename Owner>
bool ChooseFileWith(Owner owner, bool open, const char* filter, const char* defaultExtension,
                    const char* initialFileName, char* path, int32_t capacity) {
    Chooser chooser(open, owner, filter, defaultExtension, initialFileName);
    if (!chooser.Show()) return false;
    size_t length = std::strlen(chooser.GetPath());
    if (capacity <= 0 || length >= static_cast<size_t>(capacity)) return false;
    std::memcpy(path, chooser.GetPath(), length + 1);
    return true;
}

}  // namespace quillet
