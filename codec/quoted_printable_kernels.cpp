#include "codec/quoted_printable_kernels.h"

namespace quillet {
namespace {

constexpr QpKernels kPortableKernels = {"scalar", nullptr, nullptr};

struct KernelList {
    QpKernels sets[4] = {};
    size_t count = 0;

    void Add(const QpKernels& kernels) { sets[count++] = kernels; }
};

KernelList DetectKernels() {
    KernelList list;
    list.Add(kPortableKernels);
#ifdef QUILLET_QP_X86_KERNELS
    // Each file is built with POPCNT as well (see codec/CMakeLists.txt).
    __builtin_cpu_init();
    const bool popcnt = __builtin_cpu_supports("popcnt");
    if (popcnt && __builtin_cpu_supports("ssse3")) list.Add(kQpSsse3Kernels);
    if (popcnt && __builtin_cpu_supports("avx2")) list.Add(kQpAvx2Kernels);
    if (popcnt && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl")) {
        list.Add(kQpAvx512Kernels);
    }
#endif
    return list;
}

const KernelList& Kernels() {
    static const KernelList list = DetectKernels();
    return list;
}

}  // namespace

std::span<const QpKernels> AvailableQpKernels() {
    return {Kernels().sets, Kernels().count};
}

const QpKernels& BestQpKernels() {
    static const QpKernels& best = Kernels().sets[Kernels().count - 1];
    return best;
}

}  // namespace quillet
