#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// The bytes of an edit box, owned by the program, with the user's edits and
// their undo history. The text the program put in is kept in one block as it
// came and never copied again; typed and pasted bytes go to blocks of their
// own, and the text is a short list of pieces of those blocks. An edit touches
// only that list, so it costs the same whatever the size of the text.
//
// Lines end at CR LF, at LF or at a lone CR, as an edit box breaks them; a text
// ending in a break has an empty last line. Each block keeps a sparse index of
// its own line starts, so finding a line never reads more than a few KiB.
//
// Not thread-safe: readers on other threads need the owner to hold edits off.
class ByteDocument {
public:
    struct Range {
        size_t start = 0;
        size_t end = 0;
    };

    ByteDocument();
    ~ByteDocument();
    ByteDocument(const ByteDocument&) = delete;
    ByteDocument& operator=(const ByteDocument&) = delete;
    // A large text is built away from the window's thread and moved in.
    ByteDocument(ByteDocument&&) noexcept;
    ByteDocument& operator=(ByteDocument&&) noexcept;

    // Replaces the whole text with a copy of `bytes` and forgets the undo
    // history. False, with the document empty, when there is no memory for it.
    bool Reset(std::string_view bytes);

    size_t Size() const { return offsets_.back(); }
    // Copies at most `count` bytes from `offset` into `out`; returns how many.
    size_t Read(size_t offset, size_t count, char* out) const;
    std::string Bytes(size_t offset, size_t count) const;
    // The byte at `offset`, or 0 at or past the end.
    unsigned char ByteAt(size_t offset) const;

    size_t LineCount() const { return lineStarts_.back() + 1; }
    size_t LineStart(size_t line) const;
    // End of the line's characters, before its break.
    size_t LineEnd(size_t line) const;
    // Start of the next line, or the end of the text for the last one.
    size_t LineNext(size_t line) const;
    // The line holding byte `offset` (a break belongs to its line).
    size_t LineOf(size_t offset) const;
    // At least the bytes of the longest line, its break included. Edits only
    // ever raise it: a line shortened by an edit is not looked for again.
    size_t LongestLine() const { return longest_; }

    // Replaces `removeCount` bytes at `offset` with `insert`, as one undo step.
    // Typing (`typing` true) straight after typing at the same place joins the
    // step before it, so undo takes back a typed word, not a letter.
    // False, with nothing changed, when there is no memory for the new bytes.
    bool Replace(size_t offset, size_t removeCount, std::string_view insert, bool typing = false);
    // Ends the current typing step: the next typing starts a step of its own.
    void CloseTypingStep() { typingOpen_ = false; }

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    // Takes back the last step (or redoes the last undone one) and returns
    // the bytes it brought back, empty when it only removed some.
    Range Undo();
    Range Redo();

private:
    struct Block;
    struct Piece {
        uint32_t block;
        size_t start;
        size_t length;
        size_t interiorStarts;  // line starts strictly inside the piece
    };
    struct Step {
        size_t offset;
        std::vector<Piece> removed;
        std::vector<Piece> inserted;
        size_t removedLength;
        size_t insertedLength;
    };

    // Stores the bytes in a block and returns the piece over them.
    bool Store(std::string_view bytes, bool typing, Piece* piece);
    size_t InteriorStarts(const Piece& piece) const;
    bool EndsLine(size_t index) const;
    // Splits the piece across `offset`; returns the index of the piece that
    // starts there (the piece count at the end of the text).
    size_t SplitAt(size_t offset);
    // Cuts [offset, offset + count) out and returns its pieces; `at` receives
    // the index where they stood.
    std::vector<Piece> Cut(size_t offset, size_t count, size_t* at);
    // Undo and redo are one move: the newest step of `from` swaps its pieces
    // back (`backwards`: the removed ones return) and goes onto `to`.
    Range Replay(std::vector<Step>& from, std::vector<Step>& to, bool backwards);
    void Insert(size_t at, const std::vector<Piece>& pieces);
    void MergeAround(size_t index);
    void Recount();
    void RaiseLongestAround(size_t offset);
    size_t PieceHolding(size_t offset) const;
    const char* Data(const Piece& piece) const;

    std::vector<std::unique_ptr<Block>> blocks_;
    uint32_t typingBlock_ = UINT32_MAX;
    std::vector<Piece> pieces_;
    std::vector<size_t> offsets_;     // offsets_[i]: where piece i starts; back() the size
    std::vector<size_t> lineStarts_;  // line starts in (0, offsets_[i]]
    size_t longest_ = 0;
    std::vector<Step> undo_;
    std::vector<Step> redo_;
    bool typingOpen_ = false;
};

}  // namespace quillet
