#include <clocale>

#include "shell/win32/main_dialog.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*commandLine*/,
                   int /*showCommand*/) {
    // The C library's multibyte functions then follow the ANSI code page, in
    // which the dialog's texts are.
    std::setlocale(LC_ALL, "");
    DialogBoxParamA(instance, MAKEINTRESOURCEA(quillet::IDD_MAIN), nullptr, quillet::MainDialogProc,
                    0);
    return 0;
}
