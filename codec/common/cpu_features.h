#pragma once

namespace quillet {

// The instruction-set extensions of this processor that the vector kernels
// need. All false in a build without the x86-64 kernels.
struct CpuFeatures {
    bool ssse3 = false;
    bool popcnt = false;
    bool avx2 = false;
    bool avx512f = false;
    bool avx512bw = false;
    bool avx512vl = false;
    bool avx512vbmi = false;
    bool avx512vbmi2 = false;
    bool bmi2 = false;
};

// Read from the processor on the first call.
const CpuFeatures& ProcessorFeatures();

}  // namespace quillet
