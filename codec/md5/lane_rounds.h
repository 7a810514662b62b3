#pragma once

// The 64 steps of MD5 over all lanes of a vector at once, written once for
// every lane width. `Ops` supplies the vector type V and its operations:
//   static constexpr size_t kLanes;
//   V Load(const uint32_t*), void Store(uint32_t*, V), V Add(V, V), V Splat(uint32_t),
//   template <int s> V Rotl(V), V F(V b, V c, V d) (and G, H, I as in md5.cpp),
//   void LoadMessage(V x[16], const unsigned char* const* blocks, size_t offset):
//     word k of lane i from bytes 4k to 4k+3 at blocks[i] + offset.

#include <cstddef>
#include <cstdint>

#include "codec/md5/kernels.h"

namespace quillet::md5_lanes {

template <class Ops>
void CompressLanes(Md5LaneStates& states, const unsigned char* const* blocks, size_t blockCount) {
    using V = typename Ops::V;
    V a = Ops::Load(states.words[0]);
    V b = Ops::Load(states.words[1]);
    V c = Ops::Load(states.words[2]);
    V d = Ops::Load(states.words[3]);
    for (size_t block = 0; block < blockCount; ++block) {
        V x[16];
        Ops::LoadMessage(x, blocks, block * 64);
        const V oldA = a, oldB = b, oldC = c, oldD = d;
// a = b + ((a + f(b, c, d) + x[k] + ac) <<< s); the message word and the
// constant go in first, as they do not wait for the previous step.
#define MD5_LANE_STEP(f, a, b, c, d, k, s, ac)               \
    do {                                                     \
        (a) = Ops::Add((a), Ops::Add(x[k], Ops::Splat(ac))); \
        (a) = Ops::Add((a), Ops::f((b), (c), (d)));          \
        (a) = Ops::Add(Ops::template Rotl<s>(a), (b));       \
    } while (0)
        // Round 1
        MD5_LANE_STEP(F, a, b, c, d, 0, 7, 0xd76aa478);
        MD5_LANE_STEP(F, d, a, b, c, 1, 12, 0xe8c7b756);
        MD5_LANE_STEP(F, c, d, a, b, 2, 17, 0x242070db);
        MD5_LANE_STEP(F, b, c, d, a, 3, 22, 0xc1bdceee);
        MD5_LANE_STEP(F, a, b, c, d, 4, 7, 0xf57c0faf);
        MD5_LANE_STEP(F, d, a, b, c, 5, 12, 0x4787c62a);
        MD5_LANE_STEP(F, c, d, a, b, 6, 17, 0xa8304613);
        MD5_LANE_STEP(F, b, c, d, a, 7, 22, 0xfd469501);
        MD5_LANE_STEP(F, a, b, c, d, 8, 7, 0x698098d8);
        MD5_LANE_STEP(F, d, a, b, c, 9, 12, 0x8b44f7af);
        MD5_LANE_STEP(F, c, d, a, b, 10, 17, 0xffff5bb1);
        MD5_LANE_STEP(F, b, c, d, a, 11, 22, 0x895cd7be);
        MD5_LANE_STEP(F, a, b, c, d, 12, 7, 0x6b901122);
        MD5_LANE_STEP(F, d, a, b, c, 13, 12, 0xfd987193);
        MD5_LANE_STEP(F, c, d, a, b, 14, 17, 0xa679438e);
        MD5_LANE_STEP(F, b, c, d, a, 15, 22, 0x49b40821);
        // Round 2
        MD5_LANE_STEP(G, a, b, c, d, 1, 5, 0xf61e2562);
        MD5_LANE_STEP(G, d, a, b, c, 6, 9, 0xc040b340);
        MD5_LANE_STEP(G, c, d, a, b, 11, 14, 0x265e5a51);
        MD5_LANE_STEP(G, b, c, d, a, 0, 20, 0xe9b6c7aa);
        MD5_LANE_STEP(G, a, b, c, d, 5, 5, 0xd62f105d);
        MD5_LANE_STEP(G, d, a, b, c, 10, 9, 0x02441453);
        MD5_LANE_STEP(G, c, d, a, b, 15, 14, 0xd8a1e681);
        MD5_LANE_STEP(G, b, c, d, a, 4, 20, 0xe7d3fbc8);
        MD5_LANE_STEP(G, a, b, c, d, 9, 5, 0x21e1cde6);
        MD5_LANE_STEP(G, d, a, b, c, 14, 9, 0xc33707d6);
        MD5_LANE_STEP(G, c, d, a, b, 3, 14, 0xf4d50d87);
        MD5_LANE_STEP(G, b, c, d, a, 8, 20, 0x455a14ed);
        MD5_LANE_STEP(G, a, b, c, d, 13, 5, 0xa9e3e905);
        MD5_LANE_STEP(G, d, a, b, c, 2, 9, 0xfcefa3f8);
        MD5_LANE_STEP(G, c, d, a, b, 7, 14, 0x676f02d9);
        MD5_LANE_STEP(G, b, c, d, a, 12, 20, 0x8d2a4c8a);
        // Round 3
        MD5_LANE_STEP(H, a, b, c, d, 5, 4, 0xfffa3942);
        MD5_LANE_STEP(H, d, a, b, c, 8, 11, 0x8771f681);
        MD5_LANE_STEP(H, c, d, a, b, 11, 16, 0x6d9d6122);
        MD5_LANE_STEP(H, b, c, d, a, 14, 23, 0xfde5380c);
        MD5_LANE_STEP(H, a, b, c, d, 1, 4, 0xa4beea44);
        MD5_LANE_STEP(H, d, a, b, c, 4, 11, 0x4bdecfa9);
        MD5_LANE_STEP(H, c, d, a, b, 7, 16, 0xf6bb4b60);
        MD5_LANE_STEP(H, b, c, d, a, 10, 23, 0xbebfbc70);
        MD5_LANE_STEP(H, a, b, c, d, 13, 4, 0x289b7ec6);
        MD5_LANE_STEP(H, d, a, b, c, 0, 11, 0xeaa127fa);
        MD5_LANE_STEP(H, c, d, a, b, 3, 16, 0xd4ef3085);
        MD5_LANE_STEP(H, b, c, d, a, 6, 23, 0x04881d05);
        MD5_LANE_STEP(H, a, b, c, d, 9, 4, 0xd9d4d039);
        MD5_LANE_STEP(H, d, a, b, c, 12, 11, 0xe6db99e5);
        MD5_LANE_STEP(H, c, d, a, b, 15, 16, 0x1fa27cf8);
        MD5_LANE_STEP(H, b, c, d, a, 2, 23, 0xc4ac5665);
        // Round 4
        MD5_LANE_STEP(I, a, b, c, d, 0, 6, 0xf4292244);
        MD5_LANE_STEP(I, d, a, b, c, 7, 10, 0x432aff97);
        MD5_LANE_STEP(I, c, d, a, b, 14, 15, 0xab9423a7);
        MD5_LANE_STEP(I, b, c, d, a, 5, 21, 0xfc93a039);
        MD5_LANE_STEP(I, a, b, c, d, 12, 6, 0x655b59c3);
        MD5_LANE_STEP(I, d, a, b, c, 3, 10, 0x8f0ccc92);
        MD5_LANE_STEP(I, c, d, a, b, 10, 15, 0xffeff47d);
        MD5_LANE_STEP(I, b, c, d, a, 1, 21, 0x85845dd1);
        MD5_LANE_STEP(I, a, b, c, d, 8, 6, 0x6fa87e4f);
        MD5_LANE_STEP(I, d, a, b, c, 15, 10, 0xfe2ce6e0);
        MD5_LANE_STEP(I, c, d, a, b, 6, 15, 0xa3014314);
        MD5_LANE_STEP(I, b, c, d, a, 13, 21, 0x4e0811a1);
        MD5_LANE_STEP(I, a, b, c, d, 4, 6, 0xf7537e82);
        MD5_LANE_STEP(I, d, a, b, c, 11, 10, 0xbd3af235);
        MD5_LANE_STEP(I, c, d, a, b, 2, 15, 0x2ad7d2bb);
        MD5_LANE_STEP(I, b, c, d, a, 9, 21, 0xeb86d391);
#undef MD5_LANE_STEP
        a = Ops::Add(a, oldA);
        b = Ops::Add(b, oldB);
        c = Ops::Add(c, oldC);
        d = Ops::Add(d, oldD);
    }
    Ops::Store(states.words[0], a);
    Ops::Store(states.words[1], b);
    Ops::Store(states.words[2], c);
    Ops::Store(states.words[3], d);
}

}  // namespace quillet::md5_lanes
