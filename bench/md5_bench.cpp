#include <benchmark/benchmark.h>

#include <vector>

#include "codec/md5.h"

namespace {

// Compute over messages from empty (the cost of padding and rendering the
// text) to many blocks (the cost of Transform).
void BM_Md5Compute(benchmark::State& state) {
    std::vector<unsigned char> message(static_cast<size_t>(state.range(0)));
    for (size_t i = 0; i < message.size(); ++i) message[i] = static_cast<unsigned char>(i * 131);
    quillet::Md5Digest digest;
    for (auto _ : state) {
        quillet::TextString text =
            digest.Compute(message.data(), static_cast<uint32_t>(message.size()));
        benchmark::DoNotOptimize(text.chars);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Md5Compute)->Arg(0)->Arg(1 << 10)->Arg(64 << 10)->Arg(16 << 20)->UseRealTime();

}  // namespace
