#include "front/command_dispatch.h"

#include "codec/base64.h"
#include "codec/byte_buffer.h"
#include "codec/md5.h"
#include "codec/quoted_printable.h"
#include "codec/text_string.h"
#include "front/control_ids.h"
#include "front/io_routing.h"
#include "front/messages.h"

namespace quillet {
namespace {

using AllocatingCodec = ByteBuffer* (*)(const unsigned char* input, int32_t n, int32_t* outLength);

// `malformedMessage` is the decoder's complaint about its input; an encoder has
// none, and its only way to fail is a result too large to hold.
void RunConversion(DialogSurface& surface, AllocatingCodec codec, const char* malformedMessage) {
    int32_t inputLength = 0;
    OwnedByteBuffer input(AcquireInput(surface, &inputLength));
    if (!input) return;
    int32_t resultLength = 0;
    OwnedByteBuffer result(codec(input.get(), inputLength, &resultLength));
    if (!result) {
        surface.Warn(malformedMessage != nullptr ? malformedMessage : kMsgTooLarge);
        return;
    }
    DeliverOutput(surface, result.get(), resultLength);
}

void RunDigest(DialogSurface& surface) {
    int32_t inputLength = 0;
    OwnedByteBuffer input(AcquireInput(surface, &inputLength));
    if (!input) return;
    Md5Digest digest;
    TextString text = digest.Compute(input.get(), static_cast<uint32_t>(inputLength));
    if (text.chars == nullptr) {
        surface.Warn(kMsgTooLarge);
        return;
    }
    DeliverOutput(surface, reinterpret_cast<const unsigned char*>(text.chars), text.length);
}

// Shows the text box or the file name box with its browse button, as the
// checkbox says, and puts the focus on what is shown.
void SwitchMode(DialogSurface& surface, int checkboxId, int textBoxId, int fileBoxId,
                int browseId) {
    bool fromFile = surface.IsChecked(checkboxId);
    surface.SetVisible(textBoxId, !fromFile);
    surface.SetVisible(fileBoxId, fromFile);
    surface.SetVisible(browseId, fromFile);
    surface.Focus(fromFile ? fileBoxId : textBoxId);
}

void ChooseFileInto(DialogSurface& surface, bool open, int fileBoxId) {
    char path[kChosenPathCapacity] = "";
    if (!surface.ChooseFile(open, kAllFilesFilter, kDefaultExtension, "", path,
                            kChosenPathCapacity)) {
        return;
    }
    path[kChosenPathCapacity - 1] = '\0';
    surface.SetText(fileBoxId, path);
}

}  // namespace

void OnCommand(DialogSurface& surface, uintptr_t wParam, intptr_t /*lParam*/) {
    switch (static_cast<int>(wParam & 0xFFFF)) {
        case IDC_BASE64_ENCODE:
            RunConversion(surface, Base64EncodeAlloc, nullptr);
            break;
        case IDC_BASE64_DECODE:
            RunConversion(surface, Base64DecodeAlloc, kMsgBadBase64);
            break;
        case IDC_QP_ENCODE:
            RunConversion(surface, QpEncodeAlloc, nullptr);
            break;
        case IDC_QP_DECODE:
            RunConversion(surface, QpDecodeAlloc, kMsgBadQuotedPrintable);
            break;
        case IDC_INPUT_FROM_FILE:
            SwitchMode(surface, IDC_INPUT_FROM_FILE, IDC_INPUT_TEXT, IDC_INPUT_FILE,
                       IDC_INPUT_BROWSE);
            break;
        case IDC_MD5:
            RunDigest(surface);
            break;
        case IDC_INPUT_BROWSE:
            ChooseFileInto(surface, true, IDC_INPUT_FILE);
            break;
        case IDC_EXIT:
            surface.PostClose();
            break;
        case IDC_OUTPUT_TO_FILE:
            SwitchMode(surface, IDC_OUTPUT_TO_FILE, IDC_OUTPUT_TEXT, IDC_OUTPUT_FILE,
                       IDC_OUTPUT_BROWSE);
            break;
        case IDC_OUTPUT_BROWSE:
            ChooseFileInto(surface, false, IDC_OUTPUT_FILE);
            break;
        case IDC_ABOUT:
            surface.RunModal(IDD_ABOUT);
            break;
        default:  // the name boxes' notifications and every other control
            break;
    }
}

}  // namespace quillet
