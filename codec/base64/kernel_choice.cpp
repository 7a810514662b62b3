#include "codec/base64/kernels.h"
#include "codec/common/kernel_list.h"

namespace quillet {
namespace {

constexpr Base64Kernels kPortableKernels = {"portable", nullptr, nullptr};

KernelList<Base64Kernels> KernelsOn([[maybe_unused]] const CpuFeatures& cpu) {
    KernelList<Base64Kernels> list;
    list.Add(kPortableKernels, KernelLevel::kPortable);
#ifdef QUILLET_X86_KERNELS
    if (cpu.ssse3) list.Add(kBase64Ssse3Kernels, KernelLevel::kSse);
    if (cpu.avx2) list.Add(kBase64Avx2Kernels, KernelLevel::kAvx2);
    if (cpu.avx512bw && cpu.avx512vbmi) list.Add(kBase64Avx512VbmiKernels, KernelLevel::kAvx512);
#endif
    return list;
}

const KernelList<Base64Kernels>& Kernels() {
    static const KernelList<Base64Kernels> list = KernelsOn(ProcessorFeatures());
    return list;
}

}  // namespace

std::span<const Base64Kernels> AvailableBase64Kernels() {
    return Kernels().All();
}

const Base64Kernels& BestBase64Kernels() {
    static const Base64Kernels& best = Kernels().FastestUnder(KernelCapFromEnvironment().level);
    return best;
}

Base64Kernels ChooseBase64Kernels(const CpuFeatures& cpu, KernelLevel cap) {
    return KernelsOn(cpu).FastestUnder(cap);
}

}  // namespace quillet
