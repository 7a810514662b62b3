// Every lane width of the multi-buffer MD5 against the scalar Md5Digest, with
// messages coming and going in the lanes.
#include "codec/md5_multi_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "codec/md5.h"

namespace quillet {
namespace {

using Bytes = std::vector<unsigned char>;

std::string Hex(const unsigned char digest[16]) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 16; ++i) {
        text += kDigits[digest[i] >> 4];
        text += kDigits[digest[i] & 15];
    }
    return text;
}

std::string ScalarDigest(const Bytes& message) {
    Md5Digest digest;
    TextString text = digest.Compute(message.data(), static_cast<uint32_t>(message.size()));
    return std::string(text.chars, static_cast<size_t>(text.length));
}

Bytes RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes bytes(n);
    for (auto& b : bytes) b = static_cast<unsigned char>(random());
    return bytes;
}

// Hashes the messages in order through `kernels`, each handed over in pieces
// of `pieceSize` bytes (0: whole), a new message taking each lane that ends.
std::vector<std::string> HashAll(const Md5LaneKernels& kernels, const std::vector<Bytes>& messages,
                                 size_t pieceSize) {
    Md5MultiBuffer hasher(kernels);
    std::vector<std::string> digests(messages.size());
    std::vector<size_t> message(hasher.Lanes());
    std::vector<size_t> offset(hasher.Lanes());
    size_t next = 0;
    size_t finished = 0;
    while (finished < messages.size()) {
        for (size_t lane = 0; lane < hasher.Lanes(); ++lane) {
            if (hasher.IsFree(lane) && next < messages.size()) {
                hasher.Start(lane);
                message[lane] = next++;
                offset[lane] = 0;
            }
            // A piece shorter than a block may leave the lane hungry.
            while (hasher.IsHungry(lane)) {
                const Bytes& m = messages[message[lane]];
                const size_t left = m.size() - offset[lane];
                const size_t n = pieceSize == 0 ? left : std::min(pieceSize, left);
                hasher.Give(lane, m.data() + offset[lane], n, n == left);
                offset[lane] += n;
            }
        }
        if (!hasher.Compress()) {
            ADD_FAILURE() << "no lane was fed";
            return digests;
        }
        for (size_t lane = 0; lane < hasher.Lanes(); ++lane) {
            if (!hasher.IsDone(lane)) continue;
            unsigned char digest[16];
            hasher.TakeDigest(lane, digest);
            digests[message[lane]] = Hex(digest);
            ++finished;
        }
    }
    return digests;
}

void ExpectScalarDigests(const Md5LaneKernels& kernels, const std::vector<Bytes>& messages,
                         size_t pieceSize) {
    const std::vector<std::string> digests = HashAll(kernels, messages, pieceSize);
    ASSERT_EQ(digests.size(), messages.size());
    for (size_t i = 0; i < messages.size(); ++i) {
        EXPECT_EQ(digests[i], ScalarDigest(messages[i]))
            << "message " << i << " of " << messages[i].size() << " bytes, pieces of " << pieceSize;
    }
}

class Md5MultiBufferTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        for (const Md5LaneKernels& k : AvailableMd5LaneKernels()) {
            if (std::strcmp(k.name, GetParam()) == 0) kernels_ = &k;
        }
        if (kernels_ == nullptr) GTEST_SKIP() << "this processor has no " << GetParam();
    }
    const Md5LaneKernels* kernels_ = nullptr;
};

// Lengths 0 to 200 cover one and two padding blocks and lengths around
// 55/56/64 and their next block; more messages than lanes refill every lane.
TEST_P(Md5MultiBufferTest, EveryLengthUpTo200) {
    std::vector<Bytes> messages;
    for (size_t n = 0; n <= 200; ++n) messages.push_back(RandomBytes(n, static_cast<uint32_t>(n)));
    for (size_t piece : {0, 1, 7, 55, 56, 63, 64, 65, 128}) {
        ExpectScalarDigests(*kernels_, messages, piece);
    }
}

// Shortest first and longest first, so that lanes end at every point of
// their neighbours' messages.
TEST_P(Md5MultiBufferTest, LengthsAroundTheBlockEnds) {
    std::vector<Bytes> messages;
    for (size_t blocks : {0, 1, 2, 17}) {
        for (size_t n = 64 * blocks + 54; n <= 64 * blocks + 65; ++n) {
            messages.push_back(RandomBytes(n, static_cast<uint32_t>(n * 3 + 1)));
        }
    }
    ExpectScalarDigests(*kernels_, messages, 0);
    std::reverse(messages.begin(), messages.end());
    ExpectScalarDigests(*kernels_, messages, 0);
    ExpectScalarDigests(*kernels_, messages, 33);
}

// Long and short messages mixed: long ones hold their lanes while the short
// ones beside them come and go.
TEST_P(Md5MultiBufferTest, LongAndShortMixed) {
    std::mt19937 random(7);
    std::vector<Bytes> messages;
    for (int i = 0; i < 120; ++i) {
        const size_t n = i % 9 == 0 ? 100000 + random() % 70000 : random() % 3000;
        messages.push_back(RandomBytes(n, static_cast<uint32_t>(i)));
    }
    for (size_t piece : {0, 4096, 1000, 64 * 1024}) ExpectScalarDigests(*kernels_, messages, piece);
}

// One message alone, every other lane idle.
TEST_P(Md5MultiBufferTest, OneMessageAlone) {
    ExpectScalarDigests(*kernels_, {RandomBytes(300000, 3)}, 8192);
    ExpectScalarDigests(*kernels_, {Bytes{}}, 0);
}

// A message given up halfway frees its lane and leaves the others alone.
TEST_P(Md5MultiBufferTest, AbandonedLaneLeavesTheOthers) {
    const Bytes kept = RandomBytes(5000, 1);
    const Bytes dropped = RandomBytes(5000, 2);
    Md5MultiBuffer hasher(*kernels_);
    const size_t other = hasher.Lanes() - 1;
    hasher.Start(0);
    if (other != 0) hasher.Start(other);
    hasher.Give(0, kept.data(), 1000, false);
    if (other != 0) hasher.Give(other, dropped.data(), 1000, false);
    ASSERT_TRUE(hasher.Compress());
    if (other != 0) {
        hasher.Abandon(other);
        EXPECT_TRUE(hasher.IsFree(other));
    }
    while (!hasher.IsDone(0)) {
        if (hasher.IsHungry(0)) hasher.Give(0, kept.data() + 1000, kept.size() - 1000, true);
        ASSERT_TRUE(hasher.Compress());
    }
    unsigned char digest[16];
    hasher.TakeDigest(0, digest);
    EXPECT_EQ(Hex(digest), ScalarDigest(kept));
}

const char* const kKernelNames[] = {"portable", "sse2", "avx2", "avx512f"};

INSTANTIATE_TEST_SUITE_P(Kernels, Md5MultiBufferTest, ::testing::ValuesIn(kKernelNames),
                         [](const auto& info) { return std::string(info.param); });

// A kernel missing from the list above would go untested.
TEST(Md5LaneKernels, EveryAvailableKernelIsTested) {
    for (const Md5LaneKernels& kernels : AvailableMd5LaneKernels()) {
        const auto named = [&](const char* name) { return std::strcmp(name, kernels.name) == 0; };
        EXPECT_TRUE(std::any_of(std::begin(kKernelNames), std::end(kKernelNames), named))
            << kernels.name;
    }
}

// Digests computed with md5sum, so that a fault shared with the scalar code
// shows too.
TEST(Md5MultiBufferKnownDigests, MatchMd5sum) {
    const std::vector<Bytes> messages = {Bytes{}, Bytes{'a', 'b', 'c'}, Bytes(1000000, 'a')};
    const char* expected[] = {"d41d8cd98f00b204e9800998ecf8427e",
                              "900150983cd24fb0d6963f7d28e17f72",
                              "7707d6ae4e027c70eea2a935c2296f21"};
    for (const Md5LaneKernels& kernels : AvailableMd5LaneKernels()) {
        const std::vector<std::string> digests = HashAll(kernels, messages, 0);
        for (size_t i = 0; i < messages.size(); ++i) {
            EXPECT_EQ(digests[i], expected[i]) << kernels.name;
        }
    }
}

}  // namespace
}  // namespace quillet
