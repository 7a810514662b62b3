#include "codec/common/kernel_list.h"
#include "codec/quoted_printable/kernels.h"

namespace quillet {
namespace {

constexpr QpKernels kPortableKernels = {"portable", nullptr, nullptr};

KernelList<QpKernels> KernelsOn([[maybe_unused]] const CpuFeatures& cpu) {
    KernelList<QpKernels> list;
    list.Add(kPortableKernels, KernelLevel::kPortable);
#ifdef QUILLET_X86_KERNELS
    // Each file is built with POPCNT as well (see codec/CMakeLists.txt).
    if (cpu.popcnt && cpu.ssse3) list.Add(kQpSsse3Kernels, KernelLevel::kSse);
    if (cpu.popcnt && cpu.avx2) list.Add(kQpAvx2Kernels, KernelLevel::kAvx2);
    if (cpu.popcnt && cpu.avx512f && cpu.avx512bw && cpu.avx512vl)
        list.Add(kQpAvx512BwKernels, KernelLevel::kAvx512);
    if (cpu.popcnt && cpu.bmi2 && cpu.avx512f && cpu.avx512bw && cpu.avx512vl && cpu.avx512vbmi &&
        cpu.avx512vbmi2)
        list.Add(kQpAvx512Vbmi2Kernels, KernelLevel::kAvx512);
#endif
    return list;
}

const KernelList<QpKernels>& Kernels() {
    static const KernelList<QpKernels> list = KernelsOn(ProcessorFeatures());
    return list;
}

}  // namespace

std::span<const QpKernels> AvailableQpKernels() {
    return Kernels().All();
}

const QpKernels& BestQpKernels() {
    static const QpKernels& best = Kernels().FastestUnder(KernelCapFromEnvironment().level);
    return best;
}

QpKernels ChooseQpKernels(const CpuFeatures& cpu, KernelLevel cap) {
    return KernelsOn(cpu).FastestUnder(cap);
}

}  // namespace quillet
