#include "cli/md5sum/line_writer.h"

#include <cstring>

namespace quillet::cli {

LineWriter::LineWriter() : shared_(OutputMayBeShared()), block_(new char[kBlockSize]) {}

void LineWriter::Write(std::string_view line) {
    if (held_ + line.size() > kBlockSize || shared_) Flush();
    if (failed()) return;
    if (line.size() > kBlockSize || shared_) {
        WriteOut(line.data(), line.size());
        return;
    }
    std::memcpy(block_.get() + held_, line.data(), line.size());
    held_ += line.size();
}

void LineWriter::Flush() {
    if (failed() || held_ == 0) return;
    WriteOut(block_.get(), held_);
    held_ = 0;
}

bool LineWriter::Finish() {
    const bool failedBefore = failed();
    Flush();
    failedAtFinish_ = failed() && !failedBefore;
    return !failed();
}

}  // namespace quillet::cli
