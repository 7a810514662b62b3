#pragma once

#include "front/control_ids.h"

namespace quillet {

// The commands whose reading, coding and writing may take a while, which the
// shells run away from the window's thread.
inline bool IsConversionCommand(int id) {
    switch (id) {
        case IDC_BASE64_ENCODE:
        case IDC_BASE64_DECODE:
        case IDC_QP_ENCODE:
        case IDC_QP_DECODE:
        case IDC_MD5:
            return true;
        default:
            return false;
    }
}

}  // namespace quillet
