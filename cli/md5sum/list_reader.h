#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace quillet::cli {

// Reads a checksum list a line at a time through a small buffer. A line is
// held whole, however long: a name too long for the system is still a name,
// which fails to open as it would in coreutils' md5sum.
class ListReader {
public:
    enum class Result { kLine, kEnd, kError };

    ListReader() = default;
    ListReader(const ListReader&) = delete;
    ListReader& operator=(const ListReader&) = delete;
    ~ListReader();

    // The named file, or standard input when `name` is null. False (error()
    // set) when it cannot be opened.
    bool Open(const char* name);
    // The next line without its LF, or CR LF. A last line without a line end
    // counts as a line.
    Result Next(std::string* line);
    // The system's error code of the last failure.
    int error() const { return error_; }

private:
    static constexpr size_t kBufferSize = size_t{64} << 10;

    bool Fill();
    // Reads up to kBufferSize bytes into the buffer: the count read, 0 at the
    // end, or -1 (error_ set) on an error.
    long Read();

    // On Windows the C runtime's descriptor, over the system's handle.
    int descriptor_ = -1;
    bool ownsDescriptor_ = false;
    std::unique_ptr<char[]> buffer_;
    size_t begin_ = 0;
    size_t end_ = 0;
    bool atEnd_ = false;
    int error_ = 0;
};

}  // namespace quillet::cli
