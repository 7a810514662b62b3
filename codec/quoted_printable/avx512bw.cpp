// Quoted-printable kernels for AVX-512 (F, BW and VL): a block of 64 bytes is
// one register, compares give its masks directly, and decoded bytes are
// packed with dword compression and written with exact byte-masked stores.
#include "codec/quoted_printable/kernels.h"

#ifdef QUILLET_X86_KERNELS

#include <immintrin.h>

#include "codec/quoted_printable/avx512bw_steps.h"
#include "codec/quoted_printable/sse_steps.h"
#include "codec/quoted_printable/vector_loops.h"

namespace quillet {
namespace {

using namespace qp_vector;

void EncodeRunAvx512Bw(const unsigned char** input, const unsigned char* inputEnd,
                       unsigned char** destination, int32_t* linePosition, bool dotStuffing) {
    qp_vector::EncodeRun<Avx512Bw>(input, inputEnd, destination, linePosition, dotStuffing);
}

void DecodeRunAvx512Bw(const unsigned char** input, const unsigned char* inputEnd,
                       unsigned char** destination, bool* lineStart, bool dotStuffing) {
    qp_vector::DecodeRun<Avx512Bw>(input, inputEnd, destination, lineStart, dotStuffing);
}

}  // namespace

const QpKernels kQpAvx512BwKernels = {"avx512bw", EncodeRunAvx512Bw, DecodeRunAvx512Bw};

}  // namespace quillet

#endif
