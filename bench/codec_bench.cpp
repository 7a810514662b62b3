// Throughput of each codec's in-place coder on 1 KiB, 64 KiB and 16 MiB of
// random bytes and of mail text (quoted-printable also of mixed and
// all-Chinese text); decoders read the encoder's output of the
// same input. Rates count the bytes each call reads. memcpy of the same input
// is the reference. MD5 is in md5_bench.cpp, OpenSSL's in reference_bench.cpp.
#include <benchmark/benchmark.h>

#include <cstring>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

#include "bench/bench_inputs.h"
#include "codec/base64.h"
#include "codec/quoted_printable.h"

namespace quillet::bench {
namespace {

using Bytes = std::vector<unsigned char>;
using Coder = bool (*)(const unsigned char*, int32_t, unsigned char*, int32_t*);

bool QpEncodeNoOptions(const unsigned char* in, int32_t n, unsigned char* out, int32_t* length) {
    return QpEncode(in, n, out, length, 0);
}
bool QpDecodeNoOptions(const unsigned char* in, int32_t n, unsigned char* out, int32_t* length) {
    return QpDecode(in, n, out, length, 0);
}

InputKind KindOf(const benchmark::State& state) {
    return static_cast<InputKind>(state.range(0));
}

const Bytes& Input(const benchmark::State& state) {
    return BenchInput(KindOf(state), static_cast<size_t>(state.range(1)));
}

// The encoder's output of an input, kept for the decoder benchmarks.
const Bytes& Encoded(Coder encoder, int32_t (*size)(int32_t), const benchmark::State& state) {
    static std::map<std::pair<Coder, const Bytes*>, Bytes> texts;
    const Bytes& input = Input(state);
    auto [entry, added] = texts.try_emplace({encoder, &input});
    if (added) {
        Bytes& text = entry->second;
        text.resize(static_cast<size_t>(size(static_cast<int32_t>(input.size()))) + 1);
        int32_t length = 0;
        encoder(input.data(), static_cast<int32_t>(input.size()), text.data(), &length);
        text.resize(static_cast<size_t>(length));
    }
    return entry->second;
}

// Runs `coder` over `input` into a destination of `room` bytes, allocated and
// touched once outside the timed loop.
void Run(benchmark::State& state, Coder coder, const Bytes& input, size_t room) {
    Bytes destination(room + 1, 0);
    int32_t length = 0;
    for (auto _ : state) {
        bool done =
            coder(input.data(), static_cast<int32_t>(input.size()), destination.data(), &length);
        benchmark::DoNotOptimize(done);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
    state.SetLabel(KindName(KindOf(state)));
}

void BM_Base64Encode(benchmark::State& state) {
    const Bytes& input = Input(state);
    Run(state, Base64Encode, input,
        static_cast<size_t>(Base64EncodedSize(static_cast<int32_t>(input.size()))));
}

void BM_Base64Decode(benchmark::State& state) {
    const Bytes& text = Encoded(Base64Encode, Base64EncodedSize, state);
    Run(state, Base64Decode, text,
        static_cast<size_t>(Base64DecodedSize(static_cast<int32_t>(text.size()))));
}

void BM_QpEncode(benchmark::State& state) {
    const Bytes& input = Input(state);
    Run(state, QpEncodeNoOptions, input,
        static_cast<size_t>(QpEncodedSize(static_cast<int32_t>(input.size()))));
}

void BM_QpDecode(benchmark::State& state) {
    const Bytes& text = Encoded(QpEncodeNoOptions, QpEncodedSize, state);
    Run(state, QpDecodeNoOptions, text, text.size());
}

void BM_Memcpy(benchmark::State& state) {
    const Bytes& input = Input(state);
    Bytes destination(input.size(), 0);
    for (auto _ : state) {
        std::memcpy(destination.data(), input.data(), input.size());
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
    state.SetLabel(KindName(KindOf(state)));
}

void KindsAtSizes(benchmark::internal::Benchmark* benchmark,
                  std::initializer_list<InputKind> kinds) {
    benchmark->ArgNames({"kind", "size"});
    for (int64_t size : {int64_t{1} << 10, int64_t{64} << 10, int64_t{16} << 20}) {
        for (InputKind kind : kinds) benchmark->Args({static_cast<int64_t>(kind), size});
    }
}

// Random bytes and mail text at each size.
void Sizes(benchmark::internal::Benchmark* benchmark) {
    KindsAtSizes(benchmark, {InputKind::kRandom, InputKind::kText});
}

// Quoted-printable also on the mixed and all-Chinese text, whose short runs of
// escapes are its hardest case; memcpy beside them.
void QpSizes(benchmark::internal::Benchmark* benchmark) {
    KindsAtSizes(benchmark,
                 {InputKind::kRandom, InputKind::kText, InputKind::kMixed, InputKind::kChinese});
}

BENCHMARK(BM_Memcpy)->Apply(QpSizes)->UseRealTime();
BENCHMARK(BM_Base64Encode)->Apply(Sizes)->UseRealTime();
BENCHMARK(BM_Base64Decode)->Apply(Sizes)->UseRealTime();
BENCHMARK(BM_QpEncode)->Apply(QpSizes)->UseRealTime();
BENCHMARK(BM_QpDecode)->Apply(QpSizes)->UseRealTime();

}  // namespace
}  // namespace quillet::bench
