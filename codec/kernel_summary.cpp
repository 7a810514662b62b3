#include "codec/kernel_summary.h"

namespace quillet {

std::string KernelSummary(const Base64Kernels& base64, const QpKernels& quotedPrintable,
                          const Md5LaneKernels& md5) {
    return std::string("base64: ") + base64.name + ", quoted-printable: " + quotedPrintable.name +
           ", md5 lanes: " + md5.name + " (" + std::to_string(md5.lanes) + ")";
}

std::string ChosenKernelSummary() {
    return KernelSummary(BestBase64Kernels(), BestQpKernels(), BestMd5LaneKernels());
}

}  // namespace quillet
