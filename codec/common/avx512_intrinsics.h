#pragma once

// <immintrin.h> for the AVX-512 kernels. GCC 12 warns inside its own AVX-512
// headers, at the placeholder behind _mm512_undefined_epi32, which the
// intrinsics fill in whole.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
