#include "codec/common/cpu_features.h"

namespace quillet {
namespace {

CpuFeatures DetectFeatures() {
    CpuFeatures features;
#ifdef QUILLET_X86_KERNELS
    __builtin_cpu_init();
    features.ssse3 = __builtin_cpu_supports("ssse3");
    features.popcnt = __builtin_cpu_supports("popcnt");
    features.avx2 = __builtin_cpu_supports("avx2");
    features.avx512f = __builtin_cpu_supports("avx512f");
    features.avx512bw = __builtin_cpu_supports("avx512bw");
    features.avx512vl = __builtin_cpu_supports("avx512vl");
    features.avx512vbmi = __builtin_cpu_supports("avx512vbmi");
    features.avx512vbmi2 = __builtin_cpu_supports("avx512vbmi2");
    features.bmi2 = __builtin_cpu_supports("bmi2");
#endif
    return features;
}

}  // namespace

const CpuFeatures& ProcessorFeatures() {
    static const CpuFeatures features = DetectFeatures();
    return features;
}

}  // namespace quillet
