#include "shell/common/text_view/text_view_model.h"

#include <algorithm>
#include <new>

namespace quillet {

TextViewModel::Prepared TextViewModel::Prepare(std::string_view bytes) {
    Prepared text;
    try {
        text.bytes = std::make_shared<const std::string>(bytes);
    } catch (const std::bad_alloc&) {
        return text;
    }
    text.lines.Build(*text.bytes);
    text.encoding = ChooseDisplayEncoding(*text.bytes);
    return text;
}

TextViewModel::TextViewModel() {
    Clear();
}

void TextViewModel::Clear() {
    bytes_ = std::make_shared<const std::string>();
    lines_.Build(*bytes_);
    encoding_ = DisplayEncoding::kUtf8;
    anchor_ = caret_ = 0;
}

bool TextViewModel::SetBytes(std::string_view bytes) {
    // The old text goes first, so that two large texts are never held at once
    // (unless a clipboard still holds the old one).
    Clear();
    return Adopt(Prepare(bytes));
}

bool TextViewModel::Adopt(Prepared text) {
    if (!text.bytes) {
        Clear();
        return false;
    }
    // The index points into the bytes' own block, which moving the owner keeps.
    bytes_ = std::move(text.bytes);
    lines_ = std::move(text.lines);
    encoding_ = text.encoding;
    anchor_ = caret_ = 0;
    return true;
}

DisplayUnit TextViewModel::UnitAt(size_t offset, size_t lineEnd) const {
    return DecodeDisplayUnit(Bytes().substr(offset, lineEnd - offset), encoding_);
}

size_t TextViewModel::ShownEnd(size_t line) const {
    return std::min(lines_.End(line), lines_.Start(line) + kLongestShownLine);
}

size_t TextViewModel::NextBoundary(size_t offset) const {
    if (offset >= Bytes().size()) return Bytes().size();
    size_t line = lines_.LineOf(offset);
    size_t end = lines_.End(line);
    if (offset >= end) return lines_.Next(line);
    return offset + UnitAt(offset, end).byteLength;
}

size_t TextViewModel::PreviousBoundary(size_t offset) const {
    offset = Clamp(offset);
    if (offset == 0) return 0;
    size_t line = lines_.LineOf(offset);
    size_t start = lines_.Start(line);
    if (offset == start) return lines_.End(line - 1);  // back over the break
    size_t end = lines_.End(line);
    if (offset > end) return end;
    if (encoding_ == DisplayEncoding::kUtf8) {
        // Valid UTF-8 marks where its characters start.
        size_t at = offset - 1;
        while (at > start && offset - at < 4 &&
               (static_cast<unsigned char>(Bytes()[at]) & 0xC0) == 0x80)
            --at;
        return at;
    }
    // GB18030 cannot be read backwards, as a trail byte can also lead; but a
    // byte that is never part of a longer character ends one, and reading
    // starts again after it.
    size_t at = offset - 1;
    while (at > start) {
        auto byte = static_cast<unsigned char>(Bytes()[at - 1]);
        if (byte < 0x30 || (byte > 0x39 && byte < 0x40) || byte == 0x7F) break;
        --at;
    }
    for (size_t next = at; next < offset; next += UnitAt(next, end).byteLength) at = next;
    return at;
}

size_t TextViewModel::Clamp(size_t offset) const {
    return std::min(offset, Bytes().size());
}

size_t TextViewModel::SelectionStart() const {
    return std::min(anchor_, caret_);
}

size_t TextViewModel::SelectionEnd() const {
    return std::max(anchor_, caret_);
}

void TextViewModel::Select(size_t anchor, size_t caret) {
    anchor_ = Clamp(anchor);
    caret_ = Clamp(caret);
}

void TextViewModel::MoveCaret(size_t to, bool extend) {
    caret_ = Clamp(to);
    if (!extend) anchor_ = caret_;
}

void TextViewModel::SelectAll() {
    Select(0, Bytes().size());
}

void TextViewModel::SelectLine(size_t offset) {
    size_t line = lines_.LineOf(Clamp(offset));
    Select(lines_.Start(line), lines_.Next(line));
}

std::string_view TextViewModel::SelectedBytes() const {
    return Bytes().substr(SelectionStart(), SelectionEnd() - SelectionStart());
}

std::u16string TextViewModel::SelectedText() const {
    return DecodeToUtf16(SelectedBytes(), encoding_);
}

}  // namespace quillet
