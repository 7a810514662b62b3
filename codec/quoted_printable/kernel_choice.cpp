#include "codec/common/cpu_features.h"
#include "codec/common/kernel_list.h"
#include "codec/quoted_printable/kernels.h"

namespace quillet {
namespace {

constexpr QpKernels kPortableKernels = {"portable", nullptr, nullptr};

KernelList<QpKernels> DetectKernels() {
    KernelList<QpKernels> list;
    list.Add(kPortableKernels);
#ifdef QUILLET_X86_KERNELS
    // Each file is built with POPCNT as well (see codec/CMakeLists.txt).
    const CpuFeatures& cpu = ProcessorFeatures();
    if (cpu.popcnt && cpu.ssse3) list.Add(kQpSsse3Kernels);
    if (cpu.popcnt && cpu.avx2) list.Add(kQpAvx2Kernels);
    if (cpu.popcnt && cpu.avx512f && cpu.avx512bw && cpu.avx512vl) list.Add(kQpAvx512BwKernels);
    if (cpu.popcnt && cpu.bmi2 && cpu.avx512f && cpu.avx512bw && cpu.avx512vl && cpu.avx512vbmi &&
        cpu.avx512vbmi2)
        list.Add(kQpAvx512Vbmi2Kernels);
#endif
    return list;
}

const KernelList<QpKernels>& Kernels() {
    static const KernelList<QpKernels> list = DetectKernels();
    return list;
}

}  // namespace

std::span<const QpKernels> AvailableQpKernels() {
    return Kernels().All();
}

const QpKernels& BestQpKernels() {
    return Kernels().Fastest();
}

}  // namespace quillet
