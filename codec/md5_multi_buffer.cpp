#include "codec/md5_multi_buffer.h"

#include <algorithm>
#include <cstring>

#include "codec/md5.h"

namespace quillet {
namespace {

constexpr uint32_t kInitialState[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};

}  // namespace

Md5MultiBuffer::Md5MultiBuffer(const Md5LaneKernels& kernels) : kernels_(kernels), states_{} {}

void Md5MultiBuffer::Start(size_t lane) {
    Lane& l = lanes_[lane];
    l = Lane{};
    l.phase = Phase::kHungry;
    for (int word = 0; word < 4; ++word) states_.words[word][lane] = kInitialState[word];
}

void Md5MultiBuffer::Give(size_t lane, const unsigned char* piece, size_t n, bool last) {
    Lane& l = lanes_[lane];
    l.rest = piece;
    l.restLength = n;
    l.last = last;
    l.length += n;
    Advance(l);
}

void Md5MultiBuffer::Advance(Lane& lane) {
    lane.blocks = nullptr;
    lane.blockCount = 0;
    if (lane.carryLength > 0 && lane.restLength > 0) {
        const size_t take = std::min(64 - lane.carryLength, lane.restLength);
        std::memcpy(lane.carry + lane.carryLength, lane.rest, take);
        lane.carryLength += take;
        lane.rest += take;
        lane.restLength -= take;
        if (lane.carryLength == 64) {
            // Compressed before anything touches the carry again.
            lane.carryLength = 0;
            lane.blocks = lane.carry;
            lane.blockCount = 1;
            lane.phase = Phase::kFed;
            return;
        }
    }
    if (lane.restLength >= 64) {
        lane.blocks = lane.rest;
        lane.blockCount = lane.restLength / 64;
        lane.rest += lane.blockCount * 64;
        lane.restLength -= lane.blockCount * 64;
        lane.phase = Phase::kFed;
        return;
    }
    if (lane.restLength > 0) {
        std::memcpy(lane.carry + lane.carryLength, lane.rest, lane.restLength);
        lane.carryLength += lane.restLength;
        lane.restLength = 0;
    }
    if (!lane.last) {
        lane.phase = Phase::kHungry;
    } else if (!lane.padded) {
        Pad(lane);
    } else {
        lane.phase = Phase::kDone;
    }
}

void Md5MultiBuffer::Pad(Lane& lane) {
    // The carry, 0x80, zeros up to 8 bytes before a block's end, and the
    // message length in bits, least significant byte first.
    const size_t used = lane.carryLength;
    const size_t size = used < 56 ? 64 : 128;
    std::memcpy(lane.tail, lane.carry, used);
    std::memcpy(lane.tail + used, Md5Padding, size - 8 - used);
    const uint64_t bits = lane.length * 8;
    for (int i = 0; i < 8; ++i)
        lane.tail[size - 8 + i] = static_cast<unsigned char>(bits >> (8 * i));
    lane.carryLength = 0;
    lane.padded = true;
    lane.blocks = lane.tail;
    lane.blockCount = size / 64;
    lane.phase = Phase::kFed;
}

bool Md5MultiBuffer::Compress() {
    const size_t laneCount = kernels_.lanes;
    // Lanes whose blocks ran out in a call that did not get to move them on.
    for (size_t i = 0; i < laneCount; ++i) {
        if (lanes_[i].phase == Phase::kFed && lanes_[i].blockCount == 0) Advance(lanes_[i]);
    }
    size_t count = SIZE_MAX;
    const unsigned char* anyBlocks = nullptr;
    for (size_t i = 0; i < laneCount; ++i) {
        if (lanes_[i].phase != Phase::kFed) continue;
        count = std::min(count, lanes_[i].blockCount);
        anyBlocks = lanes_[i].blocks;
    }
    if (anyBlocks == nullptr) return false;

    // Lanes with nothing to compress read a fed lane's blocks; their own words
    // are put back afterwards.
    const unsigned char* blocks[Md5LaneStates::kMaxLanes];
    uint32_t kept[Md5LaneStates::kMaxLanes][4];
    for (size_t i = 0; i < laneCount; ++i) {
        const bool fed = lanes_[i].phase == Phase::kFed;
        blocks[i] = fed ? lanes_[i].blocks : anyBlocks;
        if (!fed) {
            for (int word = 0; word < 4; ++word) kept[i][word] = states_.words[word][i];
        }
    }
    kernels_.compress(states_, blocks, count);
    // Every lane's account is settled before any lane reads its piece again,
    // so that a fault there (a mapped file cut short) leaves the other lanes
    // sound: see the class comment.
    for (size_t i = 0; i < laneCount; ++i) {
        Lane& lane = lanes_[i];
        if (lane.phase != Phase::kFed) {
            for (int word = 0; word < 4; ++word) states_.words[word][i] = kept[i][word];
            continue;
        }
        lane.blocks += count * 64;
        lane.blockCount -= count;
    }
    for (size_t i = 0; i < laneCount; ++i) {
        if (lanes_[i].phase == Phase::kFed && lanes_[i].blockCount == 0) Advance(lanes_[i]);
    }
    return true;
}

void Md5MultiBuffer::TakeDigest(size_t lane, unsigned char digest[16]) {
    uint32_t words[4];
    for (int word = 0; word < 4; ++word) words[word] = states_.words[word][lane];
    Md5Digest::WordsToBytes(digest, words, 16);
    lanes_[lane].phase = Phase::kFree;
}

}  // namespace quillet
