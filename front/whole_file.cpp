#include "front/whole_file.h"

#include <cstring>
#include <vector>

#include "platform/input_file.h"
#include "platform/safe_file_writer.h"

namespace quillet {
namespace {

// The largest file whose length, and the NUL after it, a ByteBuffer can carry.
constexpr int64_t kLargestReadableFile = INT32_MAX - 1;
// Read at a time past the reported size.
constexpr size_t kReadStep = size_t{64} << 10;

// Reads into `destination` until it is full or the file ends. Returns the count
// read, or -1 on an error.
int64_t ReadUpTo(platform::InputFile& file, unsigned char* destination, int64_t capacity) {
    int64_t done = 0;
    while (done < capacity) {
        int64_t got = file.Read(destination + done, static_cast<size_t>(capacity - done));
        if (got < 0) return -1;
        if (got == 0) break;
        done += got;
    }
    return done;
}

ByteBuffer* ReadOpenFile(platform::InputFile& file, int32_t* length) {
    // Only regular files: a folder cannot be read as bytes, and a device or
    // pipe could go on for ever.
    if (file.kind() != platform::FileKind::kRegular) return nullptr;
    const int64_t reported = file.reportedSize();
    if (reported < 0 || reported > kLargestReadableFile) return nullptr;

    // The reported size is only a first guess of what the file holds: /proc
    // files report 0 and /sys files a page, and a file may grow meanwhile.
    OwnedByteBuffer block(AllocateByteBuffer(reported + 1));
    if (!block) return nullptr;
    int64_t size = ReadUpTo(file, block.get(), reported);
    if (size < 0) return nullptr;
    std::vector<unsigned char> beyond;
    if (size == reported) {
        for (;;) {
            size_t held = beyond.size();
            // Refused at the limit, without reading on to the end.
            if (size + static_cast<int64_t>(held) > kLargestReadableFile) return nullptr;
            beyond.resize(held + kReadStep);
            int64_t got = ReadUpTo(file, beyond.data() + held, kReadStep);
            if (got < 0) return nullptr;
            beyond.resize(held + static_cast<size_t>(got));
            if (got < static_cast<int64_t>(kReadStep)) break;
        }
        if (size + static_cast<int64_t>(beyond.size()) > kLargestReadableFile) return nullptr;
    }
    if (!beyond.empty()) {
        const int64_t total = size + static_cast<int64_t>(beyond.size());
        OwnedByteBuffer whole(AllocateByteBuffer(total + 1));
        if (!whole) return nullptr;
        std::memcpy(whole.get(), block.get(), static_cast<size_t>(size));
        std::memcpy(whole.get() + size, beyond.data(), beyond.size());
        block = std::move(whole);
        size = total;
    }
    block.get()[size] = '\0';
    *length = static_cast<int32_t>(size);
    return block.release();
}

}  // namespace

ByteBuffer* ReadWholeFile(const char* name, int32_t* length) {
    *length = 0;
    if (name == nullptr) return nullptr;
    platform::InputFile file;
    if (!file.Open(name)) return nullptr;
    return ReadOpenFile(file, length);
}

bool WriteWholeFile(const char* name, const unsigned char* data, int32_t length) {
    if (name == nullptr || length < 0 || (data == nullptr && length > 0)) return false;
    platform::SafeFileWriter writer;
    return writer.WriteWhole(name, data, static_cast<size_t>(length));
}

}  // namespace quillet
