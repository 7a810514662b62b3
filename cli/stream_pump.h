#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>

#include "cli/descriptor_io.h"
#include "cli/output_file.h"

namespace quillet::cli {

enum class PumpResult { kDone, kReadFailed, kWriteFailed, kRejected };

// Input piece size: large enough that system calls cost little, small enough
// that the piece and its result stay in the processor's cache between the
// read, the conversion and the write.
inline constexpr size_t kPieceSize = size_t{128} << 10;

// Streams the input through `coder` into `output`, one piece at a time, so a
// run needs the same little memory whatever the input's size. Stops at the
// first failure; `output` is left uncommitted.
template <class Coder>
PumpResult StreamPump(int input, OutputFile& output, Coder& coder) {
    const size_t outputCapacity =
        std::max<size_t>({Coder::UpdateBound(kPieceSize), Coder::FinishBound(), 1});
    std::unique_ptr<unsigned char[]> piece(new unsigned char[kPieceSize]);
    std::unique_ptr<unsigned char[]> result(new unsigned char[outputCapacity]);
    size_t produced = 0;
    for (;;) {
        long got = ReadFull(input, piece.get(), kPieceSize);
        if (got < 0) return PumpResult::kReadFailed;
        if (got == 0) break;
        if (!coder.Update(piece.get(), static_cast<size_t>(got), result.get(), &produced)) {
            return PumpResult::kRejected;
        }
        if (produced > 0 && !output.Write(result.get(), produced)) {
            return PumpResult::kWriteFailed;
        }
        // A short piece is the last one.
        if (coder.InputDone() || static_cast<size_t>(got) < kPieceSize) break;
    }
    if (!coder.Finish(result.get(), &produced)) return PumpResult::kRejected;
    if (produced > 0 && !output.Write(result.get(), produced)) return PumpResult::kWriteFailed;
    return PumpResult::kDone;
}

}  // namespace quillet::cli
