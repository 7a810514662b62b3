#pragma once

#include <cstdint>
#include <memory>

namespace quillet {

// A heap block holding `length` bytes followed by one NUL that `length` does not
// count, so it can also be read as a C string (which then ends at the first zero
// byte). The length travels beside the block, never inside it.
using ByteBuffer = unsigned char;

// Returns a block of `size` bytes, or null when `size` is negative or the heap has
// none to give. Release it with FreeByteBuffer.
ByteBuffer* AllocateByteBuffer(int64_t size);
void FreeByteBuffer(ByteBuffer* block);

struct ByteBufferDeleter {
    void operator()(ByteBuffer* block) const { FreeByteBuffer(block); }
};
// Owns a block on every path out of a handler.
using OwnedByteBuffer = std::unique_ptr<ByteBuffer, ByteBufferDeleter>;

}  // namespace quillet
