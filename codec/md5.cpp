#include "codec/md5.h"

// Placeholder: the digest is being written.
namespace quillet {
const unsigned char Md5Padding[64] = {0x80};
TextString Md5Digest::Compute(const unsigned char*, uint32_t) { return TextString(""); }
void Md5Digest::Init() {}
void Md5Digest::Update(const unsigned char*, uint32_t) {}
TextString Md5Digest::Final() { return TextString(""); }
void Md5Digest::Transform(const unsigned char*) {}
void Md5Digest::BytesToWords(uint32_t*, const unsigned char*, uint32_t) {}
void Md5Digest::WordsToBytes(unsigned char*, const uint32_t*, uint32_t) {}
}  // namespace quillet
