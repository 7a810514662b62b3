#include "codec/quoted_printable.h"

// Placeholder: the codec is being written.
namespace quillet {
int32_t QpEncodedSize(int32_t) { return -1; }
bool QpEncode(const unsigned char*, int32_t, unsigned char*, int32_t*, int32_t) { return false; }
int32_t QpDecodedSize(int32_t) { return 0; }
bool QpDecode(const unsigned char*, int32_t, unsigned char*, int32_t*, int32_t) { return false; }
ByteBuffer* QpEncodeAlloc(const unsigned char*, int32_t, int32_t*) { return nullptr; }
ByteBuffer* QpDecodeAlloc(const unsigned char*, int32_t, int32_t*) { return nullptr; }
}  // namespace quillet
