#pragma once

#include <string>

namespace quillet {

// The instruction sets a kernel set needs, narrowest first. Each codec takes
// the fastest set whose level is at or under the cap, so that one machine can
// run, test and time the kernels of narrower processors.
enum class KernelLevel { kPortable, kSse, kAvx2, kAvx512 };

constexpr KernelLevel kWidestLevel = KernelLevel::kAvx512;

// The environment variable that caps the kernels: "portable", "sse" (SSE2 and
// SSSE3) or "avx2".
constexpr char kKernelCapVariable[] = "QUILLET_CPU";

struct KernelCap {
    KernelLevel level = kWidestLevel;
    // A value that names no cap, kept for the warning; the cap is then the widest.
    bool unknown = false;
    std::string value;
};

// Reads a value of kKernelCapVariable; null (unset) or empty is the widest.
KernelCap ParseKernelCap(const char* value);

// The cap in the environment, read on the first call.
const KernelCap& KernelCapFromEnvironment();

}  // namespace quillet
