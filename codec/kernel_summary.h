#pragma once

#include <string>

#include "codec/base64/kernels.h"
#include "codec/md5/kernels.h"
#include "codec/quoted_printable/kernels.h"

namespace quillet {

// Names the kernel set of each codec, for a user to report what ran:
// "base64: avx2, quoted-printable: avx2, md5 lanes: avx2 (8)".
std::string KernelSummary(const Base64Kernels& base64, const QpKernels& quotedPrintable,
                          const Md5LaneKernels& md5);

// The sets this process's coders use.
std::string ChosenKernelSummary();

}  // namespace quillet
