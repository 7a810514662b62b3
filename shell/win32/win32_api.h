#pragma once

// The front end names IDOK and IDCANCEL as enumerators, which the window
// system's headers define as macros; its ids must be read before them.
// clang-format off
#include "front/control_ids.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>
// clang-format on
