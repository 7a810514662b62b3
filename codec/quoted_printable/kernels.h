#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "codec/common/cpu_features.h"
#include "codec/common/kernel_cap.h"
#include "codec/quoted_printable_stream.h"

namespace quillet {

// Vector kernels behind the quoted-printable coders. The portable loops
// (portable_loops.h) own the format; a kernel does the bulk of a piece exactly
// as they would and leaves them the rest.

// Encodes from *input at line position *linePosition (0 to 72), byte for byte
// as QpEncodePortableRun, advancing *input, *destination and the position past
// what it did. Stops at an item boundary with fewer than a few hundred bytes
// left before `inputEnd`, and reads nothing at or past it. It may write
// scratch past its result, at most 3 bytes per input byte left, which the
// portable loop's output for those bytes always covers: once the piece is done,
// nothing past the output has been touched.
using QpEncodeRun = void (*)(const unsigned char** input, const unsigned char* inputEnd,
                             unsigned char** destination, int32_t* linePosition, bool dotStuffing);

// Decodes whole items from *input, byte for byte as QpDecodePortableRun, advancing
// *input, *destination and *lineStart past what it did. Stops before a stretch
// it leaves to the portable loop: one with an "=" sequence other than an
// escape of two hex digits or a soft break, and the last few bytes before
// `inputEnd`. Reads nothing at or past `inputEnd`. It may write scratch past the
// decoded bytes, within as many bytes from *destination as there are input
// bytes from *input to `inputEnd`, which the stream decoder's bound holds.
using QpDecodeRun = void (*)(const unsigned char** input, const unsigned char* inputEnd,
                             unsigned char** destination, bool* lineStart, bool dotStuffing);

struct QpKernels {
    const char* name;
    // Null in the portable set: the stream coders then do everything themselves.
    QpEncodeRun encodeRun;
    QpDecodeRun decodeRun;
};

// Every set this build has and this processor runs, the portable one first and
// the fastest last, whatever the cap.
std::span<const QpKernels> AvailableQpKernels();
// The fastest of them at or under the environment's cap, chosen on the first call.
const QpKernels& BestQpKernels();
// The set a processor with `cpu` runs under `cap`.
QpKernels ChooseQpKernels(const CpuFeatures& cpu, KernelLevel cap);

// The stream coders' work with a given set of kernels.
size_t QpEncodeUpdateWith(const QpKernels& kernels, QpStreamEncoder& encoder,
                          const unsigned char* input, size_t n, unsigned char* destination);
bool QpDecodeUpdateWith(const QpKernels& kernels, QpStreamDecoder& decoder,
                        const unsigned char* input, size_t n, unsigned char* destination,
                        size_t* outLength);

// Kernel sets of the x86-64 vector extensions, defined in files built for them;
// callers check the processor first.
#ifdef QUILLET_X86_KERNELS
extern const QpKernels kQpSsse3Kernels;
extern const QpKernels kQpAvx2Kernels;
extern const QpKernels kQpAvx512BwKernels;
extern const QpKernels kQpAvx512Vbmi2Kernels;
#endif

}  // namespace quillet
