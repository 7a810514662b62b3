#include "front/io_routing.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "front/control_ids.h"
#include "front/messages.h"
#include "front/whole_file.h"

namespace quillet {
namespace {

// Length of the longest prefix of `name` that fits in `room` bytes without
// ending inside a multibyte character of the current locale (UTF-8 here, the
// ANSI code page on Windows). Bytes that form no character count one each.
size_t WholeCharacterPrefix(const char* name, size_t length, size_t room) {
    if (length <= room) return length;
    std::mbstate_t state{};
    size_t taken = 0;
    while (taken < room) {
        size_t step = std::mbrlen(name + taken, length - taken, &state);
        if (step == static_cast<size_t>(-1) || step == static_cast<size_t>(-2) || step == 0) {
            step = 1;
            state = std::mbstate_t{};
        }
        if (taken + step > room) break;
        taken += step;
    }
    return taken;
}

// Formats a "%s" message with a file name into `message` (kMessageCapacity
// bytes). A name too long to fit is cut, but never inside a character.
void FormatWithName(char* message, const char* format, const char* name) {
    size_t fixedLength = std::strlen(format) - 2;  // without the "%s"
    size_t room = kMessageCapacity - 1 - fixedLength;
    size_t nameLength = WholeCharacterPrefix(name, std::strlen(name), room);
    const char* split = std::strstr(format, "%s");
    std::snprintf(message, kMessageCapacity, "%.*s%.*s%s", static_cast<int>(split - format), format,
                  static_cast<int>(nameLength), name, split + 2);
}

void WarnWithName(DialogSurface& surface, const char* format, const char* name) {
    char message[kMessageCapacity];
    FormatWithName(message, format, name);
    surface.Warn(message);
}

enum class NameRead { kRead, kEmpty, kTooLong };

// Reads the name in box `id` into `name` (kFileNameCapacity bytes). A name that
// does not fit is never used cut, since the cut name may be another file's; it is
// then read as far as a message can show it, into `longName` (kMessageCapacity).
NameRead ReadFileName(DialogSurface& surface, int id, char* name, char* longName) {
    if (surface.TextLength(id) >= kFileNameCapacity) {
        surface.GetText(id, longName, kMessageCapacity);
        return NameRead::kTooLong;
    }
    surface.GetText(id, name, kFileNameCapacity);
    return name[0] == '\0' ? NameRead::kEmpty : NameRead::kRead;
}

ByteBuffer* AcquireTypedInput(DialogSurface& surface, int32_t* length) {
    int32_t textLength = surface.TextLength(IDC_INPUT_TEXT);
    if (textLength < 0) textLength = 0;
    // The capacity handed to GetText, text and NUL, must itself fit in 32 bits.
    OwnedByteBuffer block(textLength < INT32_MAX ? AllocateByteBuffer(int64_t{textLength} + 1)
                                                 : nullptr);
    if (!block) {
        surface.Warn(kMsgTooLarge);
        return nullptr;
    }
    block.get()[0] = '\0';
    int32_t copied =
        surface.GetText(IDC_INPUT_TEXT, reinterpret_cast<char*>(block.get()), textLength + 1);
    // Trust only what was copied: the box may hold less than it announced.
    if (copied < 0 || copied > textLength) copied = 0;
    block.get()[copied] = '\0';
    *length = copied;
    return block.release();
}

ByteBuffer* AcquireFileInput(DialogSurface& surface, int32_t* length) {
    char name[kFileNameCapacity] = "";
    char longName[kMessageCapacity] = "";
    switch (ReadFileName(surface, IDC_INPUT_FILE, name, longName)) {
        case NameRead::kEmpty:
            surface.Warn(kMsgEnterFileName);
            break;
        case NameRead::kTooLong:
            WarnWithName(surface, kMsgCannotReadFile, longName);
            break;
        case NameRead::kRead:
            if (ByteBuffer* block = ReadWholeFile(name, length)) return block;
            WarnWithName(surface, kMsgCannotReadFile, name);
            break;
    }
    surface.Focus(IDC_INPUT_FILE);
    return nullptr;
}

void DeliverToFile(DialogSurface& surface, const unsigned char* data, int32_t length) {
    char name[kFileNameCapacity] = "";
    char longName[kMessageCapacity] = "";
    switch (ReadFileName(surface, IDC_OUTPUT_FILE, name, longName)) {
        case NameRead::kEmpty:
            surface.Warn(kMsgEnterFileName);
            break;
        case NameRead::kTooLong:
            WarnWithName(surface, kMsgWriteFailed, longName);
            break;
        case NameRead::kRead:
            if (WriteWholeFile(name, data, length)) {
                char message[kMessageCapacity];
                FormatWithName(message, kMsgWriteSucceeded, name);
                surface.Inform(message);
                return;
            }
            WarnWithName(surface, kMsgWriteFailed, name);
            break;
    }
    surface.Focus(IDC_OUTPUT_FILE);
}

}  // namespace

ByteBuffer* AcquireInput(DialogSurface& surface, int32_t* length) {
    *length = 0;
    if (surface.IsChecked(IDC_INPUT_FROM_FILE)) return AcquireFileInput(surface, length);
    return AcquireTypedInput(surface, length);
}

void DeliverOutput(DialogSurface& surface, const unsigned char* data, int32_t length) {
    if (surface.IsChecked(IDC_OUTPUT_TO_FILE)) {
        DeliverToFile(surface, data, length);
        return;
    }
    // The box shows the text up to the first zero byte.
    surface.SetText(IDC_OUTPUT_TEXT, data != nullptr ? reinterpret_cast<const char*>(data) : "");
}

}  // namespace quillet
