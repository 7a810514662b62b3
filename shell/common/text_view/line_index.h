#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quillet {

// Where each line of a text starts. A line ends at CR LF, at LF or at a lone
// CR, as an edit box breaks them; a text ending in a break has an empty last
// line. Built in one pass at the speed of memory. Only a line start every 64
// lines or 4 KiB is kept, so the index costs a few bytes per kilobyte of text;
// the lines between are found again when asked for, which for the lines on a
// screen takes no time at all.
class LineIndex {
public:
    void Build(std::string_view text);

    size_t Count() const { return count_; }
    size_t Start(size_t line) const;
    // End of the line's characters, before its break.
    size_t End(size_t line) const;
    // Start of the next line, or the end of the text for the last one.
    size_t Next(size_t line) const;
    // The line holding byte `offset` (a break belongs to its line).
    size_t LineOf(size_t offset) const;
    // The most bytes any line has, its break included.
    size_t LongestLine() const { return longest_; }

private:
    static constexpr size_t kLinesPerCheckpoint = 64;
    static constexpr size_t kBytesPerCheckpoint = 4096;
    struct Checkpoint {
        uint32_t line;
        uint32_t start;  // texts stay below 4 GiB
    };
    // Start of the line after the one starting at `start`, or the text's size.
    size_t NextStart(size_t start) const;

    std::string_view text_;
    std::vector<Checkpoint> checkpoints_;
    size_t count_ = 0;
    size_t longest_ = 0;
};

}  // namespace quillet
