#pragma once

namespace quillet {

// Resources of the program.
enum ResourceId : int {
    IDD_MAIN = 101,
    IDI_MAIN = 102,
    IDD_ABOUT = 103,
};

// Controls of the main dialog.
enum ControlId : int {
    IDC_INPUT_TEXT = 1001,
    IDC_OUTPUT_TEXT = 1002,
    IDC_BASE64_ENCODE = 1003,
    IDC_BASE64_DECODE = 1004,
    IDC_QP_ENCODE = 1005,
    IDC_QP_DECODE = 1006,
    IDC_INPUT_FROM_FILE = 1007,
    IDC_INPUT_FILE = 1008,
    IDC_MD5 = 1009,
    IDC_INPUT_BROWSE = 1010,
    IDC_EXIT = 1011,
    IDC_OUTPUT_TO_FILE = 1012,
    IDC_OUTPUT_FILE = 1013,
    IDC_OUTPUT_BROWSE = 1014,
    IDC_ABOUT = 1015,
};

// Standard dialog command ids.
enum DialogCommandId : int {
    IDOK = 1,
    IDCANCEL = 2,
};

}  // namespace quillet
