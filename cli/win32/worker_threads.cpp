#include "cli/md5sum/worker_threads.h"

#include <process.h>
#include <windows.h>

#include <bit>
#include <exception>
#include <memory>

namespace quillet::cli {
namespace {

static_assert(sizeof(SRWLOCK) == sizeof(void*) && sizeof(CONDITION_VARIABLE) == sizeof(void*));

SRWLOCK* AsLock(void*& storage) {
    return reinterpret_cast<SRWLOCK*>(&storage);
}

CONDITION_VARIABLE* AsCondition(void*& storage) {
    return reinterpret_cast<CONDITION_VARIABLE*>(&storage);
}

unsigned __stdcall RunBody(void* body) {
    std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(body));
    (*owned)();
    return 0;
}

}  // namespace

void Mutex::lock() {
    AcquireSRWLockExclusive(AsLock(lock_));
}

void Mutex::unlock() {
    ReleaseSRWLockExclusive(AsLock(lock_));
}

void ConditionVariable::wait(std::unique_lock<Mutex>& lock) {
    SleepConditionVariableSRW(AsCondition(condition_), AsLock(lock.mutex()->lock_), INFINITE, 0);
}

void ConditionVariable::notify_one() {
    WakeConditionVariable(AsCondition(condition_));
}

void ConditionVariable::notify_all() {
    WakeAllConditionVariable(AsCondition(condition_));
}

// _beginthreadex rather than CreateThread: the body calls into the C runtime.
Thread::Thread(std::function<void()> body) {
    auto* owned = new std::function<void()>(std::move(body));
    const uintptr_t handle = _beginthreadex(nullptr, 0, RunBody, owned, 0, nullptr);
    if (handle == 0) {
        delete owned;
        std::terminate();
    }
    handle_ = reinterpret_cast<void*>(handle);
}

Thread::Thread(Thread&& other) noexcept : handle_(other.handle_) {
    other.handle_ = nullptr;
}

void Thread::join() {
    if (handle_ == nullptr) return;
    WaitForSingleObject(handle_, INFINITE);
    CloseHandle(handle_);
    handle_ = nullptr;
}

// The process's affinity, which "start /affinity" narrows; its threads run in
// its own processor group.
size_t ProcessorsAvailable() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        return static_cast<size_t>(std::popcount(static_cast<unsigned long long>(process)));
    }
    const DWORD active = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    return active > 0 ? active : 1;
}

}  // namespace quillet::cli
