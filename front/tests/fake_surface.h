#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "front/dialog_surface.h"

namespace quillet::testing {

// A dialog without a window: control state lives in plain maps that a test sets
// up and inspects, and every effect on the dialog is logged in call order.
//
// Logged calls, one string each:
//   "warn <text>"   "inform <text>"   "focus <id>"   "text <id> <text>"
//   "visible <id> 1" / "visible <id> 0"   "choose open" / "choose save"
//   "modal <templateId>"   "close"
// Reads (IsChecked, TextLength, GetText) are not logged.
class FakeSurface : public DialogSurface {
public:
    std::map<int, std::string> texts;  // control texts, as bytes
    std::map<int, bool> checked;       // checkbox states; absent = unchecked
    std::map<int, bool> visible;       // last visibility set per control
    // Overrides TextLength for a control, e.g. to claim an absurd size.
    std::map<int, int32_t> reportedLength;

    // What ChooseFile confirms; nullopt makes it cancel.
    std::optional<std::string> chosenPath;
    // The arguments of the last ChooseFile; the filter holds every byte up to
    // and including the final empty entry's NUL.
    std::string chooseFilter;
    std::string chooseExtension;
    std::string chooseInitialName;
    int32_t chooseCapacity = 0;

    intptr_t modalResult = 1;  // what RunModal returns

    std::vector<std::string> calls;

    // The logged calls that start with `prefix`, e.g. "warn ".
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const;

    bool IsChecked(int id) override;
    int32_t TextLength(int id) override;
    int32_t GetText(int id, char* buffer, int32_t capacity) override;
    void SetText(int id, const char* text) override;
    void SetVisible(int id, bool shown) override;
    void Focus(int id) override;
    void Warn(const char* text) override;
    void Inform(const char* text) override;
    void PostClose() override;
    intptr_t RunModal(int templateId) override;
    bool ChooseFile(bool open, const char* filter, const char* defaultExtension,
                    const char* initialFileName, char* path, int32_t capacity) override;
};

}  // namespace quillet::testing
