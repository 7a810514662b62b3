#include "shell/common/byte_document.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace quillet {
namespace {

constexpr size_t kStartsPerCheckpoint = 64;
constexpr size_t kBytesPerCheckpoint = 4096;
// Inserts up to this size are typing-sized and share one growing block.
constexpr size_t kSmallInsert = 4096;

bool IsBreakByte(char byte) {
    return byte == '\n' || byte == '\r';
}

// Offset of the first CR or LF in [from, to), or `to`.
size_t NextBreakByte(const char* data, size_t from, size_t to) {
    size_t at = from;
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; at + 16 <= to; at += 16) {
        __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        int hits =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, lf), _mm_cmpeq_epi8(block, cr)));
        if (hits != 0) return at + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(hits)));
    }
#endif
    for (; at < to; ++at)
        if (IsBreakByte(data[at])) return at;
    return to;
}

}  // namespace

// A block of bytes that only ever grows at its end, with the line starts
// inside it: a position q (0 < q < size) starts a line when the byte before it
// is LF, or CR not followed by LF at q. Whether the last position starts one
// depends on what follows the block in the text, so the document decides it.
struct ByteDocument::Block {
    struct Checkpoint {
        size_t position;
        size_t starts;  // line starts in (0, position]
    };

    char* data = nullptr;
    size_t size = 0;
    size_t capacity = 0;
    std::vector<Checkpoint> checkpoints{{0, 0}};
    size_t starts = 0;       // line starts found so far
    size_t indexedUpTo = 0;  // positions up to here have been looked at
    size_t lastStart = 0;    // the last line start found (or 0)
    size_t longestLine = 0;  // most bytes between two line starts found

    ~Block() { std::free(data); }

    bool Append(std::string_view bytes) {
        if (bytes.empty()) return true;
        if (size + bytes.size() > capacity) {
            size_t wanted = std::max(size + bytes.size(), capacity * 2);
            auto* grown = static_cast<char*>(std::realloc(data, wanted));
            if (!grown) return false;
            data = grown;
            capacity = wanted;
        }
        std::memcpy(data + size, bytes.data(), bytes.size());
        size += bytes.size();
        Index();
        return true;
    }

    bool StartsLineAt(size_t q) const {
        return data[q - 1] == '\n' || (data[q - 1] == '\r' && data[q] != '\n');
    }

    void AddCheckpointsBefore(size_t position) {
        while (position - checkpoints.back().position > kBytesPerCheckpoint)
            checkpoints.push_back({checkpoints.back().position + kBytesPerCheckpoint, starts});
    }

    // Looks at the positions not yet looked at, all but the last.
    void Index() {
        if (size < 2) return;
        size_t last = size - 1;
        // Position q is decided by the bytes at q - 1 and q.
        for (size_t at = NextBreakByte(data, indexedUpTo, last); at < last;
             at = NextBreakByte(data, at + 1, last)) {
            size_t q = at + 1;
            if (!StartsLineAt(q)) continue;
            AddCheckpointsBefore(q);
            ++starts;
            longestLine = std::max(longestLine, q - lastStart);
            lastStart = q;
            const Checkpoint& previous = checkpoints.back();
            if (starts - previous.starts >= kStartsPerCheckpoint ||
                q - previous.position >= kBytesPerCheckpoint)
                checkpoints.push_back({q, starts});
        }
        indexedUpTo = last;
        AddCheckpointsBefore(last);
    }

    // Line starts in (0, q], for q < size.
    size_t Rank(size_t q) const {
        if (q == 0) return 0;
        auto after = std::upper_bound(checkpoints.begin(), checkpoints.end(), q,
                                      [](size_t wanted, const Checkpoint& checkpoint) {
                                          return wanted < checkpoint.position;
                                      });
        const Checkpoint& from = *(after - 1);
        size_t count = from.starts;
        for (size_t at = NextBreakByte(data, from.position, q); at < q;
             at = NextBreakByte(data, at + 1, q))
            if (StartsLineAt(at + 1)) ++count;
        return count;
    }

    // Position of line start number `n` (from 1).
    size_t Select(size_t n) const {
        auto after = std::lower_bound(
            checkpoints.begin(), checkpoints.end(), n,
            [](const Checkpoint& checkpoint, size_t wanted) { return checkpoint.starts < wanted; });
        const Checkpoint& from = *(after - 1);
        size_t count = from.starts;
        size_t last = size - 1;
        for (size_t at = NextBreakByte(data, from.position, last); at < last;
             at = NextBreakByte(data, at + 1, last)) {
            if (StartsLineAt(at + 1) && ++count == n) return at + 1;
        }
        return last;  // not reached for an n the block holds
    }
};

ByteDocument::ByteDocument() {
    Recount();
}

ByteDocument::~ByteDocument() = default;
ByteDocument::ByteDocument(ByteDocument&&) noexcept = default;
ByteDocument& ByteDocument::operator=(ByteDocument&&) noexcept = default;

bool ByteDocument::Reset(std::string_view bytes) {
    blocks_.clear();
    pieces_.clear();
    undo_.clear();
    redo_.clear();
    typingBlock_ = UINT32_MAX;
    typingOpen_ = false;
    longest_ = 0;
    bool stored = true;
    if (!bytes.empty()) {
        auto block = std::make_unique<Block>();
        block->data = static_cast<char*>(std::malloc(bytes.size()));
        if (block->data) {
            block->capacity = bytes.size();
            block->Append(bytes);
            blocks_.push_back(std::move(block));
            Piece piece{0, 0, bytes.size(), 0};
            piece.interiorStarts = InteriorStarts(piece);
            pieces_.push_back(piece);
            const Block& only = *blocks_.back();
            longest_ = std::max(only.longestLine, only.size - only.lastStart);
        } else {
            stored = false;
        }
    }
    Recount();
    return stored;
}

const char* ByteDocument::Data(const Piece& piece) const {
    return blocks_[piece.block]->data + piece.start;
}

size_t ByteDocument::InteriorStarts(const Piece& piece) const {
    if (piece.length < 2) return 0;
    const Block& block = *blocks_[piece.block];
    return block.Rank(piece.start + piece.length - 1) - block.Rank(piece.start);
}

// Whether the position after piece `index` starts a line, which its last byte
// and the first byte of the next piece decide.
bool ByteDocument::EndsLine(size_t index) const {
    const Piece& piece = pieces_[index];
    char last = Data(piece)[piece.length - 1];
    if (last == '\n') return true;
    if (last != '\r') return false;
    return index + 1 == pieces_.size() || Data(pieces_[index + 1])[0] != '\n';
}

void ByteDocument::Recount() {
    offsets_.assign(pieces_.size() + 1, 0);
    lineStarts_.assign(pieces_.size() + 1, 0);
    for (size_t i = 0; i < pieces_.size(); ++i) {
        offsets_[i + 1] = offsets_[i] + pieces_[i].length;
        lineStarts_[i + 1] = lineStarts_[i] + pieces_[i].interiorStarts + (EndsLine(i) ? 1 : 0);
    }
}

size_t ByteDocument::PieceHolding(size_t offset) const {
    // The last piece starting at or before `offset`.
    auto after = std::upper_bound(offsets_.begin(), offsets_.end() - 1, offset);
    return static_cast<size_t>(after - offsets_.begin()) - 1;
}

size_t ByteDocument::Read(size_t offset, size_t count, char* out) const {
    if (offset >= Size()) return 0;
    count = std::min(count, Size() - offset);
    size_t copied = 0;
    for (size_t i = PieceHolding(offset); copied < count; ++i) {
        const Piece& piece = pieces_[i];
        size_t skip = offset + copied - offsets_[i];
        size_t take = std::min(piece.length - skip, count - copied);
        std::memcpy(out + copied, Data(piece) + skip, take);
        copied += take;
    }
    return copied;
}

std::string ByteDocument::Bytes(size_t offset, size_t count) const {
    if (offset >= Size()) return {};
    std::string bytes(std::min(count, Size() - offset), '\0');
    Read(offset, bytes.size(), bytes.data());
    return bytes;
}

unsigned char ByteDocument::ByteAt(size_t offset) const {
    if (offset >= Size()) return 0;
    size_t i = PieceHolding(offset);
    return static_cast<unsigned char>(Data(pieces_[i])[offset - offsets_[i]]);
}

size_t ByteDocument::LineStart(size_t line) const {
    if (line == 0 || pieces_.empty()) return 0;
    line = std::min(line, LineCount() - 1);
    // The piece in which start number `line` lies.
    auto found = std::lower_bound(lineStarts_.begin() + 1, lineStarts_.end(), line);
    size_t i = static_cast<size_t>(found - lineStarts_.begin()) - 1;
    const Piece& piece = pieces_[i];
    size_t within = line - lineStarts_[i];
    if (within > piece.interiorStarts) return offsets_[i + 1];
    const Block& block = *blocks_[piece.block];
    return offsets_[i] + block.Select(block.Rank(piece.start) + within) - piece.start;
}

size_t ByteDocument::LineNext(size_t line) const {
    return line + 1 < LineCount() ? LineStart(line + 1) : Size();
}

size_t ByteDocument::LineEnd(size_t line) const {
    size_t start = LineStart(line);
    size_t end = LineNext(line);
    if (line + 1 >= LineCount()) return end;
    if (end > start && ByteAt(end - 1) == '\n') --end;
    if (end > start && ByteAt(end - 1) == '\r') --end;
    return end;
}

size_t ByteDocument::LineOf(size_t offset) const {
    if (offset == 0 || pieces_.empty()) return 0;
    offset = std::min(offset, Size());
    // The piece covering positions (start, end] that holds `offset`.
    size_t i = PieceHolding(offset - 1);
    const Piece& piece = pieces_[i];
    size_t into = offset - offsets_[i];
    if (into == piece.length) return lineStarts_[i + 1];
    const Block& block = *blocks_[piece.block];
    return lineStarts_[i] + block.Rank(piece.start + into) - block.Rank(piece.start);
}

bool ByteDocument::Store(std::string_view bytes, bool typing, Piece* piece) {
    Block* block = nullptr;
    uint32_t index = 0;
    if (bytes.size() <= kSmallInsert || typing) {
        if (typingBlock_ == UINT32_MAX) {
            blocks_.push_back(std::make_unique<Block>());
            typingBlock_ = static_cast<uint32_t>(blocks_.size() - 1);
        }
        index = typingBlock_;
        block = blocks_[index].get();
    } else {
        blocks_.push_back(std::make_unique<Block>());
        index = static_cast<uint32_t>(blocks_.size() - 1);
        block = blocks_.back().get();
    }
    size_t start = block->size;
    if (!block->Append(bytes)) {
        if (block->size == 0 && index != typingBlock_) blocks_.pop_back();
        return false;
    }
    *piece = Piece{index, start, bytes.size(), 0};
    piece->interiorStarts = InteriorStarts(*piece);
    // The lines inside the new bytes; the edit measures the first and last.
    if (index != typingBlock_) {
        longest_ = std::max(longest_, block->longestLine);
    } else {
        size_t lineStart = 0;
        for (size_t at = NextBreakByte(bytes.data(), 0, bytes.size()); at < bytes.size();
             at = NextBreakByte(bytes.data(), at + 1, bytes.size())) {
            longest_ = std::max(longest_, at + 2 - lineStart);
            lineStart = at + 1;
        }
    }
    return true;
}

size_t ByteDocument::SplitAt(size_t offset) {
    if (offset >= Size()) return pieces_.size();
    size_t i = PieceHolding(offset);
    size_t into = offset - offsets_[i];
    if (into == 0) return i;
    Piece head = pieces_[i];
    Piece tail{head.block, head.start + into, head.length - into, 0};
    head.length = into;
    head.interiorStarts = InteriorStarts(head);
    tail.interiorStarts = InteriorStarts(tail);
    pieces_[i] = head;
    pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(i) + 1, tail);
    Recount();
    return i + 1;
}

std::vector<ByteDocument::Piece> ByteDocument::Cut(size_t offset, size_t count, size_t* at) {
    size_t first = SplitAt(offset);
    size_t last = SplitAt(offset + count);
    std::vector<Piece> cut(pieces_.begin() + static_cast<std::ptrdiff_t>(first),
                           pieces_.begin() + static_cast<std::ptrdiff_t>(last));
    pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(first),
                  pieces_.begin() + static_cast<std::ptrdiff_t>(last));
    *at = first;
    return cut;
}

void ByteDocument::MergeAround(size_t index) {
    // Joins piece `index` with the one before it when they lie end to end.
    if (index == 0 || index >= pieces_.size()) return;
    Piece& before = pieces_[index - 1];
    const Piece& after = pieces_[index];
    if (before.block != after.block || before.start + before.length != after.start) return;
    before.length += after.length;
    before.interiorStarts = InteriorStarts(before);
    pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(index));
}

void ByteDocument::Insert(size_t at, const std::vector<Piece>& pieces) {
    pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(at), pieces.begin(), pieces.end());
    MergeAround(at + pieces.size());
    MergeAround(at);
    Recount();
}

void ByteDocument::RaiseLongestAround(size_t offset) {
    size_t line = LineOf(offset);
    longest_ = std::max(longest_, LineNext(line) - LineStart(line));
}

bool ByteDocument::Replace(size_t offset, size_t removeCount, std::string_view insert,
                           bool typing) {
    offset = std::min(offset, Size());
    removeCount = std::min(removeCount, Size() - offset);
    if (removeCount == 0 && insert.empty()) return true;
    Piece added{};
    if (!insert.empty() && !Store(insert, typing, &added)) return false;
    redo_.clear();

    size_t at = 0;
    std::vector<Piece> removed = Cut(offset, removeCount, &at);
    std::vector<Piece> inserted;
    if (!insert.empty()) inserted.push_back(added);
    Insert(at, inserted);

    bool joins =
        typing && typingOpen_ && removeCount == 0 && !undo_.empty() &&
        undo_.back().offset + undo_.back().insertedLength == offset &&
        !undo_.back().inserted.empty() && undo_.back().inserted.back().block == added.block &&
        undo_.back().inserted.back().start + undo_.back().inserted.back().length == added.start;
    if (joins) {
        Step& step = undo_.back();
        step.inserted.back().length += added.length;
        step.inserted.back().interiorStarts = InteriorStarts(step.inserted.back());
        step.insertedLength += added.length;
    } else {
        undo_.push_back(
            {offset, std::move(removed), std::move(inserted), removeCount, insert.size()});
    }
    typingOpen_ = typing;
    RaiseLongestAround(offset);
    RaiseLongestAround(offset + insert.size());
    return true;
}

ByteDocument::Range ByteDocument::Undo() {
    return Replay(undo_, redo_, true);
}

ByteDocument::Range ByteDocument::Redo() {
    return Replay(redo_, undo_, false);
}

ByteDocument::Range ByteDocument::Replay(std::vector<Step>& from, std::vector<Step>& to,
                                         bool backwards) {
    typingOpen_ = false;
    if (from.empty()) return {Size(), Size()};
    Step step = std::move(from.back());
    from.pop_back();
    const std::vector<Piece>& brought = backwards ? step.removed : step.inserted;
    size_t broughtLength = backwards ? step.removedLength : step.insertedLength;
    size_t goneLength = backwards ? step.insertedLength : step.removedLength;
    size_t at = 0;
    Cut(step.offset, goneLength, &at);
    Insert(at, brought);
    RaiseLongestAround(step.offset);
    RaiseLongestAround(step.offset + broughtLength);
    Range range{step.offset, step.offset + broughtLength};
    to.push_back(std::move(step));
    return range;
}

}  // namespace quillet
