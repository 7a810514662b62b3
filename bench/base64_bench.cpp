// Base64 throughput on a 16 MiB buffer, for every path this processor runs,
// beside memcpy of the same buffer. Decoding reads the encoder's 76-column
// CR LF text; its rate counts the text's bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "codec/base64.h"
#include "codec/base64/kernels.h"
#include "codec/base64_stream.h"

namespace {

constexpr size_t kInputSize = size_t{16} << 20;

const std::vector<unsigned char>& Input() {
    static const std::vector<unsigned char> input = [] {
        std::vector<unsigned char> bytes(kInputSize);
        std::mt19937 random(42);
        for (auto& b : bytes) b = static_cast<unsigned char>(random());
        return bytes;
    }();
    return input;
}

const std::vector<unsigned char>& Text() {
    static const std::vector<unsigned char> text = [] {
        const auto& input = Input();
        std::vector<unsigned char> characters(
            quillet::Base64EncodedSize(static_cast<int32_t>(input.size())));
        int32_t length = 0;
        quillet::Base64Encode(input.data(), static_cast<int32_t>(input.size()), characters.data(),
                              &length);
        return characters;
    }();
    return text;
}

void Memcpy(benchmark::State& state, size_t size) {
    std::vector<unsigned char> from(size, 1), to(size);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), size);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void Encode(benchmark::State& state, const quillet::Base64Kernels* kernels) {
    const auto& input = Input();
    std::vector<unsigned char> text(Text().size());
    for (auto _ : state) {
        quillet::Base64StreamEncoder encoder;
        const size_t length = quillet::Base64EncodeUpdateWith(*kernels, encoder, input.data(),
                                                              input.size(), text.data());
        encoder.Finish(text.data() + length);
        benchmark::DoNotOptimize(text.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}

void Decode(benchmark::State& state, const quillet::Base64Kernels* kernels) {
    const auto& text = Text();
    std::vector<unsigned char> bytes(quillet::Base64DecodedSize(static_cast<int32_t>(text.size())) +
                                     1);
    for (auto _ : state) {
        quillet::Base64StreamDecoder decoder;
        size_t length = 0;
        quillet::Base64DecodeUpdateWith(*kernels, decoder, text.data(), text.size(), bytes.data(),
                                        bytes.data() + bytes.size(), &length);
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("memcpy/16MiB", Memcpy, kInputSize)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("memcpy/text", Memcpy, Text().size())
        ->Unit(benchmark::kMillisecond);
    for (const quillet::Base64Kernels& kernels : quillet::AvailableBase64Kernels()) {
        const std::string name = kernels.name;
        benchmark::RegisterBenchmark(("Base64Encode/" + name).c_str(), Encode, &kernels)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Base64Decode/" + name).c_str(), Decode, &kernels)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
