// Eight lanes in AVX2.
#include "codec/md5/kernels.h"

#ifdef QUILLET_X86_KERNELS

#include <immintrin.h>

#include "codec/md5/lane_rounds.h"

namespace quillet {
namespace {

struct Avx2Ops {
    using V = __m256i;
    static constexpr size_t kLanes = 8;

    static V Load(const uint32_t* words) {
        return _mm256_load_si256(reinterpret_cast<const __m256i*>(words));
    }
    static void Store(uint32_t* words, V v) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(words), v);
    }
    static V Add(V x, V y) { return _mm256_add_epi32(x, y); }
    static V Splat(uint32_t k) { return _mm256_set1_epi32(static_cast<int>(k)); }
    template <int s>
    static V Rotl(V v) {
        return _mm256_or_si256(_mm256_slli_epi32(v, s), _mm256_srli_epi32(v, 32 - s));
    }
    static V F(V b, V c, V d) {
        return _mm256_xor_si256(d, _mm256_and_si256(b, _mm256_xor_si256(c, d)));
    }
    static V G(V b, V c, V d) {
        return _mm256_add_epi32(_mm256_andnot_si256(d, c), _mm256_and_si256(b, d));
    }
    static V H(V b, V c, V d) { return _mm256_xor_si256(_mm256_xor_si256(b, c), d); }
    static V I(V b, V c, V d) {
        return _mm256_xor_si256(c, _mm256_or_si256(b, _mm256_xor_si256(d, _mm256_set1_epi32(-1))));
    }

    // Words 0-7 and 8-15 of the eight lanes, each an 8 x 8 transpose.
    static void LoadMessage(V x[16], const unsigned char* const* blocks, size_t offset) {
        for (int half = 0; half < 2; ++half) {
            V r[8];
            for (int lane = 0; lane < 8; ++lane) {
                r[lane] = _mm256_loadu_si256(
                    reinterpret_cast<const __m256i*>(blocks[lane] + offset + 32 * half));
            }
            // Pairs of lanes, then quadruples, within each 128-bit half...
            V t[8], u[8];
            for (int i = 0; i < 8; i += 2) {
                t[i] = _mm256_unpacklo_epi32(r[i], r[i + 1]);
                t[i + 1] = _mm256_unpackhi_epi32(r[i], r[i + 1]);
            }
            for (int i = 0; i < 8; i += 4) {
                u[i + 0] = _mm256_unpacklo_epi64(t[i], t[i + 2]);
                u[i + 1] = _mm256_unpackhi_epi64(t[i], t[i + 2]);
                u[i + 2] = _mm256_unpacklo_epi64(t[i + 1], t[i + 3]);
                u[i + 3] = _mm256_unpackhi_epi64(t[i + 1], t[i + 3]);
            }
            // ...then the halves of lanes 0-3 and 4-7 joined.
            V* words = x + 8 * half;
            for (int m = 0; m < 4; ++m) {
                words[m] = _mm256_permute2x128_si256(u[m], u[4 + m], 0x20);
                words[4 + m] = _mm256_permute2x128_si256(u[m], u[4 + m], 0x31);
            }
        }
    }
};

}  // namespace

const Md5LaneKernels kMd5Avx2Kernels = {"avx2", Avx2Ops::kLanes, md5_lanes::CompressLanes<Avx2Ops>};

}  // namespace quillet

#endif
