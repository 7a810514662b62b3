#include "codec/base64_kernels.h"

namespace quillet {
namespace {

constexpr Base64Kernels kPortableKernels = {"scalar", nullptr, nullptr};

struct KernelList {
    Base64Kernels sets[4] = {};
    size_t count = 0;

    void Add(const Base64Kernels& kernels) { sets[count++] = kernels; }
};

KernelList DetectKernels() {
    KernelList list;
    list.Add(kPortableKernels);
#ifdef QUILLET_BASE64_X86_KERNELS
    __builtin_cpu_init();
    if (__builtin_cpu_supports("ssse3")) list.Add(kBase64Ssse3Kernels);
    if (__builtin_cpu_supports("avx2")) list.Add(kBase64Avx2Kernels);
    if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi")) {
        list.Add(kBase64Avx512VbmiKernels);
    }
#endif
    return list;
}

const KernelList& Kernels() {
    static const KernelList list = DetectKernels();
    return list;
}

}  // namespace

std::span<const Base64Kernels> AvailableBase64Kernels() {
    return {Kernels().sets, Kernels().count};
}

const Base64Kernels& BestBase64Kernels() {
    static const Base64Kernels& best = Kernels().sets[Kernels().count - 1];
    return best;
}

}  // namespace quillet
