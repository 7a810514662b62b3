#pragma once

#include <cstddef>
#include <span>

#include "codec/common/kernel_cap.h"

namespace quillet {

// The kernel sets a codec can use on a processor, the portable one first and
// the fastest last, each with the level of instruction sets it needs.
template <class Kernels>
struct KernelList {
    // The portable set and one each for SSSE3, AVX2, AVX-512 and AVX-512 with
    // further extensions.
    Kernels sets[5] = {};
    KernelLevel levels[5] = {};
    size_t count = 0;

    void Add(const Kernels& kernels, KernelLevel level) {
        sets[count] = kernels;
        levels[count] = level;
        ++count;
    }
    std::span<const Kernels> All() const { return {sets, count}; }
    // The portable set is at or under every cap.
    const Kernels& FastestUnder(KernelLevel cap) const {
        size_t i = count - 1;
        while (i > 0 && levels[i] > cap) --i;
        return sets[i];
    }
};

}  // namespace quillet
