#include "codec/common/allocating_wrapper.h"

#include <limits>

namespace quillet {

// The block has room for the output and the NUL, or, when decoding Base64, for
// the output and the pending-bits byte the decoder stores after it, which the
// NUL then replaces.
ByteBuffer* RunIntoNewBuffer(OneShotCoder coder, const unsigned char* input, int32_t n,
                             int64_t size, int32_t* outLength) {
    if (n < 0 || size < 0 || size + 1 > std::numeric_limits<int32_t>::max()) return nullptr;
    ByteBuffer* block = AllocateByteBuffer(size + 1);
    int32_t length = 0;
    // A failed allocation lands here too: every coder rejects a null destination.
    if (!coder(input, n, block, &length)) {
        FreeByteBuffer(block);
        return nullptr;
    }
    block[length] = 0;
    if (outLength) *outLength = length;
    return block;
}

}  // namespace quillet
