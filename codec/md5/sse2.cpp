// Four lanes in SSE2, which every x86-64 processor has.
#include "codec/md5/kernels.h"

#ifdef QUILLET_X86_KERNELS

#include <emmintrin.h>

#include "codec/md5/lane_rounds.h"

namespace quillet {
namespace {

struct Sse2Ops {
    using V = __m128i;
    static constexpr size_t kLanes = 4;

    static V Load(const uint32_t* words) {
        return _mm_load_si128(reinterpret_cast<const __m128i*>(words));
    }
    static void Store(uint32_t* words, V v) {
        _mm_store_si128(reinterpret_cast<__m128i*>(words), v);
    }
    static V Add(V x, V y) { return _mm_add_epi32(x, y); }
    static V Splat(uint32_t k) { return _mm_set1_epi32(static_cast<int>(k)); }
    template <int s>
    static V Rotl(V v) {
        return _mm_or_si128(_mm_slli_epi32(v, s), _mm_srli_epi32(v, 32 - s));
    }
    static V F(V b, V c, V d) { return _mm_xor_si128(d, _mm_and_si128(b, _mm_xor_si128(c, d))); }
    static V G(V b, V c, V d) { return _mm_add_epi32(_mm_andnot_si128(d, c), _mm_and_si128(b, d)); }
    static V H(V b, V c, V d) { return _mm_xor_si128(_mm_xor_si128(b, c), d); }
    static V I(V b, V c, V d) {
        return _mm_xor_si128(c, _mm_or_si128(b, _mm_xor_si128(d, _mm_set1_epi32(-1))));
    }

    // Each group of four words of the four lanes is a 4 x 4 transpose.
    static void LoadMessage(V x[16], const unsigned char* const* blocks, size_t offset) {
        for (int group = 0; group < 4; ++group) {
            V row[4];
            for (int lane = 0; lane < 4; ++lane) {
                row[lane] = _mm_loadu_si128(
                    reinterpret_cast<const __m128i*>(blocks[lane] + offset + 16 * group));
            }
            const V t0 = _mm_unpacklo_epi32(row[0], row[1]);
            const V t1 = _mm_unpacklo_epi32(row[2], row[3]);
            const V t2 = _mm_unpackhi_epi32(row[0], row[1]);
            const V t3 = _mm_unpackhi_epi32(row[2], row[3]);
            x[4 * group + 0] = _mm_unpacklo_epi64(t0, t1);
            x[4 * group + 1] = _mm_unpackhi_epi64(t0, t1);
            x[4 * group + 2] = _mm_unpacklo_epi64(t2, t3);
            x[4 * group + 3] = _mm_unpackhi_epi64(t2, t3);
        }
    }
};

}  // namespace

const Md5LaneKernels kMd5Sse2Kernels = {"sse2", Sse2Ops::kLanes, md5_lanes::CompressLanes<Sse2Ops>};

}  // namespace quillet

#endif
