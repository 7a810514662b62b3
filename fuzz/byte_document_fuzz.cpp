// The input box's byte document against a plain string: the input is a text
// followed by a script of edits, undos and redos. After every step the bytes,
// the line count and every line's start, end and owner must agree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/common/byte_document.h"

namespace {

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool More() const { return at < size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    uint16_t Word() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
    std::string Bytes(size_t count) {
        count = std::min(count, size - at);
        std::string bytes(reinterpret_cast<const char*>(data + at), count);
        at += count;
        return bytes;
    }
};

std::vector<size_t> LineStartsOf(const std::string& text) {
    std::vector<size_t> starts{0};
    for (size_t p = 1; p <= text.size(); ++p) {
        char before = text[p - 1];
        if (before == '\n' || (before == '\r' && (p == text.size() || text[p] != '\n')))
            starts.push_back(p);
    }
    return starts;
}

void Check(const quillet::ByteDocument& document, const std::string& text) {
    if (document.Size() != text.size() || document.Bytes(0, text.size()) != text) std::abort();
    std::vector<size_t> starts = LineStartsOf(text);
    if (document.LineCount() != starts.size()) std::abort();
    size_t longest = 0;
    for (size_t line = 0; line < starts.size(); ++line) {
        size_t next = line + 1 < starts.size() ? starts[line + 1] : text.size();
        longest = std::max(longest, next - starts[line]);
        if (document.LineStart(line) != starts[line] || document.LineNext(line) != next)
            std::abort();
        // The offsets where a line's owner can go wrong: at its edges.
        for (size_t offset : {starts[line], starts[line] + 1, (starts[line] + next) / 2, next - 1})
            if (offset >= starts[line] && offset < next && document.LineOf(offset) != line)
                std::abort();
    }
    if (document.LineOf(text.size()) != starts.size() - 1) std::abort();
    if (document.LongestLine() < longest) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in{data, size};
    std::string text = in.Bytes(in.Word() % 2048);
    quillet::ByteDocument document;
    document.Reset(text);
    std::vector<std::string> undo;
    std::vector<std::string> redo;
    bool typingOpen = false;
    size_t typedEnd = 0;
    Check(document, text);
    // A few dozen steps are enough to reach every state; more only slow the run.
    for (int step = 0; step < 48 && in.More(); ++step) {
        uint8_t op = in.Byte();
        if (op % 8 == 0) {
            if (document.CanUndo() != !undo.empty()) std::abort();
            if (undo.empty()) continue;
            document.Undo();
            typingOpen = false;
            redo.push_back(text);
            text = undo.back();
            undo.pop_back();
        } else if (op % 8 == 1) {
            if (document.CanRedo() != !redo.empty()) std::abort();
            if (redo.empty()) continue;
            document.Redo();
            typingOpen = false;
            undo.push_back(text);
            text = redo.back();
            redo.pop_back();
        } else {
            size_t offset = in.Word() % (text.size() + 1);
            size_t remove = op & 0x10 ? in.Byte() % (text.size() - offset + 1) : 0;
            // Mostly short inserts; now and then lines past the typing size,
            // as long as the text stays small enough to check line by line.
            std::string insert;
            if (op & 0x20 && text.size() < 16384) {
                std::string line = std::string(8 + in.Byte() % 56, 'm') + "\r\n\n\r"[in.Byte() % 3];
                while (insert.size() <= 4096) insert += line;
            } else {
                insert = in.Bytes(in.Byte() % 8);
            }
            if (remove == 0 && insert.empty()) continue;
            // Typing right after typing, where it ended, joins the step before.
            bool typing = (op & 0x40) != 0;
            bool joins = typing && typingOpen && remove == 0 && offset == typedEnd;
            if (!document.Replace(offset, remove, insert, typing)) std::abort();
            typingOpen = typing && !insert.empty();
            typedEnd = offset + insert.size();
            if (op & 0x80) {
                document.CloseTypingStep();
                typingOpen = false;
            }
            if (!joins) undo.push_back(text);
            redo.clear();
            text.replace(offset, remove, insert);
        }
        Check(document, text);
    }
    return 0;
}
