#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/md5/kernels.h"

namespace quillet {

// Hashes up to Lanes() independent messages side by side, one per lane of a
// vector kernel. The caller hands each lane its message a piece at a time and
// starts the next message in a lane as soon as the lane's digest is taken, so
// the lanes stay busy while the messages come and go. Digests are RFC 1321's,
// the same as Md5Digest gives, for any split of a message into pieces.
//
// A lane is free, hungry (its message wants its next piece), fed (it holds
// blocks to compress) or done (its digest is ready). A piece stays the
// caller's and must stay valid until the lane is hungry or done again.
//
// Pieces are read only inside Give and Compress. Should reading one fault
// (a mapped file cut short under the caller) and the caller jump out of the
// call, the lane that owns the piece must be abandoned or started anew, and
// every other lane is as it was before the call or as the call left it.
class Md5MultiBuffer {
public:
    explicit Md5MultiBuffer(const Md5LaneKernels& kernels = BestMd5LaneKernels());

    size_t Lanes() const { return kernels_.lanes; }
    bool IsFree(size_t lane) const { return lanes_[lane].phase == Phase::kFree; }
    bool IsHungry(size_t lane) const { return lanes_[lane].phase == Phase::kHungry; }
    bool IsDone(size_t lane) const { return lanes_[lane].phase == Phase::kDone; }

    // Starts an empty message in a free or done lane; the lane is then hungry.
    void Start(size_t lane);
    // Gives a hungry lane the next `n` bytes of its message, `last` when no
    // more follow (n may then be 0).
    void Give(size_t lane, const unsigned char* piece, size_t n, bool last);
    // Compresses blocks of every fed lane, as many as the lane that has the
    // fewest holds. False when no lane is fed. Afterwards lanes may be hungry
    // or done.
    bool Compress();
    // The 16 digest bytes of a done lane, which then becomes free.
    void TakeDigest(size_t lane, unsigned char digest[16]);
    // Gives up the lane's message (its input failed); the lane becomes free
    // and reads nothing more of its pieces.
    void Abandon(size_t lane) { lanes_[lane] = Lane{}; }

private:
    enum class Phase { kFree, kHungry, kFed, kDone };

    struct Lane {
        Phase phase = Phase::kFree;
        // The whole blocks to compress next, in the caller's piece, `carry`
        // or `tail`.
        const unsigned char* blocks = nullptr;
        size_t blockCount = 0;
        // What is left of the caller's piece after `blocks`.
        const unsigned char* rest = nullptr;
        size_t restLength = 0;
        bool last = false;
        bool padded = false;
        uint64_t length = 0;  // message bytes given so far
        // Bytes of a block that a piece ended inside of.
        unsigned char carry[64];
        size_t carryLength = 0;
        // The message's last one or two blocks, padding and bit count included.
        unsigned char tail[128];
    };

    // Finds the lane's next blocks once its current ones are compressed.
    void Advance(Lane& lane);
    void Pad(Lane& lane);

    const Md5LaneKernels& kernels_;
    Md5LaneStates states_;
    Lane lanes_[Md5LaneStates::kMaxLanes];
};

}  // namespace quillet
