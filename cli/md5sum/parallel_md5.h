#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "cli/md5sum/worker_threads.h"

namespace quillet::cli {

// The digest of one file, or why there is none.
struct FileDigest {
    bool ok = false;
    bool openFailed = false;  // else, when not ok, reading failed
    int error = 0;            // the system's error code of the failure
    unsigned char digest[16] = {};
};

// Hashes files on one worker thread per core, each worker running the widest
// multi-buffer MD5 kernel with a file in every lane, and hands the digests
// back in the order the files were submitted. A worker's lanes are filled
// before another worker starts: a lane costs as much empty as busy, and one
// file's digest cannot go faster than its chain of blocks allows, so sixteen
// files in one worker's sixteen lanes end about as soon as eight in each of
// two workers, for half the processor time. At most kWindow files are in
// flight between Submit and TakeOldest, and each lane holds one piece of its
// file at a time (see LaneInput), so memory stays the same however many files
// there are and however large they are.
class ParallelMd5 {
public:
    static constexpr size_t kWindow = 4096;

    explicit ParallelMd5(size_t workers);
    ~ParallelMd5();
    ParallelMd5(const ParallelMd5&) = delete;
    ParallelMd5& operator=(const ParallelMd5&) = delete;

    // Queues a file. Call only while InFlight() < kWindow.
    void Submit(const std::string& path);
    // Queues standard input, which must not be queued again before the
    // earlier standard-input job is taken.
    void SubmitStandardInput();
    // Waits for the oldest file in flight and returns its digest.
    FileDigest TakeOldest();
    size_t InFlight() const { return submitted_ - taken_; }

    // One worker per processor this process may run on.
    static size_t DefaultWorkers();

private:
    struct Job {
        uint64_t sequence;
        bool standardInput;
        std::string path;
    };
    struct Finished {
        uint64_t sequence;
        FileDigest result;
    };
    struct Slot {
        bool ready = false;
        FileDigest result;
    };
    class Worker;

    // Under mutex_: whether the queue holds more than the busy workers have
    // free lanes for; a job for worker `worker`, if it should take one; and
    // the results of jobs it took.
    bool IdleWorkerNeeded() const;
    bool ClaimJob(size_t worker, Job* job);
    void Queue(bool standardInput, const std::string& path);
    void Publish(size_t worker, const std::vector<Finished>& finished);

    Mutex mutex_;
    ConditionVariable jobsWaiting_;
    ConditionVariable resultReady_;
    std::deque<Job> queue_;
    std::vector<Slot> slots_;
    std::vector<size_t> workerBusy_;  // files each worker holds
    size_t lanesPerWorker_;
    bool closing_ = false;
    uint64_t submitted_ = 0;
    uint64_t taken_ = 0;
    size_t workers_;
    size_t pieceSize_;
    std::vector<Thread> threads_;
};

}  // namespace quillet::cli
