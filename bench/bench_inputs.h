#pragma once

#include <cstddef>
#include <vector>

namespace quillet::bench {

// Inputs of the codec benchmarks, built once per size and kind and kept.
enum class InputKind { kRandom, kText, kMixed, kChinese };

// Random bytes: every byte value, as in an attachment.
// Text: mail-like lines of ASCII and UTF-8 with CR LF, spaces, tabs, "=" and
// leading dots, as in a message body.
// Mixed: lines of about 70 bytes ending in CR LF, ASCII words and words of 2 to
// 4 Chinese characters, about a quarter of the bytes Chinese.
// Chinese: lines of 25 Chinese characters ending in CR LF.
// All are drawn from fixed seeds, so every run sees the same bytes.
const std::vector<unsigned char>& BenchInput(InputKind kind, size_t size);

const char* KindName(InputKind kind);

}  // namespace quillet::bench
