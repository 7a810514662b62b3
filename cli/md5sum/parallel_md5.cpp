#include "cli/md5sum/parallel_md5.h"

#include <algorithm>
#include <memory>

#include "cli/fault_guard.h"
#include "cli/md5sum/lane_input.h"
#include "codec/md5_multi_buffer.h"

namespace quillet::cli {
namespace {

// A lane holds at most two pieces of its file: the read buffer, which the
// first piece of every file fills, and the mapped window of a large file.
// Those of all workers together stay within this budget, with pieces no
// smaller than kSmallestPiece: more workers than that allows are not started.
constexpr size_t kPieceBudget = size_t{32} << 20;
constexpr size_t kPiecesPerLane = 2;
constexpr size_t kLargestPiece = size_t{1} << 20;
constexpr size_t kSmallestPiece = size_t{16} << 10;

}  // namespace

// One thread with a multi-buffer hasher and a file in each busy lane.
class ParallelMd5::Worker {
public:
    Worker(ParallelMd5& owner, size_t index) : owner_(owner), index_(index) {
        for (size_t i = 0; i < hasher_.Lanes(); ++i) {
            lanes_.push_back(std::make_unique<Lane>(owner_.pieceSize_));
        }
    }

    void Run() {
        auto round = [this] { HashRound(); };
        while (TakeJobs()) {
            const void* faultAddress = nullptr;
            if (RunFaultGuarded(round, &faultAddress)) {
                FinishDoneLanes();
            } else {
                FailFaultedLane(faultAddress);
            }
        }
    }

private:
    struct Lane {
        explicit Lane(size_t pieceSize) : input(pieceSize) {}
        bool busy = false;
        uint64_t sequence = 0;
        LaneInput input;
    };

    // Hands back what the last round finished, then fills free lanes from the
    // queue, all under one lock; waits there while no lane is busy. False
    // once the queue is closed and this worker has nothing left.
    bool TakeJobs() {
        std::vector<Job> claimed;
        std::unique_lock<Mutex> lock(owner_.mutex_);
        for (;;) {
            owner_.Publish(index_, finished_);
            finished_.clear();
            claimed.clear();
            Job job;
            while (busy_ + claimed.size() < lanes_.size() && owner_.ClaimJob(index_, &job)) {
                claimed.push_back(std::move(job));
            }
            if (!claimed.empty()) {
                lock.unlock();
                size_t lane = 0;
                for (const Job& next : claimed) {
                    while (lanes_[lane]->busy) ++lane;
                    Open(lane, next);
                    ++lane;
                }
                lock.lock();
                continue;
            }
            if (busy_ > 0) return true;
            if (owner_.closing_ && owner_.queue_.empty()) return false;
            owner_.jobsWaiting_.wait(lock);
        }
    }

    void Open(size_t i, const Job& job) {
        Lane& lane = *lanes_[i];
        lane.sequence = job.sequence;
        if (!lane.input.Open(job.standardInput ? nullptr : job.path.c_str())) {
            FileDigest failed;
            failed.openFailed = true;
            failed.error = lane.input.error();
            finished_.push_back({lane.sequence, failed});
            return;
        }
        lane.busy = true;
        ++busy_;
        hasher_.Start(i);
    }

    // Feeds the hungry lanes and compresses. A mapped file may fault on the
    // way (see Md5MultiBuffer on what that leaves).
    void HashRound() {
        FeedHungryLanes();
        hasher_.Compress();
    }

    void FeedHungryLanes() {
        for (size_t i = 0; i < lanes_.size(); ++i) {
            Lane& lane = *lanes_[i];
            if (!lane.busy || !hasher_.IsHungry(i)) continue;
            const unsigned char* piece = nullptr;
            bool last = false;
            const long got = lane.input.Next(&piece, &last);
            if (got < 0) {
                FileDigest failed;
                failed.error = lane.input.error();
                Finish(i, failed);
                continue;
            }
            hasher_.Give(i, piece, static_cast<size_t>(got), last);
        }
    }

    void FinishDoneLanes() {
        for (size_t i = 0; i < lanes_.size(); ++i) {
            if (!lanes_[i]->busy || !hasher_.IsDone(i)) continue;
            FileDigest result;
            result.ok = true;
            hasher_.TakeDigest(i, result.digest);
            Finish(i, result);
        }
    }

    // The file whose mapped window the fault hit shrank while it was read:
    // it fails as a read error. A fault anywhere else is not ours.
    void FailFaultedLane(const void* address) {
        for (size_t i = 0; i < lanes_.size(); ++i) {
            if (!lanes_[i]->busy || !lanes_[i]->input.TakeFault(address)) continue;
            FileDigest failed;
            failed.error = lanes_[i]->input.error();
            Finish(i, failed);
            return;
        }
        DieOfFault();
    }

    void Finish(size_t i, const FileDigest& result) {
        Lane& lane = *lanes_[i];
        if (!result.ok) hasher_.Abandon(i);
        lane.input.Close();
        lane.busy = false;
        --busy_;
        finished_.push_back({lane.sequence, result});
    }

    ParallelMd5& owner_;
    const size_t index_;
    Md5MultiBuffer hasher_;
    std::vector<std::unique_ptr<Lane>> lanes_;
    size_t busy_ = 0;
    // Results not yet handed back.
    std::vector<Finished> finished_;
};

ParallelMd5::ParallelMd5(size_t workers) : slots_(kWindow) {
    lanesPerWorker_ = BestMd5LaneKernels().lanes;
    const size_t perWorker = lanesPerWorker_ * kPiecesPerLane;
    workers_ = std::clamp<size_t>(workers, 1, kPieceBudget / (perWorker * kSmallestPiece));
    workerBusy_.assign(workers_, 0);
    const size_t page = LaneInput::PieceGranularity();
    pieceSize_ = std::clamp(kPieceBudget / (workers_ * perWorker) / page * page,
                            std::max(kSmallestPiece, page), std::max(kLargestPiece, page));
    for (size_t i = 0; i < workers_; ++i) {
        threads_.emplace_back([this, i] {
            Worker worker(*this, i);
            worker.Run();
        });
    }
}

ParallelMd5::~ParallelMd5() {
    {
        std::lock_guard<Mutex> lock(mutex_);
        closing_ = true;
        // Files not yet begun are no longer wanted; those in the lanes end.
        queue_.clear();
    }
    jobsWaiting_.notify_all();
    for (Thread& thread : threads_) thread.join();
}

size_t ParallelMd5::DefaultWorkers() {
    return ProcessorsAvailable();
}

void ParallelMd5::Submit(const std::string& path) {
    Queue(false, path);
}

void ParallelMd5::SubmitStandardInput() {
    Queue(true, std::string());
}

void ParallelMd5::Queue(bool standardInput, const std::string& path) {
    {
        std::lock_guard<Mutex> lock(mutex_);
        slots_[submitted_ % kWindow].ready = false;
        queue_.push_back(Job{submitted_, standardInput, path});
        ++submitted_;
        if (!IdleWorkerNeeded()) return;
    }
    jobsWaiting_.notify_one();
}

FileDigest ParallelMd5::TakeOldest() {
    std::unique_lock<Mutex> lock(mutex_);
    Slot& slot = slots_[taken_ % kWindow];
    resultReady_.wait(lock, [&] { return slot.ready; });
    ++taken_;
    return slot.result;
}

bool ParallelMd5::IdleWorkerNeeded() const {
    size_t freeLanes = 0;
    for (size_t busy : workerBusy_) {
        if (busy > 0) freeLanes += lanesPerWorker_ - busy;
    }
    return queue_.size() > freeLanes;
}

bool ParallelMd5::ClaimJob(size_t worker, Job* job) {
    if (queue_.empty()) return false;
    // An idle worker starts only on what the busy ones have no lanes for;
    // they take the rest on their next round.
    if (workerBusy_[worker] == 0 && !IdleWorkerNeeded()) return false;
    *job = std::move(queue_.front());
    queue_.pop_front();
    ++workerBusy_[worker];
    return true;
}

void ParallelMd5::Publish(size_t worker, const std::vector<Finished>& finished) {
    bool oldestReady = false;
    for (const Finished& f : finished) {
        --workerBusy_[worker];
        Slot& slot = slots_[f.sequence % kWindow];
        slot.result = f.result;
        slot.ready = true;
        oldestReady = oldestReady || f.sequence == taken_;
    }
    if (oldestReady) resultReady_.notify_one();
}

}  // namespace quillet::cli
