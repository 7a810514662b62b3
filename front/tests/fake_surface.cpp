#include "front/tests/fake_surface.h"

#include <algorithm>
#include <cstring>

namespace quillet::testing {

std::vector<std::string> FakeSurface::CallsStartingWith(const std::string& prefix) const {
    std::vector<std::string> matching;
    for (const std::string& call : calls) {
        if (call.compare(0, prefix.size(), prefix) == 0) matching.push_back(call);
    }
    return matching;
}

bool FakeSurface::IsChecked(int id) {
    auto found = checked.find(id);
    return found != checked.end() && found->second;
}

int32_t FakeSurface::TextLength(int id) {
    auto overridden = reportedLength.find(id);
    if (overridden != reportedLength.end()) return overridden->second;
    return static_cast<int32_t>(texts[id].size());
}

int32_t FakeSurface::GetText(int id, char* buffer, int32_t capacity) {
    if (capacity <= 0) return 0;
    const std::string& text = texts[id];
    size_t count = std::min(text.size(), static_cast<size_t>(capacity) - 1);
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<int32_t>(count);
}

void FakeSurface::SetText(int id, const char* text) {
    texts[id] = text;
    calls.push_back("text " + std::to_string(id) + " " + text);
}

void FakeSurface::SetVisible(int id, bool shown) {
    visible[id] = shown;
    calls.push_back("visible " + std::to_string(id) + (shown ? " 1" : " 0"));
}

void FakeSurface::Focus(int id) {
    calls.push_back("focus " + std::to_string(id));
}

void FakeSurface::Warn(const char* text) {
    calls.push_back(std::string("warn ") + text);
}

void FakeSurface::Inform(const char* text) {
    calls.push_back(std::string("inform ") + text);
}

void FakeSurface::PostClose() {
    calls.push_back("close");
}

intptr_t FakeSurface::RunModal(int templateId) {
    calls.push_back("modal " + std::to_string(templateId));
    return modalResult;
}

bool FakeSurface::ChooseFile(bool open, const char* filter, const char* defaultExtension,
                             const char* initialFileName, char* path, int32_t capacity) {
    calls.push_back(open ? "choose open" : "choose save");
    // A filter list ends at the first empty entry.
    const char* end = filter;
    while (*end != '\0') end += std::strlen(end) + 1;
    chooseFilter.assign(filter, end + 1);
    chooseExtension = defaultExtension;
    chooseInitialName = initialFileName;
    chooseCapacity = capacity;
    if (!chosenPath || capacity <= 0) return false;
    size_t count = std::min(chosenPath->size(), static_cast<size_t>(capacity) - 1);
    std::memcpy(path, chosenPath->data(), count);
    path[count] = '\0';
    return true;
}

}  // namespace quillet::testing
