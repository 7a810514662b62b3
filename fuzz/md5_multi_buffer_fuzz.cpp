// Splits the input into messages and hashes them through every lane kernel
// this processor has, each message handed over in pieces of sizes the input
// chooses, against the scalar Md5Digest.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "codec/md5.h"
#include "codec/md5/kernels.h"
#include "codec/md5_multi_buffer.h"

namespace {

struct Message {
    const unsigned char* bytes;
    size_t length;
    size_t pieceSize;  // 0: the whole message at once
    bool abandoned;    // given up after its first piece: no digest
};

void Check(bool ok) {
    if (!ok) std::abort();
}

// Each message is three control bytes, its length (two bytes, cut to what the
// input has left) and its piece size (0: whole; 255: abandoned after the first
// piece), then its bytes.
std::vector<Message> SplitIntoMessages(const unsigned char* data, size_t size) {
    std::vector<Message> messages;
    size_t at = 0;
    while (at + 3 <= size) {
        const size_t length = size_t{data[at]} | size_t{data[at + 1]} << 8;
        const size_t pieceSize = data[at + 2];
        at += 3;
        const size_t take = length < size - at ? length : size - at;
        messages.push_back({data + at, take, pieceSize, pieceSize == 255});
        at += take;
    }
    return messages;
}

void HashThrough(const quillet::Md5LaneKernels& kernels, const std::vector<Message>& messages,
                 std::vector<std::array<unsigned char, 16>>& digests) {
    quillet::Md5MultiBuffer hasher(kernels);
    std::vector<size_t> message(hasher.Lanes()), offset(hasher.Lanes());
    // Each lane's piece in a heap block of its own size, so that ASan sees any
    // read past it; kept until the lane wants the next.
    std::vector<std::unique_ptr<unsigned char[]>> pieces(hasher.Lanes());
    size_t next = 0, finished = 0;
    while (finished < messages.size()) {
        for (size_t lane = 0; lane < hasher.Lanes(); ++lane) {
            if (hasher.IsFree(lane) && next < messages.size()) {
                hasher.Start(lane);
                message[lane] = next++;
                offset[lane] = 0;
            }
            while (hasher.IsHungry(lane)) {
                const Message& m = messages[message[lane]];
                const size_t left = m.length - offset[lane];
                const size_t n = m.pieceSize == 0 || m.pieceSize > left ? left : m.pieceSize;
                pieces[lane].reset(new unsigned char[n == 0 ? 1 : n]);
                if (n > 0) std::memcpy(pieces[lane].get(), m.bytes + offset[lane], n);
                hasher.Give(lane, pieces[lane].get(), n, n == left);
                offset[lane] += n;
                if (m.abandoned) {
                    hasher.Abandon(lane);
                    ++finished;
                }
            }
        }
        // Only a round whose lanes were all abandoned has nothing to compress.
        if (!hasher.Compress()) {
            for (size_t lane = 0; lane < hasher.Lanes(); ++lane) Check(hasher.IsFree(lane));
        }
        for (size_t lane = 0; lane < hasher.Lanes(); ++lane) {
            if (!hasher.IsDone(lane)) continue;
            hasher.TakeDigest(lane, digests[message[lane]].data());
            ++finished;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<Message> messages = SplitIntoMessages(data, size);
    std::vector<std::array<unsigned char, 16>> expected(messages.size());
    for (size_t i = 0; i < messages.size(); ++i) {
        if (messages[i].abandoned) continue;
        quillet::Md5Digest digest;
        digest.Init();
        digest.Update(messages[i].bytes, static_cast<uint32_t>(messages[i].length));
        digest.Final();
        quillet::Md5Digest::WordsToBytes(expected[i].data(), digest.state, 16);
    }
    for (const quillet::Md5LaneKernels& kernels : quillet::AvailableMd5LaneKernels()) {
        std::vector<std::array<unsigned char, 16>> digests(messages.size());
        HashThrough(kernels, messages, digests);
        Check(digests == expected);
    }
    return 0;
}
