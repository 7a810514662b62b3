#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace quillet::cli {

// md5sum's standard output, written a whole line at a time. Runs that share
// one output (xargs -P, parallel, find -exec ... + in several jobs) must not
// splice each other's lines, so where the output may be shared (a pipe, a
// socket, a terminal, a file opened for appending) every line goes out in a
// write of its own, which the system keeps whole: up to PIPE_BUF bytes in a
// pipe, at any length in a file. Elsewhere lines are gathered and written
// kBlockSize bytes at most at a time, still never cutting one: a line that
// does not fit goes in the next write.
class LineWriter {
public:
    // A page, as the C library would gather for a file here: writes are few,
    // and with -z, whose lines the C library does not write one by one, a
    // failed write shows about when it does in coreutils' md5sum.
    static constexpr size_t kBlockSize = 4096;

    LineWriter();
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    // One line, its end included. Once a write has failed, nothing more is
    // written.
    void Write(std::string_view line);
    // Writes what is gathered, as before a message on standard error.
    void Flush();
    // The last flush; false when any write has failed.
    bool Finish();
    // The system's error code of the failed write, and whether the failure
    // came only with the last flush.
    int error() const { return error_; }
    bool failedAtFinish() const { return failedAtFinish_; }

private:
    // Per system: whether standard output may be shared, and writing all of
    // `size` bytes to it (false with error_ set).
    static bool OutputMayBeShared();
    bool WriteOut(const char* data, size_t size);
    bool failed() const { return error_ != 0; }

    bool shared_;
    std::unique_ptr<char[]> block_;
    size_t held_ = 0;
    int error_ = 0;
    bool failedAtFinish_ = false;
};

}  // namespace quillet::cli
