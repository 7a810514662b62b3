#include "front/command_dispatch.h"

#include "codec/base64.h"
#include "codec/quoted_printable.h"
#include "front/control_ids.h"
#include "front/conversion_run.h"
#include "front/messages.h"

namespace quillet {
namespace {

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
