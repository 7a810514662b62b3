#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace quillet::cli {

// Reads a checksum list a line at a time through a small buffer.
class ListReader {
public:
    // Longer lines cannot be checksum lines (a name is at most a path's
    // length, escaped); they are skipped rather than held, so that memory
    // stays small whatever the list holds.
    static constexpr size_t kLongestLine = size_t{64} << 10;

    enum class Result { kLine, kTooLong, kEnd, kError };

    ListReader() = default;
    ListReader(const ListReader&) = delete;
    ListReader& operator=(const ListReader&) = delete;
    ~ListReader();

    // The named file, or standard input when `name` is null. False (errno
    // set) when it cannot be opened.
    bool Open(const char* name);
    // The next line without its LF, or CR LF. A last line without a line end
    // counts as a line.
    Result Next(std::string* line);

private:
    bool Fill();

    int descriptor_ = -1;
    bool ownsDescriptor_ = false;
    std::unique_ptr<char[]> buffer_;
    size_t begin_ = 0;
    size_t end_ = 0;
    bool atEnd_ = false;
};

}  // namespace quillet::cli
