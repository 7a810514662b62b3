// Sixteen lanes in AVX-512F, whose three-input logic op computes each round
// function in one instruction and whose rotate is one instruction too.
#include "codec/md5/kernels.h"

#ifdef QUILLET_X86_KERNELS

#include "codec/common/avx512_intrinsics.h"
#include "codec/md5/lane_rounds.h"

namespace quillet {
namespace {

struct Avx512FOps {
    using V = __m512i;
    static constexpr size_t kLanes = 16;

    static V Load(const uint32_t* words) { return _mm512_load_si512(words); }
    static void Store(uint32_t* words, V v) { _mm512_store_si512(words, v); }
    static V Add(V x, V y) { return _mm512_add_epi32(x, y); }
    static V Splat(uint32_t k) { return _mm512_set1_epi32(static_cast<int>(k)); }
    template <int s>
    static V Rotl(V v) {
        return _mm512_rol_epi32(v, s);
    }
    // Truth tables over (b, c, d) = (0xF0, 0xCC, 0xAA).
    static V F(V b, V c, V d) { return _mm512_ternarylogic_epi32(b, c, d, 0xCA); }
    static V G(V b, V c, V d) { return _mm512_ternarylogic_epi32(b, c, d, 0xE4); }
    static V H(V b, V c, V d) { return _mm512_ternarylogic_epi32(b, c, d, 0x96); }
    static V I(V b, V c, V d) { return _mm512_ternarylogic_epi32(b, c, d, 0x39); }

    // A 16 x 16 transpose: pairs of lanes, then quadruples within each 128-bit
    // quarter, then the quarters.
    static void LoadMessage(V x[16], const unsigned char* const* blocks, size_t offset) {
        V r[16], t[16], u[16];
        for (int lane = 0; lane < 16; ++lane) r[lane] = _mm512_loadu_si512(blocks[lane] + offset);
        for (int i = 0; i < 16; i += 2) {
            t[i] = _mm512_unpacklo_epi32(r[i], r[i + 1]);
            t[i + 1] = _mm512_unpackhi_epi32(r[i], r[i + 1]);
        }
        // u[4j + m], quarter q: word 4q + m of lanes 4j to 4j + 3.
        for (int i = 0; i < 16; i += 4) {
            u[i + 0] = _mm512_unpacklo_epi64(t[i], t[i + 2]);
            u[i + 1] = _mm512_unpackhi_epi64(t[i], t[i + 2]);
            u[i + 2] = _mm512_unpacklo_epi64(t[i + 1], t[i + 3]);
            u[i + 3] = _mm512_unpackhi_epi64(t[i + 1], t[i + 3]);
        }
        for (int m = 0; m < 4; ++m) {
            const V low0 = _mm512_shuffle_i32x4(u[m], u[4 + m], 0x44);
            const V high0 = _mm512_shuffle_i32x4(u[m], u[4 + m], 0xEE);
            const V low1 = _mm512_shuffle_i32x4(u[8 + m], u[12 + m], 0x44);
            const V high1 = _mm512_shuffle_i32x4(u[8 + m], u[12 + m], 0xEE);
            x[m] = _mm512_shuffle_i32x4(low0, low1, 0x88);
            x[4 + m] = _mm512_shuffle_i32x4(low0, low1, 0xDD);
            x[8 + m] = _mm512_shuffle_i32x4(high0, high1, 0x88);
            x[12 + m] = _mm512_shuffle_i32x4(high0, high1, 0xDD);
        }
    }
};

}  // namespace

const Md5LaneKernels kMd5Avx512FKernels = {"avx512f", Avx512FOps::kLanes,
                                           md5_lanes::CompressLanes<Avx512FOps>};

}  // namespace quillet

#endif
