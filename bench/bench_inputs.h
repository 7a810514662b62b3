#pragma once

#include <cstddef>
#include <vector>

namespace quillet::bench {

// Inputs of the codec benchmarks, built once per size and kind and kept.
enum class InputKind { kRandom, kText };

// Random bytes: every byte value, as in an attachment.
// Text: mail-like lines of ASCII and UTF-8 with CR LF, spaces, tabs, "=" and
// leading dots, as in a message body.
const std::vector<unsigned char>& BenchInput(InputKind kind, size_t size);

const char* KindName(InputKind kind);

}  // namespace quillet::bench
