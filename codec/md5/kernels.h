#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "codec/common/cpu_features.h"
#include "codec/common/kernel_cap.h"

namespace quillet {

// The chaining words of up to 16 independent MD5 messages, word by word:
// words[0] holds the A word of every lane, words[1] the B words, and so on, as
// the vector kernels load them.
struct Md5LaneStates {
    static constexpr size_t kMaxLanes = 16;
    alignas(64) uint32_t words[4][kMaxLanes];
};

// Compresses `blockCount` consecutive 64-byte blocks of every lane into that
// lane's chaining words: lane i reads blockCount * 64 bytes from blocks[i].
// Every lane the kernel has is compressed; the caller keeps the words of a lane
// it has nothing for and points that lane at another lane's blocks.
using Md5CompressLanes = void (*)(Md5LaneStates& states, const unsigned char* const* blocks,
                                  size_t blockCount);

struct Md5LaneKernels {
    const char* name;
    size_t lanes;
    Md5CompressLanes compress;
};

// Every kernel this build has and this processor runs, the portable one-lane
// kernel first and the widest last, whatever the cap.
std::span<const Md5LaneKernels> AvailableMd5LaneKernels();
// The widest of them at or under the environment's cap, chosen on the first call.
const Md5LaneKernels& BestMd5LaneKernels();
// The kernel a processor with `cpu` runs under `cap`.
Md5LaneKernels ChooseMd5LaneKernels(const CpuFeatures& cpu, KernelLevel cap);

// Kernels of the x86-64 vector extensions, defined in files built for them;
// callers check the processor first. SSE2 is part of x86-64 itself.
#ifdef QUILLET_X86_KERNELS
extern const Md5LaneKernels kMd5Sse2Kernels;
extern const Md5LaneKernels kMd5Avx2Kernels;
extern const Md5LaneKernels kMd5Avx512FKernels;
#endif

}  // namespace quillet
