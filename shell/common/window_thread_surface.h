#pragma once

#include <cstdint>
#include <functional>

#include "front/dialog_surface.h"

namespace quillet {

// A DialogSurface for a run away from the window's thread: each operation is
// carried out on the window's thread, in order, and the caller waits for it,
// so that controls are touched only there and the front end's steps and
// messages stay exactly as they are. Each shell says how a step reaches its
// window's thread.
class WindowThreadSurface : public DialogSurface {
public:
    explicit WindowThreadSurface(DialogSurface& target) : target_(target) {}

    bool IsChecked(int id) final;
    // A shell whose box keeps its text where another thread may read it can
    // answer these three itself.
    int32_t TextLength(int id) override;
    int32_t GetText(int id, char* buffer, int32_t capacity) override;
    void SetText(int id, const char* text) override;
    void SetVisible(int id, bool shown) final;
    void Focus(int id) final;
    void Warn(const char* text) final;
    void Inform(const char* text) final;
    void PostClose() final;
    intptr_t RunModal(int templateId) final;
    bool ChooseFile(bool open, const char* filter, const char* defaultExtension,
                    const char* initialFileName, char* path, int32_t capacity) final;

protected:
    // Runs `step` on the window's thread and returns once it has run; on that
    // thread itself, runs it at once.
    virtual void RunOnWindowThread(const std::function<void()>& step) = 0;

private:
    template <typename Operation>
    auto Forward(Operation operation);

    DialogSurface& target_;
};

}  // namespace quillet
