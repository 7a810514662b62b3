// Quoted-printable throughput on 16 MiB of mail-like, mixed and all-Chinese
// text and of random bytes, for every path this processor runs. Decoding reads
// the encoder's output; its rate counts the bytes of that text.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_inputs.h"
#include "codec/quoted_printable/kernels.h"
#include "codec/quoted_printable_stream.h"

namespace {

using quillet::bench::InputKind;

constexpr size_t kInputSize = size_t{16} << 20;

const std::vector<unsigned char>& Encoded(InputKind kind) {
    static std::vector<unsigned char> texts[4];
    std::vector<unsigned char>& text = texts[static_cast<int>(kind)];
    if (text.empty()) {
        const auto& input = quillet::bench::BenchInput(kind, kInputSize);
        text.resize(quillet::QpStreamEncoder::UpdateBound(input.size()) +
                    quillet::QpStreamEncoder::kFinishBound);
        quillet::QpStreamEncoder encoder;
        size_t length = encoder.Update(input.data(), input.size(), text.data());
        length += encoder.Finish(text.data() + length);
        text.resize(length);
    }
    return text;
}

void Encode(benchmark::State& state, const quillet::QpKernels* kernels, InputKind kind) {
    const auto& input = quillet::bench::BenchInput(kind, kInputSize);
    std::vector<unsigned char> text(quillet::QpStreamEncoder::UpdateBound(input.size()) +
                                    quillet::QpStreamEncoder::kFinishBound);
    for (auto _ : state) {
        quillet::QpStreamEncoder encoder;
        const size_t length =
            quillet::QpEncodeUpdateWith(*kernels, encoder, input.data(), input.size(), text.data());
        encoder.Finish(text.data() + length);
        benchmark::DoNotOptimize(text.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}

void Decode(benchmark::State& state, const quillet::QpKernels* kernels, InputKind kind) {
    const auto& text = Encoded(kind);
    std::vector<unsigned char> bytes(text.size());
    for (auto _ : state) {
        quillet::QpStreamDecoder decoder;
        size_t length = 0;
        quillet::QpDecodeUpdateWith(*kernels, decoder, text.data(), text.size(), bytes.data(),
                                    &length);
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

const bool kRegistered = [] {
    for (const InputKind kind :
         {InputKind::kText, InputKind::kMixed, InputKind::kChinese, InputKind::kRandom}) {
        const std::string input = quillet::bench::KindName(kind);
        for (const quillet::QpKernels& kernels : quillet::AvailableQpKernels()) {
            const std::string path = kernels.name;
            benchmark::RegisterBenchmark(("QpEncode/" + input + "/" + path).c_str(), Encode,
                                         &kernels, kind)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("QpDecode/" + input + "/" + path).c_str(), Decode,
                                         &kernels, kind)
                ->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}();

}  // namespace
