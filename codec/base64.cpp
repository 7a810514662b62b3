#include "codec/base64.h"

// Placeholder: the codec is being written.
namespace quillet {
int32_t Base64EncodedSize(int32_t) { return -1; }
bool Base64Encode(const unsigned char*, int32_t, unsigned char*, int32_t*) { return false; }
int32_t Base64DecodedSize(int32_t) { return 0; }
bool Base64Decode(const unsigned char*, int32_t, unsigned char*, int32_t*) { return false; }
ByteBuffer* Base64EncodeAlloc(const unsigned char*, int32_t, int32_t*) { return nullptr; }
ByteBuffer* Base64DecodeAlloc(const unsigned char*, int32_t, int32_t*) { return nullptr; }
}  // namespace quillet
