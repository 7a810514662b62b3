#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "codec/base64_stream.h"
#include "codec/common/cpu_features.h"
#include "codec/common/kernel_cap.h"

namespace quillet {

// Vector kernels behind the Base64 coders. The stream coders own the format's
// logic (line positions, carried bytes, phase and pending bits); a kernel only
// does the bulk work that needs none of it.

// Encodes `lines` whole input lines of 57 bytes from `input`, each into 76
// characters followed by CR LF, to `destination`. Reads nothing at or past
// `inputEnd` (at least lines * 57 bytes on) and writes exactly lines * 78.
using Base64EncodeLines = void (*)(const unsigned char* input, size_t lines,
                                   const unsigned char* inputEnd, unsigned char* destination);

// Starting at a group boundary, decodes whole groups of four alphabet
// characters and skips CR and LF between groups, advancing *input and
// *destination past what it did. Stops before anything else and before a run
// too short for its vectors, so it always ends at a group boundary with no
// pending bits. Reads nothing at or past `inputEnd`; may write scratch bytes
// past the result, never at or past `destinationEnd`.
using Base64DecodeRun = void (*)(const unsigned char** input, const unsigned char* inputEnd,
                                 unsigned char** destination, unsigned char* destinationEnd);

struct Base64Kernels {
    const char* name;
    // Null in the portable set: the stream coders then do everything themselves.
    Base64EncodeLines encodeLines;
    Base64DecodeRun decodeRun;
};

// Every set this build has and this processor runs, the portable one first and
// the fastest last, whatever the cap.
std::span<const Base64Kernels> AvailableBase64Kernels();
// The fastest of them at or under the environment's cap, chosen on the first call.
const Base64Kernels& BestBase64Kernels();
// The set a processor with `cpu` runs under `cap`.
Base64Kernels ChooseBase64Kernels(const CpuFeatures& cpu, KernelLevel cap);

// The stream coders' work with a given set of kernels. `destinationEnd` bounds
// the decoder's writes, the byte of pending bits included.
size_t Base64EncodeUpdateWith(const Base64Kernels& kernels, Base64StreamEncoder& encoder,
                              const unsigned char* input, size_t n, unsigned char* destination);
bool Base64DecodeUpdateWith(const Base64Kernels& kernels, Base64StreamDecoder& decoder,
                            const unsigned char* input, size_t n, unsigned char* destination,
                            unsigned char* destinationEnd, size_t* outLength);

// Kernel sets of the x86-64 vector extensions, defined in files built for them;
// callers check the processor first.
#ifdef QUILLET_X86_KERNELS
extern const Base64Kernels kBase64Ssse3Kernels;
extern const Base64Kernels kBase64Avx2Kernels;
extern const Base64Kernels kBase64Avx512VbmiKernels;
#endif

}  // namespace quillet
