#include "bench/bench_inputs.h"

#include <map>
#include <random>
#include <string>
#include <utility>

namespace quillet::bench {
namespace {

std::vector<unsigned char> RandomBytes(size_t size) {
    std::vector<unsigned char> bytes(size);
    std::mt19937_64 random(20261212);
    for (auto& byte : bytes) byte = static_cast<unsigned char>(random() >> 56);
    return bytes;
}

std::vector<unsigned char> MailText(size_t size) {
    static const char* const kLines[] = {
        "Dear colleagues, the minutes of Tuesday's meeting are attached below.\r\n",
        "Budget: 1,250 EUR (approved); travel = 2 x 310 EUR.\r\n",
        ". A line that starts with a dot, and\ttabs\tbetween words.\r\n",
        "Caf\xC3\xA9 cr\xC3\xA8me br\xC3\xBBl\xC3\xA9\x65 \xE2\x80\x94 "
        "\xE4\xBC\x9A\xE8\xAE\xAE\xE7\xBA\xAA\xE8\xA6\x81\r\n",
        "\r\n",
        "A longer line of plain prose that goes on past the column where the encoder has to "
        "break it with a soft line break.\r\n",
    };
    std::string text;
    text.reserve(size + 200);
    for (size_t i = 0; text.size() < size; ++i) text += kLines[i % 6];
    return std::vector<unsigned char>(text.begin(), text.begin() + static_cast<long>(size));
}

}  // namespace

const std::vector<unsigned char>& BenchInput(InputKind kind, size_t size) {
    static std::map<std::pair<InputKind, size_t>, std::vector<unsigned char>> inputs;
    auto [entry, added] = inputs.try_emplace({kind, size});
    if (added) entry->second = kind == InputKind::kRandom ? RandomBytes(size) : MailText(size);
    return entry->second;
}

const char* KindName(InputKind kind) {
    return kind == InputKind::kRandom ? "random" : "text";
}

}  // namespace quillet::bench
