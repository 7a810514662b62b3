#pragma once

#include <cstddef>
#include <mutex>

#ifdef _WIN32
#include <functional>
#else
#include <condition_variable>
#include <thread>
#endif

namespace quillet::cli {

// The threads md5sum's workers run on and the locks between them. The C++
// library's own serve where it has them. The Windows toolchain's library has
// none (its threads are the system's own, which the library does not wrap), so
// there they are thin wrappers of the system's slim locks, condition
// variables and threads, enough for std::lock_guard and std::unique_lock.
#ifdef _WIN32
class Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock();
    void unlock();

private:
    friend class ConditionVariable;
    // An SRWLOCK, which is one pointer that starts as null.
    void* lock_ = nullptr;
};

class ConditionVariable {
public:
    ConditionVariable() = default;
    ConditionVariable(const ConditionVariable&) = delete;
    ConditionVariable& operator=(const ConditionVariable&) = delete;

    void wait(std::unique_lock<Mutex>& lock);
    template <class Predicate>
    void wait(std::unique_lock<Mutex>& lock, Predicate ready) {
        while (!ready()) wait(lock);
    }
    void notify_one();
    void notify_all();

private:
    // A CONDITION_VARIABLE, likewise one pointer that starts as null.
    void* condition_ = nullptr;
};

// Runs `body` on a thread of its own; must be joined before it goes. A thread
// that cannot be started ends the program, as std::thread's exception would.
class Thread {
public:
    explicit Thread(std::function<void()> body);
    Thread(Thread&& other) noexcept;
    Thread& operator=(Thread&&) = delete;
    ~Thread() = default;

    void join();

private:
    void* handle_ = nullptr;
};
#else
using Mutex = std::mutex;
using ConditionVariable = std::condition_variable;
using Thread = std::thread;
#endif

// The processors this process may run on, at least 1.
size_t ProcessorsAvailable();

}  // namespace quillet::cli
