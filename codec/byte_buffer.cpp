#include "codec/byte_buffer.h"

#include <cstdlib>

namespace quillet {

ByteBuffer* AllocateByteBuffer(int64_t size) {
    if (size < 0 || static_cast<uint64_t>(size) > SIZE_MAX) return nullptr;
    // malloc(0) may return null; a zero-byte request is never made by the
    // wrappers (they always add the NUL), but keep the result usable anyway.
    return static_cast<ByteBuffer*>(std::malloc(size == 0 ? 1 : static_cast<size_t>(size)));
}

void FreeByteBuffer(ByteBuffer* block) {
    std::free(block);
}

}  // namespace quillet
