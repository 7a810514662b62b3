#include <benchmark/benchmark.h>

#include <vector>

#include "codec/md5/kernels.h"
#include "codec/md5_multi_buffer.h"

namespace {

// Every lane kernel with all its lanes busy, each lane hashing its own 64 KiB
// message again and again; bytes are counted over all lanes.
void BM_Md5MultiBuffer(benchmark::State& state) {
    const auto kernels = quillet::AvailableMd5LaneKernels();
    const size_t which = static_cast<size_t>(state.range(0));
    if (which >= kernels.size()) {
        state.SkipWithError("this processor lacks the kernel");
        return;
    }
    const quillet::Md5LaneKernels& kernel = kernels[which];
    state.SetLabel(kernel.name);
    constexpr size_t kMessage = 64 << 10;
    std::vector<unsigned char> message(kMessage);
    for (size_t i = 0; i < message.size(); ++i) message[i] = static_cast<unsigned char>(i * 131);
    quillet::Md5MultiBuffer hasher(kernel);
    unsigned char digest[16];
    for (auto _ : state) {
        for (size_t lane = 0; lane < hasher.Lanes(); ++lane) {
            hasher.Start(lane);
            hasher.Give(lane, message.data(), message.size(), true);
        }
        while (hasher.Compress()) {
        }
        for (size_t lane = 0; lane < hasher.Lanes(); ++lane) hasher.TakeDigest(lane, digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMessage * hasher.Lanes()));
}
BENCHMARK(BM_Md5MultiBuffer)->DenseRange(0, 3)->UseRealTime();

}  // namespace
