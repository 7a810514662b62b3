#include "codec/base64/kernels.h"
#include "codec/common/cpu_features.h"
#include "codec/common/kernel_list.h"

namespace quillet {
namespace {

constexpr Base64Kernels kPortableKernels = {"portable", nullptr, nullptr};

KernelList<Base64Kernels> DetectKernels() {
    KernelList<Base64Kernels> list;
    list.Add(kPortableKernels);
#ifdef QUILLET_X86_KERNELS
    const CpuFeatures& cpu = ProcessorFeatures();
    if (cpu.ssse3) list.Add(kBase64Ssse3Kernels);
    if (cpu.avx2) list.Add(kBase64Avx2Kernels);
    if (cpu.avx512bw && cpu.avx512vbmi) list.Add(kBase64Avx512VbmiKernels);
#endif
    return list;
}

const KernelList<Base64Kernels>& Kernels() {
    static const KernelList<Base64Kernels> list = DetectKernels();
    return list;
}

}  // namespace

std::span<const Base64Kernels> AvailableBase64Kernels() {
    return Kernels().All();
}

const Base64Kernels& BestBase64Kernels() {
    return Kernels().Fastest();
}

}  // namespace quillet
