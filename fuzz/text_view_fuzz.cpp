// Any bytes in the read-only text box, as both window shells show them: every
// byte belongs to exactly one shown character or line break, nothing shows
// empty or invisible, stepping the caret visits the characters both ways, and
// a copy of any selection gives back exactly the bytes selected, its text
// agreeing with what is shown.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/common/text_view/text_view_model.h"

namespace {

using quillet::DisplayUnit;
using quillet::TextViewModel;

void Check(bool ok) {
    if (!ok) std::abort();
}

bool Visible(const DisplayUnit& unit) {
    if (unit.codeUnitCount < 1 || unit.codeUnitCount > 2) return false;
    if (unit.kind == DisplayUnit::Kind::kTab) return unit.codeUnits[0] == '\t';
    char16_t first = unit.codeUnits[0];
    if (first < 0x20 || first == 0x7F) return false;
    if (unit.kind == DisplayUnit::Kind::kStandIn)
        return unit.byteLength == 1 && first == quillet::kStandIn;
    return true;
}

// The units of every line, in order, with the break after each: returns the
// offsets where a character or a break starts.
std::vector<size_t> CheckLines(const TextViewModel& model) {
    std::string_view bytes = model.Bytes();
    const quillet::LineIndex& lines = model.Lines();
    std::vector<size_t> starts;
    Check(lines.Count() >= 1 && lines.Start(0) == 0);
    for (size_t line = 0; line < lines.Count(); ++line) {
        size_t start = lines.Start(line), end = lines.End(line), next = lines.Next(line);
        Check(start <= end && end <= next && next <= bytes.size());
        if (line + 1 < lines.Count()) {
            Check(lines.Start(line + 1) == next);
            std::string_view lineBreak = bytes.substr(end, next - end);
            Check(lineBreak == "\r\n" || lineBreak == "\n" || lineBreak == "\r");
        } else {
            Check(end == bytes.size() && next == bytes.size());
        }
        Check(bytes.substr(start, end - start).find_first_of("\r\n") == std::string_view::npos);
        size_t at = start;
        while (at < end) {
            DisplayUnit unit = model.UnitAt(at, end);
            Check(unit.byteLength >= 1 && unit.byteLength <= 4 && at + unit.byteLength <= end);
            Check(Visible(unit));
            starts.push_back(at);
            Check(lines.LineOf(at) == line);
            at += unit.byteLength;
        }
        Check(at == end);
        if (end < next) starts.push_back(end);
    }
    return starts;
}

void CheckSteps(const TextViewModel& model, const std::vector<size_t>& starts) {
    size_t at = 0;
    for (size_t start : starts) {
        Check(at == start);
        size_t next = model.NextBoundary(at);
        Check(model.PreviousBoundary(next) == at);
        at = next;
    }
    Check(at == model.Bytes().size() && model.NextBoundary(at) == at);
}

// The characters of [from, to) as the copy's text must give them.
std::u16string ShownCharacters(const TextViewModel& model, size_t from, size_t to) {
    std::u16string text;
    const quillet::LineIndex& lines = model.Lines();
    for (size_t at = from; at < to;) {
        size_t line = lines.LineOf(at);
        size_t end = lines.End(line);
        if (at >= end) {
            text.append(model.Bytes().begin() + at, model.Bytes().begin() + lines.Next(line));
            at = lines.Next(line);
            continue;
        }
        DisplayUnit unit = model.UnitAt(at, end);
        char32_t c = unit.character;
        if (c >= 0x10000)
            text += {static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)),
                     static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF))};
        else
            text += static_cast<char16_t>(c);
        at += unit.byteLength;
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first four bytes choose a selection; the rest is the text.
    uint16_t picks[2] = {0, 0};
    if (size >= 4) {
        std::memcpy(picks, data, 4);
        data += 4;
        size -= 4;
    }
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TextViewModel model;
    Check(model.SetBytes(bytes));
    Check(model.Bytes() == bytes);
    std::vector<size_t> starts = CheckLines(model);
    CheckSteps(model, starts);

    size_t anchor = picks[0] % (size + 1), caret = picks[1] % (size + 1);
    model.Select(anchor, caret);
    size_t from = std::min(anchor, caret), to = std::max(anchor, caret);
    Check(model.SelectedBytes() == bytes.substr(from, to - from));
    // Selections made by the mouse or the keys fall on character boundaries;
    // there the copy's text is what the box shows, character for character.
    auto boundary = [&](size_t offset) {
        return std::lower_bound(starts.begin(), starts.end(), offset) - starts.begin() <
                       static_cast<std::ptrdiff_t>(starts.size())
                   ? *std::lower_bound(starts.begin(), starts.end(), offset)
                   : size;
    };
    from = boundary(from), to = boundary(to);
    model.Select(to, from);
    Check(model.SelectedBytes() == bytes.substr(from, to - from));
    Check(model.SelectedText() == ShownCharacters(model, from, to));
    if (model.Encoding() == quillet::DisplayEncoding::kUtf8)
        Check(quillet::DecodeToUtf8(model.SelectedBytes(), model.Encoding()) ==
              model.SelectedBytes());
    model.SelectAll();
    Check(model.SelectedBytes() == bytes);
    // A copy's text never needs more code units than it has bytes.
    for (auto encoding : {quillet::DisplayEncoding::kUtf8, quillet::DisplayEncoding::kGb18030}) {
        std::unique_ptr<char16_t[]> text(new char16_t[size]);
        Check(quillet::DecodeIntoUtf16(bytes, encoding, text.get()) <= size);
    }
    return 0;
}
