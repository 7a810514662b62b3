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

// A CJK unified ideograph from the common block U+4E00 to U+9FA5, in UTF-8.
void AppendChinese(std::string& text, std::mt19937_64& random) {
    const unsigned code = 0x4E00 + static_cast<unsigned>(random() % (0x9FA6 - 0x4E00));
    text += static_cast<char>(0xE0 | (code >> 12));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
}

void AppendAsciiWord(std::string& text, std::mt19937_64& random) {
    static const char* const kWords[] = {
        "the",      "meeting", "report", "Q3",  "budget", "OK",       "please",  "see",
        "attached", "v2.1",    "and",    "for", "team",   "deadline", "Friday",  "10:30",
        "file",     "review",  "email",  "to",  "check",  "update",   "project", "thanks,",
    };
    text += kWords[random() % (sizeof kWords / sizeof kWords[0])];
}

std::vector<unsigned char> Truncated(const std::string& text, size_t size) {
    return std::vector<unsigned char>(text.begin(), text.begin() + static_cast<long>(size));
}

std::vector<unsigned char> MixedText(size_t size) {
    std::mt19937_64 random(17);
    std::string text;
    text.reserve(size + 200);
    while (text.size() < size) {
        const size_t lineStart = text.size();
        const size_t lineLength = 62 + random() % 15;
        while (text.size() - lineStart < lineLength) {
            if (text.size() > lineStart) text += ' ';
            // Roughly one word in five is Chinese, which makes a quarter of
            // the bytes.
            if (random() % 100 < 19) {
                for (int count = 2 + static_cast<int>(random() % 3); count > 0; --count)
                    AppendChinese(text, random);
            } else {
                AppendAsciiWord(text, random);
            }
        }
        text += "\r\n";
    }
    return Truncated(text, size);
}

std::vector<unsigned char> ChineseText(size_t size) {
    std::mt19937_64 random(25);
    std::string text;
    text.reserve(size + 80);
    while (text.size() < size) {
        for (int count = 0; count < 25; ++count) AppendChinese(text, random);
        text += "\r\n";
    }
    return Truncated(text, size);
}

}  // namespace

const std::vector<unsigned char>& BenchInput(InputKind kind, size_t size) {
    static std::map<std::pair<InputKind, size_t>, std::vector<unsigned char>> inputs;
    auto [entry, added] = inputs.try_emplace({kind, size});
    if (added) {
        switch (kind) {
            case InputKind::kRandom:
                entry->second = RandomBytes(size);
                break;
            case InputKind::kText:
                entry->second = MailText(size);
                break;
            case InputKind::kMixed:
                entry->second = MixedText(size);
                break;
            case InputKind::kChinese:
                entry->second = ChineseText(size);
                break;
        }
    }
    return entry->second;
}

const char* KindName(InputKind kind) {
    switch (kind) {
        case InputKind::kRandom:
            return "random";
        case InputKind::kText:
            return "text";
        case InputKind::kMixed:
            return "mixed";
        case InputKind::kChinese:
            return "chinese";
    }
    return "";
}

}  // namespace quillet::bench
