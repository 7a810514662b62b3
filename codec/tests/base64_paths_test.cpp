// Every Base64 path this processor runs, fed whole or piece by piece, against
// the reference coders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "codec/base64.h"
#include "codec/base64/kernels.h"
#include "codec/base64_stream.h"
#include "codec/reference/base64_reference.h"

namespace quillet {
namespace {

using Bytes = std::vector<unsigned char>;

// Copies the characters of a string into a byte vector, so literals can be compared with coder
// output.
Bytes Of(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Fills n bytes from a Mersenne Twister seeded with seed. The tests derive the seed from the
// length, so each length gets its own fixed input and any failure reproduces.
Bytes RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes bytes(n);
    for (auto& b : bytes) b = static_cast<unsigned char>(random());
    return bytes;
}

// Fill value for every destination block. A byte still equal to it after a call is taken as
// unwritten.
constexpr unsigned char kUnwritten = 0xA5;
// Count of extra fill bytes placed after each block's allowed size, so a write just past the bound
// shows up as a changed byte.
constexpr size_t kGuard = 64;

// Checks the guard bytes past `size` are untouched and drops them.
void ExpectGuardIntact(Bytes& block, size_t size) {
    ASSERT_GE(block.size(), size + kGuard);
    for (size_t i = size; i < size + kGuard; ++i) {
        ASSERT_EQ(block[i], kUnwritten) << "write past the allowed " << size << " bytes, at " << i;
    }
    // Dropping the guard leaves the block at its allowed size, so callers can slice or compare it
    // directly.
    block.resize(size);
}

// Encodes with the reference coder into exactly Base64EncodedSize bytes and checks that the
// reported length fills that room, so the size function and the reference agree on every length
// tested.
Bytes ReferenceEncode(const Bytes& input) {
    Bytes text(Base64EncodedSize(static_cast<int32_t>(input.size())));
    const int32_t length =
        Base64EncodeReference(input.data(), static_cast<int32_t>(input.size()), text.data());
    EXPECT_EQ(static_cast<size_t>(length), text.size());
    return text;
}

// One decode's outcome in a form shared by the reference and the path under test, so the two can
// be compared field by field.
struct Decoded {
    bool ok = false;
    size_t length = 0;  // the write position: the result on success
    Bytes destination;  // Base64DecodedSize(n) + 1 bytes, kUnwritten where untouched

    // The result and the pending-bits byte after it.
    Bytes Written() const { return Bytes(destination.begin(), destination.begin() + length + 1); }
};

// Room given to the one-shot decoder: the size bound plus one byte for the pending bits after the
// result. For example, 8 text characters give 6 + 1 = 7 bytes.
size_t DecodeRoom(size_t n) {
    return static_cast<size_t>(Base64DecodedSize(static_cast<int32_t>(n))) + 1;
}

// On failure the reference leaves its out-length alone; the position it
// reached is that of the text before the first byte it refuses.
Decoded ReferenceDecode(const Bytes& text) {
    Decoded d;
    d.destination.assign(DecodeRoom(text.size()), kUnwritten);
    // Only a starting value; the reference overwrites it on success.
    int32_t length = -1;
    d.ok = Base64DecodeReference(text.data(), static_cast<int32_t>(text.size()),
                                 d.destination.data(), &length);
    if (d.ok) {
        d.length = static_cast<size_t>(length);
    } else {
        // The reference reports no position on failure, so the first byte outside the alphabet and
        // CR/LF is found by scanning. '=' is outside this set too and stops the scan.
        size_t bad = 0;
        const std::string accepted =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/\r\n";
        while (text[bad] != 0 && accepted.find(static_cast<char>(text[bad])) != std::string::npos) {
            ++bad;
        }
        // Decoding only the text before that byte succeeds and yields the length the failing call
        // had reached. Scratch takes that output, while d.destination keeps what the failing call
        // itself wrote.
        const Bytes before(text.begin(), text.begin() + bad);
        Bytes scratch(DecodeRoom(bad));
        EXPECT_TRUE(Base64DecodeReference(before.data(), static_cast<int32_t>(bad), scratch.data(),
                                          &length));
        d.length = static_cast<size_t>(length);
    }
    return d;
}

// Looks up a kernel set by name among those this processor offers; returns nullptr when the name
// is absent.
const Base64Kernels* FindKernels(const std::string& name) {
    for (const Base64Kernels& kernels : AvailableBase64Kernels()) {
        if (name == kernels.name) return &kernels;
    }
    return nullptr;
}

// Runs each test once per name in kPaths, with kernels_ pointing at the matching set. A name this
// processor lacks makes the test skip instead of fail.
class Base64PathTest : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        kernels_ = FindKernels(GetParam());
        if (!kernels_) GTEST_SKIP() << "this processor lacks " << GetParam();
    }

    // Pieces of the given sizes (the last takes the rest), each into a block
    // of exactly its bound, then the finish.
    Bytes Encode(const Bytes& input, const std::vector<size_t>& pieces = {}) const {
        Base64StreamEncoder encoder;
        Bytes text;
        size_t at = 0;
        // The loop runs pieces.size() + 1 times. The extra round feeds whatever input the listed
        // sizes left over, which may be zero bytes.
        for (size_t i = 0; i <= pieces.size(); ++i) {
            const size_t n = i < pieces.size() ? pieces[i] : input.size() - at;
            const size_t bound = Base64StreamEncoder::UpdateBound(n);
            // Each update gets exactly UpdateBound(n) bytes plus the guard, so an update that
            // writes past its advertised bound fails the guard check.
            Bytes block(bound + kGuard, kUnwritten);
            const size_t length =
                Base64EncodeUpdateWith(*kernels_, encoder, input.data() + at, n, block.data());
            EXPECT_LE(length, bound);
            ExpectGuardIntact(block, bound);
            text.insert(text.end(), block.begin(), block.begin() + length);
            at += n;
        }
        // Finish flushes the bytes the encoder still holds, writing at most kFinishBound bytes.
        Bytes last(Base64StreamEncoder::kFinishBound + kGuard, kUnwritten);
        const size_t length = encoder.Finish(last.data());
        ExpectGuardIntact(last, Base64StreamEncoder::kFinishBound);
        text.insert(text.end(), last.begin(), last.begin() + length);
        return text;
    }

    // The whole text in one piece, into the one-shot decoder's room.
    Decoded Decode(const Bytes& text) const {
        // The end pointer is set at DecodeRoom, so the pending-bits byte must fit inside the room;
        // the guard beyond it catches anything written further.
        const size_t room = DecodeRoom(text.size());
        Decoded d;
        d.destination.assign(room + kGuard, kUnwritten);
        Base64StreamDecoder decoder;
        d.ok = Base64DecodeUpdateWith(*kernels_, decoder, text.data(), text.size(),
                                      d.destination.data(), d.destination.data() + room, &d.length);
        ExpectGuardIntact(d.destination, room);
        return d;
    }

    // The same result, or the same failure with the same bytes before it.
    void ExpectDecodesLikeReference(const Bytes& text, const std::string& what) const {
        // Compares ok, length and the written bytes including the pending byte. On failure, the
        // expected length is the prefix position that ReferenceDecode computed.
        const Decoded expected = ReferenceDecode(text);
        const Decoded actual = Decode(text);
        ASSERT_EQ(actual.ok, expected.ok) << what;
        ASSERT_EQ(actual.length, expected.length) << what;
        ASSERT_EQ(actual.Written(), expected.Written()) << what;
    }

    // Set by SetUp before any test body runs; every helper dereferences it.
    const Base64Kernels* kernels_ = nullptr;
};

// Lengths every encode and decode test walks: all of 0 to 320, then one below, at and one above
// each of 24 multiples of several widths, then a few large ones. The list is sorted and
// deduplicated so no length repeats.
std::vector<size_t> InterestingLengths() {
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 320; ++n) lengths.push_back(n);
    // 57 input bytes fill one 76-character line, so multiples of 57 and 76 land on line ends.
    for (size_t width : {12, 16, 24, 32, 48, 57, 64, 76, 114}) {
        for (size_t k = 1; k <= 24; ++k) {
            for (size_t n : {width * k - 1, width * k, width * k + 1}) lengths.push_back(n);
        }
    }
    for (size_t n : {1000, 4095, 4096, 4097, 57 * 100 + 56, 65536 + 3}) lengths.push_back(n);
    std::sort(lengths.begin(), lengths.end());
    lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
    return lengths;
}

TEST_P(Base64PathTest, EncodesLikeTheReference) {
    for (size_t n : InterestingLengths()) {
        const Bytes input = RandomBytes(n, static_cast<uint32_t>(n));
        ASSERT_EQ(Encode(input), ReferenceEncode(input)) << "n = " << n;
    }
}

// Every byte value in every position of a group, and each alphabet character
// in every lane of a window.
TEST_P(Base64PathTest, EncodesEveryByteValueInEveryPlace) {
    // Each round adds a triple whose first byte runs through all 256 values, whose second is b * 7
    // + shift, and whose third is 255 - b.
    Bytes input;
    for (int shift = 0; shift < 3; ++shift) {
        for (int b = 0; b < 256; ++b) {
            input.push_back(static_cast<unsigned char>(b));
            input.push_back(static_cast<unsigned char>(b * 7 + shift));
            input.push_back(static_cast<unsigned char>(255 - b));
        }
    }
    // Dropping 0, 1 or 2 leading bytes moves each value into every position of a three-byte group.
    for (size_t start = 0; start < 3; ++start) {
        const Bytes part(input.begin() + start, input.end());
        ASSERT_EQ(Encode(part), ReferenceEncode(part)) << "start " << start;
        // The reference text is decoded too, so the decoder sees the same characters at three
        // different offsets.
        const Bytes text = ReferenceEncode(part);
        ExpectDecodesLikeReference(text, "every value");
    }
}

// Texts from the encoder, the same without line breaks or pads, and re-wrapped
// to other widths and line ends, some leaving groups split across lines.
TEST_P(Base64PathTest, DecodesLikeTheReference) {
    const std::string breaks[] = {"\r\n", "\n", "\r", "\r\n\r\n"};
    for (size_t n : InterestingLengths()) {
        // Past 1200, only multiples of three are kept, so long texts end without pads.
        if (n > 1200 && n % 3 != 0) continue;
        const Bytes input = RandomBytes(n, static_cast<uint32_t>(n) + 7);
        const Bytes text = ReferenceEncode(input);
        ExpectDecodesLikeReference(text, "encoded, n = " + std::to_string(n));
        // A well-formed text decodes to the input followed by a zero pending byte.
        Bytes withPending = input;
        withPending.push_back(0);
        ASSERT_EQ(Decode(text).Written(), withPending) << "n = " << n;

        Bytes bare;
        for (unsigned char c : text) {
            if (c != '\r' && c != '\n') bare.push_back(c);
        }
        ExpectDecodesLikeReference(bare, "without line breaks, n = " + std::to_string(n));
        while (!bare.empty() && bare.back() == '=') bare.pop_back();
        ExpectDecodesLikeReference(bare, "without pads, n = " + std::to_string(n));

        // Re-wrapping runs only for inputs up to 400 bytes.
        if (n > 400) continue;
        // Widths that are not multiples of 4 (1, 3, 5, 63, 65, 75, 77) leave groups split across a
        // line break.
        for (size_t width : {1, 3, 4, 5, 16, 63, 64, 65, 75, 77, 128}) {
            for (const std::string& lineBreak : breaks) {
                Bytes wrapped;
                for (size_t i = 0; i < bare.size(); ++i) {
                    // A break goes before every width-th character, never at the start or the end.
                    if (i > 0 && i % width == 0) {
                        wrapped.insert(wrapped.end(), lineBreak.begin(), lineBreak.end());
                    }
                    wrapped.push_back(bare[i]);
                }
                ExpectDecodesLikeReference(
                    wrapped, "width " + std::to_string(width) + ", n = " + std::to_string(n));
            }
        }
    }
}

// Runs of lines that share a layout, then change it: width, line break, or a
// line whose groups run on into the next.
TEST_P(Base64PathTest, DecodesChangingLayouts) {
    // 3000 bytes encode to 4000 characters once the line breaks are removed.
    const Bytes input = RandomBytes(3000, 31);
    Bytes bare = ReferenceEncode(input);
    bare.erase(std::remove_if(bare.begin(), bare.end(),
                              [](unsigned char c) { return c == '\r' || c == '\n'; }),
               bare.end());
    // Each layout writes up to its count of lines at its width and break; "\n\r" is the reversed
    // pair. The first eleven layouts take 2883 characters, and the last allows 7600 more, enough
    // for the remaining 1117.
    const struct {
        size_t width;
        std::string lineBreak;
        int lines;
    } layouts[] = {{76, "\r\n", 5}, {76, "\n", 4},   {64, "\r\n", 6}, {75, "\r\n", 3},
                   {76, "\r\n", 4}, {32, "\n", 9},   {128, "\r", 3},  {76, "\n\r", 3},
                   {77, "\r\n", 2}, {76, "\r\n", 2}, {16, "\r\n", 5}, {76, "\r\n", 100}};
    Bytes text;
    size_t at = 0;
    for (const auto& layout : layouts) {
        for (int line = 0; line < layout.lines && at < bare.size(); ++line) {
            const size_t take = std::min(layout.width, bare.size() - at);
            text.insert(text.end(), bare.begin() + at, bare.begin() + at + take);
            at += take;
            // No break follows the final line, so the text ends in data.
            if (at < bare.size()) {
                text.insert(text.end(), layout.lineBreak.begin(), layout.lineBreak.end());
            }
        }
    }
    // Confirms the layouts covered the whole text.
    ASSERT_EQ(at, bare.size());
    Bytes withPending = input;
    withPending.push_back(0);
    ASSERT_EQ(Decode(text).Written(), withPending);
    // A '*' at every seventh position makes each layout region fail somewhere. Both the failure
    // position and the bytes before it must match the reference.
    for (size_t i = 0; i < text.size(); i += 7) {
        Bytes changed = text;
        changed[i] = '*';
        ExpectDecodesLikeReference(changed, "* at " + std::to_string(i));
    }
}

// A refused byte, or an "=", at every position of 76-column texts: the same
// failure (or end) with the same bytes and pending bits before it.
TEST_P(Base64PathTest, StopsWhereTheReferenceStops) {
    // Refused ASCII, high bytes, NUL and '='. The '=' case ends decoding successfully rather than
    // failing.
    const unsigned char stops[] = {' ', 0x80, 0x00, '-', 0xFF, '=', '\t'};
    for (size_t n : {47, 57, 100, 171, 250}) {
        const Bytes text = ReferenceEncode(RandomBytes(n, static_cast<uint32_t>(n) * 3));
        for (unsigned char stop : stops) {
            for (size_t at = 0; at < text.size(); ++at) {
                Bytes changed = text;
                changed[at] = stop;
                ExpectDecodesLikeReference(changed, "byte " + std::to_string(stop) + " at " +
                                                        std::to_string(at) +
                                                        ", n = " + std::to_string(n));
                // Stops at the first fatal failure, so one broken path doesn't report every later
                // position.
                if (HasFatalFailure()) return;
            }
        }
    }
}

// A text that the vector windows see from every alignment, with every
// character of the alphabet and every refused byte value in it.
TEST_P(Base64PathTest, JudgesEveryByteValue) {
    // The 64 characters repeat until the text reaches 300; five copies give 320.
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    Bytes text;
    while (text.size() < 300) text.insert(text.end(), alphabet.begin(), alphabet.end());
    // Every byte value goes in at six fixed offsets. Alphabet characters and CR/LF keep the text
    // valid, '=' ends it, and any other byte must fail at that offset exactly as the reference
    // does.
    for (int byte = 0; byte < 256; ++byte) {
        for (size_t at : {0, 13, 64, 100, 190, 255}) {
            Bytes changed = text;
            changed[at] = static_cast<unsigned char>(byte);
            ExpectDecodesLikeReference(
                changed, "byte " + std::to_string(byte) + " at " + std::to_string(at));
            if (HasFatalFailure()) return;
        }
    }
}

TEST_P(Base64PathTest, EncoderGivesTheWholeTextForEverySplit) {
    // Each length is split in two at every point, including an empty first or second piece.
    for (size_t n : {0, 1, 2, 56, 57, 58, 170, 400}) {
        const Bytes input = RandomBytes(n, static_cast<uint32_t>(n) + 11);
        const Bytes expected = ReferenceEncode(input);
        for (size_t split = 0; split <= n; ++split) {
            ASSERT_EQ(Encode(input, {split}), expected) << "n = " << n << ", split " << split;
        }
    }
    const Bytes input = RandomBytes(130, 5);
    const Bytes expected = ReferenceEncode(input);
    // Three pieces: every first size, with second sizes stepping by 3; the last piece takes the
    // rest.
    for (size_t first = 0; first <= input.size(); first += 1) {
        for (size_t second = 0; first + second <= input.size(); second += 3) {
            ASSERT_EQ(Encode(input, {first, second}), expected) << first << " then " << second;
        }
    }
    // n pieces of one byte each, then an empty final piece.
    ASSERT_EQ(Encode(input, std::vector<size_t>(input.size(), 1)), expected) << "byte by byte";
}

TEST_P(Base64PathTest, EncoderFinishStartsANewText) {
    Base64StreamEncoder encoder;
    unsigned char text[16];
    // Two bytes make no full group, so the update writes nothing and the encoder holds them.
    ASSERT_EQ(Base64EncodeUpdateWith(*kernels_, encoder, Of("AB").data(), 2, text), 0u);
    // Finish emits the held bytes as one padded group and resets, so the next update starts a
    // fresh text.
    ASSERT_EQ(encoder.Finish(text), 4u);
    EXPECT_EQ(Bytes(text, text + 4), Of("QUI="));
    ASSERT_EQ(Base64EncodeUpdateWith(*kernels_, encoder, Of("A").data(), 1, text), 0u);
    ASSERT_EQ(encoder.Finish(text), 4u);
    EXPECT_EQ(Bytes(text, text + 4), Of("QQ=="));
    // With nothing held, Finish writes nothing.
    EXPECT_EQ(encoder.Finish(text), 0u);
}

// Outcome of a piecewise decode: ok clears at the first failing piece, and bytes gathers every
// piece's result.
struct StreamDecoded {
    bool ok = true;
    Bytes bytes;
    unsigned char pending = 0;  // the byte after the last piece's result
};

// Reuses the fixture's kernel selection and is instantiated separately, so piecewise decoding runs
// on every path.
class Base64StreamDecodeTest : public Base64PathTest {
protected:
    // Pieces split at the given offsets, each into a block of exactly its bound.
    StreamDecoded DecodeInPieces(const Bytes& text, const std::vector<size_t>& splits) const {
        Base64StreamDecoder decoder;
        StreamDecoded result;
        size_t at = 0;
        for (size_t i = 0; i <= splits.size(); ++i) {
            // Unlike the pieces argument of Encode, splits are absolute offsets in the text, not
            // piece sizes.
            const size_t to = i < splits.size() ? splits[i] : text.size();
            const size_t n = to - at;
            const size_t bound = Base64StreamDecoder::UpdateBound(n);
            Bytes block(bound + kGuard, kUnwritten);
            // Preset to 99, so an update that never sets the length is noticed.
            size_t length = 99;
            const bool ok = Base64DecodeUpdateWith(*kernels_, decoder, text.data() + at, n,
                                                   block.data(), block.data() + bound, &length);
            ExpectGuardIntact(block, bound);
            // Strictly below the bound, because the pending byte after the result must fit as
            // well.
            EXPECT_LT(length, bound);
            result.bytes.insert(result.bytes.end(), block.begin(), block.begin() + length);
            // The pending byte is read only after a success.
            if (ok) result.pending = block[length];
            if (!ok) {
                result.ok = false;
                // Every later piece fails too, writing nothing.
                EXPECT_FALSE(Base64DecodeUpdateWith(*kernels_, decoder, text.data(), 0,
                                                    block.data(), block.data() + bound, &length));
                EXPECT_EQ(length, 0u);
                break;
            }
            at = to;
        }
        return result;
    }

    void ExpectEverySplitDecodesLikeOneShot(const Bytes& text, const std::string& what) const {
        const Decoded whole = ReferenceDecode(text);
        // Every split point, from an empty first piece to an empty second one.
        for (size_t split = 0; split <= text.size(); ++split) {
            const StreamDecoded pieces = DecodeInPieces(text, {split});
            ASSERT_EQ(pieces.ok, whole.ok) << what << ", split " << split;
            // Compared up to the reference length, which on failure is the prefix before the
            // refused byte.
            ASSERT_EQ(pieces.bytes,
                      Bytes(whole.destination.begin(), whole.destination.begin() + whole.length))
                << what << ", split " << split;
            // On failure no pending byte is collected from the pieces, so only successes compare
            // it.
            if (whole.ok) {
                ASSERT_EQ(pieces.pending, whole.destination[whole.length])
                    << what << ", split " << split;
            }
        }
    }
};

TEST_P(Base64StreamDecodeTest, EverySplitGivesTheOneShotBytes) {
    for (size_t n : {0, 1, 2, 57, 58, 200}) {
        const Bytes text = ReferenceEncode(RandomBytes(n, static_cast<uint32_t>(n) + 13));
        ExpectEverySplitDecodesLikeOneShot(text, "n = " + std::to_string(n));
        Bytes unpadded = text;
        while (!unpadded.empty() && unpadded.back() == '=') unpadded.pop_back();
        ExpectEverySplitDecodesLikeOneShot(unpadded, "unpadded, n = " + std::to_string(n));
    }
}

TEST_P(Base64StreamDecodeTest, AnEqualsSignEndsEveryLaterPiece) {
    // 150 bytes give 200 characters on three lines, 204 with the two CRLF pairs.
    Bytes text = ReferenceEncode(RandomBytes(150, 17));
    // The '=' at 103 ends the data there; nothing after it is judged.
    text[103] = '=';
    text[120] = ' ';  // never looked at
    ExpectEverySplitDecodesLikeOneShot(text, "= in the middle");
    // These splits include an empty piece between the two 110 offsets and pieces lying wholly
    // after the '='; all of them must succeed.
    const StreamDecoded pieces = DecodeInPieces(text, {104, 110, 110, 150});
    EXPECT_TRUE(pieces.ok);
}

TEST_P(Base64StreamDecodeTest, ABadByteFailsWithTheBytesBeforeIt) {
    Bytes text = ReferenceEncode(RandomBytes(150, 19));
    // With 76-character lines, offsets 76 and 77 hold CR and LF. So 77 replaces the LF, and 78 is
    // the first character of the second line.
    for (size_t bad : {0, 1, 77, 78, 79, 130, 199}) {
        Bytes changed = text;
        changed[bad] = '-';
        ExpectEverySplitDecodesLikeOneShot(changed, "- at " + std::to_string(bad));
    }
}

TEST_P(Base64StreamDecodeTest, ThreePiecesAndCharacterByCharacter) {
    const Bytes text = ReferenceEncode(RandomBytes(100, 23));
    const Decoded whole = ReferenceDecode(text);
    const Bytes expected(whole.destination.begin(), whole.destination.begin() + whole.length);
    // Two split offsets, the second never before the first, stepping by 2 and by 5.
    for (size_t first = 0; first <= text.size(); first += 2) {
        for (size_t second = first; second <= text.size(); second += 5) {
            ASSERT_EQ(DecodeInPieces(text, {first, second}).bytes, expected)
                << first << ", " << second;
        }
    }
    std::vector<size_t> everyCharacter;
    // A split at every offset, so each piece holds one character.
    for (size_t i = 1; i < text.size(); ++i) everyCharacter.push_back(i);
    EXPECT_EQ(DecodeInPieces(text, everyCharacter).bytes, expected);
}

// Where the decoder of a text split at `splits` reports its failure; nullopt
// when it succeeds.
std::optional<DecodeFault> FaultInPieces(const Base64Kernels& kernels, const Bytes& text,
                                         const std::vector<size_t>& splits) {
    Base64StreamDecoder decoder;
    size_t at = 0;
    for (size_t i = 0; i <= splits.size(); ++i) {
        const size_t to = i < splits.size() ? splits[i] : text.size();
        const size_t bound = Base64StreamDecoder::UpdateBound(to - at);
        Bytes block(bound);
        size_t length = 0;
        // The first failing update leaves its fault in decoder.fault; later pieces are not fed.
        if (!Base64DecodeUpdateWith(kernels, decoder, text.data() + at, to - at, block.data(),
                                    block.data() + bound, &length)) {
            return decoder.fault;
        }
        at = to;
    }
    return std::nullopt;
}

// The offset counts from the start of the text whatever pieces it came in,
// also where the vector loops stop in mid-piece and far into a long text.
TEST_P(Base64StreamDecodeTest, AFaultIsPlacedFromTheStartOfTheText) {
    // 3 << 20 input bytes, so the later bad offsets lie far past the 131072 and 262144 splits.
    const Bytes text = ReferenceEncode(RandomBytes(3 << 20, 29));
    for (size_t bad : {size_t{0}, size_t{1}, size_t{76}, size_t{77}, size_t{78}, size_t{4095},
                       text.size() / 2 + 3, text.size() - 1}) {
        for (unsigned char byte : {'-', ' ', '\0', '\xE4'}) {
            Bytes changed = text;
            changed[bad] = byte;
            // No split; a split at the bad byte and just after it; and three one-character pieces
            // at the start.
            std::vector<std::vector<size_t>> splitsToTry = {{}, {bad}, {bad + 1}, {1, 2, 3}};
            // Near the start, single cuts run from 70 before to 4 after the bad byte in steps of
            // 3. Far out, three splits end just before the bad byte, or one split falls 64 bytes
            // before it.
            if (bad < 4096) {
                for (size_t cut = bad > 70 ? bad - 70 : 0; cut < bad + 5; cut += 3)
                    splitsToTry.push_back({cut});
            } else {
                splitsToTry.push_back({131072, 262144, bad - 1});
                splitsToTry.push_back({bad - 64});
            }
            for (const auto& splits : splitsToTry) {
                const std::optional<DecodeFault> fault = FaultInPieces(*kernels_, changed, splits);
                ASSERT_TRUE(fault.has_value()) << "bad byte at " << bad;
                // Whatever the split, the offset counts from the start of the text, the fault
                // covers one byte, and that byte is the one written.
                EXPECT_EQ(fault->offset, bad);
                EXPECT_EQ(fault->length, 1u);
                EXPECT_EQ(fault->bytes[0], byte);
                EXPECT_FALSE(fault->atEnd);
            }
        }
    }
}

// Kernel names the suites run; a name this processor lacks makes its tests skip.
const std::string kPaths[] = {"portable", "ssse3", "avx2", "avx512vbmi"};

// Uses the kernel name as the parameterized test's name.
std::string PathName(const testing::TestParamInfo<std::string>& info) {
    return info.param;
}

INSTANTIATE_TEST_SUITE_P(Paths, Base64PathTest, testing::ValuesIn(kPaths), PathName);
INSTANTIATE_TEST_SUITE_P(Paths, Base64StreamDecodeTest, testing::ValuesIn(kPaths), PathName);

// A kernel set missing from the list above would go untested.
TEST(Base64Kernels, EveryAvailableSetIsTested) {
    for (const Base64Kernels& kernels : AvailableBase64Kernels())
        EXPECT_NE(std::find(std::begin(kPaths), std::end(kPaths), kernels.name), std::end(kPaths))
            << kernels.name;
}

TEST(Base64Kernels, PortableFirstAndFastestChosen) {
    // The portable set must come first. When the environment allows the widest level,
    // BestBase64Kernels must return the very last entry, compared by address.
    const auto available = AvailableBase64Kernels();
    ASSERT_FALSE(available.empty());
    EXPECT_STREQ(available.front().name, "portable");
    // Under a cap in QUILLET_CPU, KernelChoice.CodersUseTheSetsChosenUnderTheEnvironmentsCap.
    if (KernelCapFromEnvironment().level == kWidestLevel) {
        EXPECT_EQ(&BestBase64Kernels(), &available.back());
    }
}

// The public coders go through the chosen path.
TEST(Base64Kernels, PublicCodersMatchTheReference) {
    for (size_t n : {0, 5, 57, 58, 1000, 100000}) {
        Bytes input = RandomBytes(n, static_cast<uint32_t>(n) + 29);
        input.reserve(1);  // the coders refuse a null input, even an empty one
        const Bytes expected = ReferenceEncode(input);
        // At least one byte of room, so text.data() is not null for the empty input.
        Bytes text(std::max<size_t>(expected.size(), 1));
        int32_t length = -1;
        ASSERT_TRUE(Base64Encode(input.data(), static_cast<int32_t>(n), text.data(), &length));
        text.resize(static_cast<size_t>(length));
        ASSERT_EQ(text, expected) << "n = " << n;

        Bytes bytes(DecodeRoom(text.size()));
        // length goes in as the text length and comes back overwritten with the decoded length.
        ASSERT_TRUE(Base64Decode(text.data(), length, bytes.data(), &length));
        bytes.resize(static_cast<size_t>(length));
        ASSERT_EQ(bytes, input) << "n = " << n;
    }
}

}  // namespace
}  // namespace quillet
