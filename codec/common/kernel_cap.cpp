#include "codec/common/kernel_cap.h"

#include <cstdlib>
#include <cstring>

namespace quillet {

KernelCap ParseKernelCap(const char* value) {
    KernelCap cap;
    if (value == nullptr || *value == '\0') return cap;
    struct Named {
        const char* name;
        KernelLevel level;
    };
    static constexpr Named kNames[] = {
        {"portable", KernelLevel::kPortable},
        {"sse", KernelLevel::kSse},
        {"avx2", KernelLevel::kAvx2},
    };
    for (const Named& named : kNames) {
        if (std::strcmp(value, named.name) == 0) {
            cap.level = named.level;
            return cap;
        }
    }
    cap.unknown = true;
    cap.value = value;
    return cap;
}

const KernelCap& KernelCapFromEnvironment() {
    // Read once: every coder of a run then uses the same kernels.
    static const KernelCap cap = ParseKernelCap(std::getenv(kKernelCapVariable));
    return cap;
}

}  // namespace quillet
