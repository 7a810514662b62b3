#include "cli/parallel_md5.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "cli/descriptor_io.h"
#include "codec/md5_multi_buffer.h"

namespace quillet::cli {
namespace {

// The lanes' read buffers of all workers together stay within this, whatever
// the number of cores; 64 KiB per lane when they fit, so that a worker's
// buffers stay in its core's cache between the read and the hashing.
constexpr size_t kBufferBudget = size_t{24} << 20;
constexpr size_t kLargestLaneBuffer = size_t{64} << 10;
constexpr size_t kSmallestLaneBuffer = size_t{4} << 10;

}  // namespace

// One thread with a multi-buffer hasher and a file in each busy lane.
class ParallelMd5::Worker {
public:
    Worker(ParallelMd5& owner) : owner_(owner), lanes_(hasher_.Lanes()) {
        for (Lane& lane : lanes_) lane.buffer.reset(new unsigned char[owner_.laneBufferSize_]);
    }

    void Run() {
        for (;;) {
            if (!TakeJobs()) return;
            ReadForHungryLanes();
            hasher_.Compress();
            FinishDoneLanes();
        }
    }

private:
    struct Lane {
        bool busy = false;
        int descriptor = -1;
        uint64_t sequence = 0;
        std::unique_ptr<unsigned char[]> buffer;
    };

    // Fills free lanes from the queue; waits there while no lane is busy.
    // False once the queue is closed and this worker has nothing left.
    bool TakeJobs() {
        std::unique_lock<std::mutex> lock(owner_.mutex_);
        for (;;) {
            for (size_t i = 0; i < lanes_.size(); ++i) {
                if (lanes_[i].busy) continue;
                Job job;
                if (!owner_.ClaimJob(busy_, &job)) break;
                lock.unlock();
                Open(i, job);
                lock.lock();
            }
            if (busy_ > 0) return true;
            if (owner_.closing_ && owner_.queue_.empty()) return false;
            owner_.jobsWaiting_.wait(lock);
        }
    }

    void Open(size_t i, const Job& job) {
        Lane& lane = lanes_[i];
        lane.sequence = job.sequence;
        if (job.path.empty()) {
            lane.descriptor = STDIN_FILENO;
        } else {
            lane.descriptor = open(job.path.c_str(), O_RDONLY | O_CLOEXEC);
            if (lane.descriptor < 0) {
                FileDigest failed;
                failed.openFailed = true;
                failed.error = errno;
                std::lock_guard<std::mutex> lock(owner_.mutex_);
                owner_.Publish(lane.sequence, failed);
                owner_.ReleaseLane();
                return;
            }
        }
        lane.busy = true;
        ++busy_;
        hasher_.Start(i);
    }

    void ReadForHungryLanes() {
        const size_t capacity = owner_.laneBufferSize_;
        for (size_t i = 0; i < lanes_.size(); ++i) {
            Lane& lane = lanes_[i];
            if (!lane.busy || !hasher_.IsHungry(i)) continue;
            const long got = ReadFull(lane.descriptor, lane.buffer.get(), capacity);
            if (got < 0) {
                FileDigest failed;
                failed.error = errno;
                Finish(i, failed);
                continue;
            }
            // A short read is the end: ReadFull reads on until the buffer is full.
            hasher_.Give(i, lane.buffer.get(), static_cast<size_t>(got),
                         static_cast<size_t>(got) < capacity);
        }
    }

    void FinishDoneLanes() {
        for (size_t i = 0; i < lanes_.size(); ++i) {
            if (!lanes_[i].busy || !hasher_.IsDone(i)) continue;
            FileDigest result;
            result.ok = true;
            hasher_.TakeDigest(i, result.digest);
            Finish(i, result);
        }
    }

    void Finish(size_t i, const FileDigest& result) {
        Lane& lane = lanes_[i];
        if (lane.descriptor != STDIN_FILENO) close(lane.descriptor);
        lane.descriptor = -1;
        lane.busy = false;
        --busy_;
        std::lock_guard<std::mutex> lock(owner_.mutex_);
        owner_.Publish(lane.sequence, result);
        owner_.ReleaseLane();
    }

    ParallelMd5& owner_;
    Md5MultiBuffer hasher_;
    std::vector<Lane> lanes_;
    size_t busy_ = 0;
};

ParallelMd5::ParallelMd5(size_t workers) : slots_(kWindow) {
    workers_ = std::max<size_t>(workers, 1);
    const size_t lanes = BestMd5LaneKernels().lanes;
    laneBufferSize_ = std::clamp(kBufferBudget / (workers_ * lanes) / 4096 * 4096,
                                 kSmallestLaneBuffer, kLargestLaneBuffer);
    for (size_t i = 0; i < workers_; ++i) {
        threads_.emplace_back([this] {
            Worker worker(*this);
            worker.Run();
        });
    }
}

ParallelMd5::~ParallelMd5() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
        // Files not yet begun are no longer wanted; those in the lanes end.
        queue_.clear();
    }
    jobsWaiting_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

size_t ParallelMd5::DefaultWorkers() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return std::max(CPU_COUNT(&set), 1);
    }
    return std::max(std::thread::hardware_concurrency(), 1u);
}

void ParallelMd5::Submit(const std::string& path) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        slots_[submitted_ % kWindow].ready = false;
        queue_.push_back(Job{submitted_, path});
        ++submitted_;
    }
    // Idle workers all look; the first to get the lock takes the file.
    jobsWaiting_.notify_all();
}

FileDigest ParallelMd5::TakeOldest() {
    std::unique_lock<std::mutex> lock(mutex_);
    Slot& slot = slots_[taken_ % kWindow];
    resultReady_.wait(lock, [&] { return slot.ready; });
    ++taken_;
    return slot.result;
}

bool ParallelMd5::ClaimJob(size_t busy, Job* job) {
    if (queue_.empty()) return false;
    // Share the files out evenly while there are fewer than the lanes of all
    // workers: a worker holds at most its share of what is queued and held.
    const size_t share =
        std::max<size_t>(1, (queue_.size() + busyLanes_ + workers_ - 1) / workers_);
    if (busy >= share) return false;
    *job = std::move(queue_.front());
    queue_.pop_front();
    ++busyLanes_;
    return true;
}

void ParallelMd5::Publish(uint64_t sequence, const FileDigest& result) {
    Slot& slot = slots_[sequence % kWindow];
    slot.result = result;
    slot.ready = true;
    if (sequence == taken_) resultReady_.notify_one();
}

void ParallelMd5::ReleaseLane() {
    --busyLanes_;
}

}  // namespace quillet::cli
