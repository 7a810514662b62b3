#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>

#include "cli/fault_guard.h"
#include "cli/input_source.h"
#include "platform/safe_file_writer.h"

namespace quillet::cli {

enum class PumpResult { kDone, kReadFailed, kWriteFailed, kRejected };

// Loads one byte of each cache line of a piece. The Base64 decoder stalls on
// every cache miss in its input (its loads wait on the data before them),
// while this loop's loads are independent and overlap: with it, that decoder
// runs a tenth faster on text straight from the page cache. The encoders, the
// quoted-printable decoder (whose vector blocks follow each other 64 bytes
// apart, whatever their data) and MD5 stream their input well and would only
// pay for the extra pass.
inline void WarmIntoCache(const unsigned char* piece, size_t n) {
    unsigned sum = 0;
    for (size_t i = 0; i < n; i += 64) sum += piece[i];
    // Keeps the loads without storing anything.
    asm volatile("" : : "r"(sum));
}

// Streams the input through `coder` into `output`, one piece at a time, so a
// run needs the same little memory whatever the input's size. Stops at the
// first failure; `output` is left uncommitted.
template <class Coder>
PumpResult StreamPieces(InputSource& input, platform::SafeFileWriter& output, Coder& coder,
                        unsigned char* result) {
    for (;;) {
        const unsigned char* piece = nullptr;
        long got = input.Next(&piece);
        if (got < 0) return PumpResult::kReadFailed;
        if (got == 0) break;
        if constexpr (Coder::kWarmPieces) WarmIntoCache(piece, static_cast<size_t>(got));
        size_t produced = 0;
        if (!coder.Update(piece, static_cast<size_t>(got), result, &produced)) {
            return PumpResult::kRejected;
        }
        if (produced > 0 && !output.Write(result, produced)) return PumpResult::kWriteFailed;
        if (coder.InputDone()) break;
    }
    size_t produced = 0;
    if (!coder.Finish(result, &produced)) return PumpResult::kRejected;
    if (produced > 0 && !output.Write(result, produced)) return PumpResult::kWriteFailed;
    return PumpResult::kDone;
}

// StreamPieces, with a mapped input that shrinks under us, or whose disk
// cannot read a page, failing as a read.
template <class Coder>
PumpResult StreamPump(InputSource& input, platform::SafeFileWriter& output, Coder& coder) {
    const size_t outputCapacity =
        std::max<size_t>({Coder::UpdateBound(kPieceSize), Coder::FinishBound(), 1});
    std::unique_ptr<unsigned char[]> result(new unsigned char[outputCapacity]);
    PumpResult outcome = PumpResult::kReadFailed;
    auto body = [&] { outcome = StreamPieces(input, output, coder, result.get()); };
    const void* faultAddress = nullptr;
    if (!RunFaultGuarded(body, &faultAddress)) {
        input.ExplainFault(faultAddress);
        return PumpResult::kReadFailed;
    }
    return outcome;
}

}  // namespace quillet::cli
