#pragma once

#include <cstddef>
#include <span>

namespace quillet {

// The kernel sets a codec can use on this processor, the portable one first
// and the fastest last.
template <class Kernels>
struct KernelList {
    // The portable set and one each for SSSE3, AVX2, AVX-512 and AVX-512 with
    // further extensions.
    Kernels sets[5] = {};
    size_t count = 0;

    void Add(const Kernels& kernels) { sets[count++] = kernels; }
    std::span<const Kernels> All() const { return {sets, count}; }
    const Kernels& Fastest() const { return sets[count - 1]; }
};

}  // namespace quillet
