#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "shell/common/text_view/display_decoding.h"
#include "shell/common/text_view/line_index.h"

namespace quillet {

// A read-only text box without its window: the bytes as given, their lines,
// how they show, and the selection as byte offsets. A shell draws the lines on
// screen unit by unit and turns keys and clicks into offsets; what is drawn,
// hit and copied then agree to the byte in every shell.
class TextViewModel {
public:
    // Lines longer than this are drawn up to here; selecting and copying still
    // take every byte.
    static constexpr size_t kLongestShownLine = size_t{4} << 20;

    // A text ready to show: the copy, its lines and its encoding. Preparing
    // reads every byte, so a window may do it away from its own thread.
    struct Prepared {
        std::shared_ptr<const std::string> bytes;
        LineIndex lines;
        DisplayEncoding encoding = DisplayEncoding::kUtf8;
    };
    // Null bytes when there is no memory for the copy.
    static Prepared Prepare(std::string_view bytes);

    TextViewModel();

    // Replaces the text with a copy of `bytes` and clears the selection. With
    // no memory for the copy the box is left empty and false returned.
    bool SetBytes(std::string_view bytes);
    // Replaces the text with a prepared one at no cost; false as SetBytes.
    bool Adopt(Prepared text);
    // Empties the box, and frees the text unless a clipboard holds it.
    void Clear();
    std::string_view Bytes() const { return *bytes_; }
    // The bytes, kept alive for as long as the caller holds them, text changes
    // or not: a clipboard holds a copy this way without copying.
    std::shared_ptr<const std::string> SharedBytes() const { return bytes_; }
    DisplayEncoding Encoding() const { return encoding_; }
    const LineIndex& Lines() const { return lines_; }

    // The character at `offset` of a line that ends (before its break) at `lineEnd`.
    DisplayUnit UnitAt(size_t offset, size_t lineEnd) const;
    // Where a line's drawn part ends.
    size_t ShownEnd(size_t line) const;

    // Character boundaries next to `offset`; a line break, CR LF included, is
    // one step.
    size_t NextBoundary(size_t offset) const;
    size_t PreviousBoundary(size_t offset) const;

    size_t Anchor() const { return anchor_; }
    size_t Caret() const { return caret_; }
    size_t SelectionStart() const;
    size_t SelectionEnd() const;
    bool HasSelection() const { return anchor_ != caret_; }
    // Offsets past the end are taken as the end.
    void Select(size_t anchor, size_t caret);
    // Moves the caret; with `extend` the anchor stays, so the selection grows.
    void MoveCaret(size_t to, bool extend);
    void SelectAll();
    // The whole line holding `offset`, its break included.
    void SelectLine(size_t offset);

    std::string_view SelectedBytes() const;
    std::u16string SelectedText() const;

private:
    size_t Clamp(size_t offset) const;

    std::shared_ptr<const std::string> bytes_;
    LineIndex lines_;
    DisplayEncoding encoding_ = DisplayEncoding::kUtf8;
    size_t anchor_ = 0;
    size_t caret_ = 0;
};

}  // namespace quillet
