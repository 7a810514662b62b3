#pragma once

#include <cstdint>

namespace quillet {

// The operations on the main dialog that the front end needs. The window shell
// implements them over its real controls; tests fake them. Text is bytes in the
// process's multibyte encoding; nothing here converts character sets.
class DialogSurface {
public:
    virtual ~DialogSurface() = default;

    // True only when the checkbox is checked (an indeterminate state is not).
    virtual bool IsChecked(int id) = 0;
    // Length in bytes of the control's text, without terminator.
    virtual int32_t TextLength(int id) = 0;
    // Copies at most capacity - 1 bytes and always a terminating NUL (when
    // capacity > 0). Returns the number of bytes copied.
    virtual int32_t GetText(int id, char* buffer, int32_t capacity) = 0;
    // Replaces the control's text with a NUL-terminated byte string.
    virtual void SetText(int id, const char* text) = 0;
    virtual void SetVisible(int id, bool shown) = 0;
    virtual void Focus(int id) = 0;
    // Modal message boxes owned by the dialog, OK only, caption "Quillet".
    virtual void Warn(const char* text) = 0;
    virtual void Inform(const char* text) = 0;
    // The dialog receives its close message after the current command returns.
    virtual void PostClose() = 0;
    // Runs the dialog `templateId` modally, owned by the main dialog, and
    // returns its result once it ends.
    virtual intptr_t RunModal(int templateId) = 0;
    // Shows the system's Open (open = true) or Save dialog, owned by the main
    // dialog, with a filter list in "label\0pattern\0\0" form, the extension added
    // to names typed without one, and the initial file name. On confirmation
    // copies the chosen path (NUL-terminated) into `path` and returns true;
    // returns false on cancel or failure, leaving `path` alone.
    virtual bool ChooseFile(bool open, const char* filter, const char* defaultExtension,
                            const char* initialFileName, char* path, int32_t capacity) = 0;
};

}  // namespace quillet
