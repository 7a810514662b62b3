#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quillet {

// Where each line of a text starts. A line ends at CR LF, at LF or at a lone
// CR, as an edit box breaks them; a text ending in a break has an empty last
// line. Built with memchr, so at the speed of memory.
class LineIndex {
public:
    void Build(std::string_view text);

    size_t Count() const { return starts_.size(); }
    size_t Start(size_t line) const { return starts_[line]; }
    // End of the line's characters, before its break.
    size_t End(size_t line) const;
    // Start of the next line, or the end of the text for the last one.
    size_t Next(size_t line) const;
    // The line holding byte `offset` (a break belongs to its line).
    size_t LineOf(size_t offset) const;
    // The most bytes any line has, its break included.
    size_t LongestLine() const { return longest_; }

private:
    std::string_view text_;
    std::vector<uint32_t> starts_;  // texts stay below 2 GiB
    size_t longest_ = 0;
};

}  // namespace quillet
