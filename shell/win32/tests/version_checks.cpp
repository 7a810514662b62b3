#include "shell/win32/tests/version_checks.h"

#include <vector>

#include "shell/win32/win32_api.h"
// clang-format off
#include <winver.h>
// clang-format on
#include "quillet_version.h"

namespace quillet::driver {
namespace {

// A string of the record's Simplified Chinese (0804), code page 936 block.
std::string StringValue(const std::vector<char>& record, const char* name) {
    void* value = nullptr;
    UINT length = 0;
    std::string key = std::string("\\StringFileInfo\\080403a8\\") + name;
    if (!VerQueryValueA(record.data(), key.c_str(), &value, &length) || length == 0) return "";
    return std::string(static_cast<const char*>(value));
}

}  // namespace

void CheckVersionRecord(Checks& checks, const std::string& path) {
    DWORD unused = 0;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &unused);
    std::vector<char> record(size);
    bool read = size > 0 && GetFileVersionInfoA(path.c_str(), 0, size, record.data());
    checks.Expect(read, "the program carries a version record");
    if (!read) return;

    void* fixedValue = nullptr;
    UINT fixedLength = 0;
    bool hasFixed = VerQueryValueA(record.data(), "\\", &fixedValue, &fixedLength) &&
                    fixedLength >= sizeof(VS_FIXEDFILEINFO);
    checks.Expect(hasFixed, "the version record has its fixed part");
    if (hasFixed) {
        const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(fixedValue);
        checks.Expect(
            fixed->dwFileVersionMS == MAKELONG(QUILLET_VERSION_MINOR, QUILLET_VERSION_MAJOR) &&
                fixed->dwFileVersionLS == MAKELONG(QUILLET_VERSION_TWEAK, QUILLET_VERSION_PATCH),
            "the file version is " QUILLET_VERSION_QUAD);
        checks.Expect(fixed->dwProductVersionMS == fixed->dwFileVersionMS &&
                          fixed->dwProductVersionLS == fixed->dwFileVersionLS,
                      "the product version is the file version");
    }
    checks.ExpectText(StringValue(record, "ProductVersion"), QUILLET_VERSION,
                      "the product version text");
    checks.ExpectText(StringValue(record, "FileVersion"), QUILLET_VERSION_QUAD,
                      "the file version text");
}

}  // namespace quillet::driver
