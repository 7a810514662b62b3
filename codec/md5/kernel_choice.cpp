#include <bit>

#include "codec/common/kernel_list.h"
#include "codec/md5.h"
#include "codec/md5/kernels.h"
#include "codec/md5/lane_rounds.h"

namespace quillet {
namespace {

// One lane in plain integers: the kernel of processors without the vector
// extensions, and of builds for other architectures.
struct PortableOps {
    using V = uint32_t;
    static constexpr size_t kLanes = 1;

    static V Load(const uint32_t* words) { return words[0]; }
    static void Store(uint32_t* words, V v) { words[0] = v; }
    static V Add(V x, V y) { return x + y; }
    static V Splat(uint32_t k) { return k; }
    template <int s>
    static V Rotl(V v) {
        return std::rotl(v, s);
    }
    static V F(V b, V c, V d) { return d ^ (b & (c ^ d)); }
    static V G(V b, V c, V d) { return (c & ~d) + (b & d); }
    static V H(V b, V c, V d) { return b ^ c ^ d; }
    static V I(V b, V c, V d) { return c ^ (b | ~d); }
    static void LoadMessage(V x[16], const unsigned char* const* blocks, size_t offset) {
        Md5Digest::BytesToWords(x, blocks[0] + offset, 64);
    }
};

constexpr Md5LaneKernels kPortableKernels = {"portable", PortableOps::kLanes,
                                             md5_lanes::CompressLanes<PortableOps>};

KernelList<Md5LaneKernels> KernelsOn([[maybe_unused]] const CpuFeatures& cpu) {
    KernelList<Md5LaneKernels> list;
    list.Add(kPortableKernels, KernelLevel::kPortable);
#ifdef QUILLET_X86_KERNELS
    list.Add(kMd5Sse2Kernels, KernelLevel::kSse);
    if (cpu.avx2) list.Add(kMd5Avx2Kernels, KernelLevel::kAvx2);
    if (cpu.avx512f) list.Add(kMd5Avx512FKernels, KernelLevel::kAvx512);
#endif
    return list;
}

const KernelList<Md5LaneKernels>& Kernels() {
    static const KernelList<Md5LaneKernels> list = KernelsOn(ProcessorFeatures());
    return list;
}

}  // namespace

std::span<const Md5LaneKernels> AvailableMd5LaneKernels() {
    return Kernels().All();
}

const Md5LaneKernels& BestMd5LaneKernels() {
    static const Md5LaneKernels& best = Kernels().FastestUnder(KernelCapFromEnvironment().level);
    return best;
}

Md5LaneKernels ChooseMd5LaneKernels(const CpuFeatures& cpu, KernelLevel cap) {
    return KernelsOn(cpu).FastestUnder(cap);
}

}  // namespace quillet
