// OpenSSL's MD5() over the same messages as BM_Md5Compute, as the reference
// for our digest. Built only where OpenSSL's headers are installed.
#include <benchmark/benchmark.h>

// MD5() is deprecated in OpenSSL 3 in favour of EVP, but it is the bare
// assembly digest, without EVP's per-call set-up, which is what we compare.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/md5.h>

#include <vector>

namespace {

void BM_OpenSslMd5(benchmark::State& state) {
    std::vector<unsigned char> message(static_cast<size_t>(state.range(0)));
    for (size_t i = 0; i < message.size(); ++i) message[i] = static_cast<unsigned char>(i * 131);
    unsigned char digest[MD5_DIGEST_LENGTH];
    for (auto _ : state) {
        MD5(message.data(), message.size(), digest);
        benchmark::DoNotOptimize(digest);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_OpenSslMd5)->Arg(0)->Arg(1 << 10)->Arg(64 << 10)->Arg(16 << 20)->UseRealTime();

}  // namespace
