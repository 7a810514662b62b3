// Every quoted-printable path, fed whole or piece by piece, against the
// reference coders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "codec/quoted_printable.h"
#include "codec/quoted_printable/kernels.h"
#include "codec/quoted_printable_stream.h"
#include "codec/reference/quoted_printable_reference.h"

namespace quillet {
namespace {

using Bytes = std::string;

constexpr unsigned char kUnwritten = 0xA5;

// What a coder produced: on a failed decode, the bytes it wrote before the
// failure.
struct Result {
    bool ok = true;
    Bytes bytes;

    bool operator==(const Result&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Result& r) {
    os << (r.ok ? "ok " : "failed ") << r.bytes.size() << " bytes:";
    for (unsigned char c : r.bytes) {
        if (c >= 0x20 && c < 0x7F)
            os << c;
        else
            os << "<" << static_cast<int>(c) << ">";
    }
    return os;
}

const unsigned char* Data(const Bytes& b) {
    return reinterpret_cast<const unsigned char*>(b.data());
}

// A heap copy of exactly the input, so that the sanitizers catch reads past it.
std::unique_ptr<unsigned char[]> ExactCopy(const Bytes& b) {
    auto copy = std::make_unique<unsigned char[]>(b.size() + (b.empty() ? 1 : 0));
    if (!b.empty()) std::memcpy(copy.get(), b.data(), b.size());
    return copy;
}

Result ReferenceEncode(const Bytes& input, int32_t options) {
    const int32_t n = static_cast<int32_t>(input.size());
    const auto in = ExactCopy(input);
    std::vector<unsigned char> out(static_cast<size_t>(QpEncodedSize(n)));
    const int32_t length = QpEncodeReference(in.get(), n, out.data(), options);
    return {true, Bytes(out.begin(), out.begin() + length)};
}

// The reference decoder runs twice over destinations of different fill; where
// they first differ, its writes end.
Result ReferenceDecode(const Bytes& input, int32_t options) {
    const int32_t n = static_cast<int32_t>(input.size());
    const auto in = ExactCopy(input);
    std::vector<unsigned char> zeros(input.size() + 1, 0x00);
    std::vector<unsigned char> ones(input.size() + 1, 0xFF);
    const int32_t length = QpDecodeReference(in.get(), n, zeros.data(), options);
    EXPECT_EQ(QpDecodeReference(in.get(), n, ones.data(), options), length);
    if (length >= 0) return {true, Bytes(zeros.begin(), zeros.begin() + length)};
    size_t written = 0;
    while (written < zeros.size() && zeros[written] == ones[written]) ++written;
    return {false, Bytes(zeros.begin(), zeros.begin() + written)};
}

// Each piece goes to a destination of exactly its bound plus a guard. An
// encoder leaves everything past what the call reports untouched; a decoder
// may use the rest of its bound as scratch, but nothing past it.
void ExpectUntouchedPast(const std::vector<unsigned char>& block, size_t produced) {
    for (size_t i = produced; i < block.size(); ++i)
        ASSERT_EQ(block[i], kUnwritten) << "written past the output, at " << i - produced;
}

constexpr size_t kGuard = 16;

// `cuts` are the piece boundaries, ascending, within the input.
Result EncodeInPieces(const QpKernels& kernels, const Bytes& input, int32_t options,
                      const std::vector<size_t>& cuts) {
    QpStreamEncoder encoder;
    encoder.options = options;
    Result result;
    size_t from = 0;
    for (size_t i = 0; i <= cuts.size(); ++i) {
        const size_t to = i < cuts.size() ? cuts[i] : input.size();
        const Bytes piece = input.substr(from, to - from);
        const auto in = ExactCopy(piece);
        std::vector<unsigned char> out(QpStreamEncoder::UpdateBound(piece.size()), kUnwritten);
        const size_t produced =
            QpEncodeUpdateWith(kernels, encoder, in.get(), piece.size(), out.data());
        EXPECT_LE(produced, out.size());
        ExpectUntouchedPast(out, produced);
        result.bytes.append(out.begin(), out.begin() + produced);
        from = to;
    }
    unsigned char tail[QpStreamEncoder::kFinishBound];
    result.bytes.append(tail, tail + encoder.Finish(tail));
    EXPECT_EQ(encoder.linePosition, 0);
    return result;
}

Result DecodeInPieces(const QpKernels& kernels, const Bytes& input, int32_t options,
                      const std::vector<size_t>& cuts) {
    QpStreamDecoder decoder;
    decoder.options = options;
    Result result;
    size_t from = 0;
    for (size_t i = 0; i <= cuts.size() && result.ok; ++i) {
        const size_t to = i < cuts.size() ? cuts[i] : input.size();
        const Bytes piece = input.substr(from, to - from);
        const auto in = ExactCopy(piece);
        const size_t bound = QpStreamDecoder::UpdateBound(piece.size());
        std::vector<unsigned char> out(bound + kGuard, kUnwritten);
        size_t produced = out.size() + 1;
        result.ok =
            QpDecodeUpdateWith(kernels, decoder, in.get(), piece.size(), out.data(), &produced);
        EXPECT_LE(produced, piece.size());
        if (produced > piece.size()) return result;
        ExpectUntouchedPast(out, bound);
        result.bytes.append(out.begin(), out.begin() + produced);
        from = to;
    }
    if (result.ok) {
        result.ok = decoder.Finish();
    } else {
        // A failed decoder stays failed until Finish.
        size_t produced = 1;
        unsigned char none = 0;
        EXPECT_FALSE(QpDecodeUpdateWith(kernels, decoder, Data("x"), 1, &none, &produced));
        EXPECT_EQ(produced, 0u);
        EXPECT_FALSE(decoder.Finish());
    }
    EXPECT_TRUE(decoder.lineStart && decoder.pendingLength == 0 && !decoder.failed)
        << "Finish leaves the decoder ready for a new text";
    return result;
}

const QpKernels* FindKernels(const std::string& name) {
    for (const QpKernels& kernels : AvailableQpKernels()) {
        if (name == kernels.name) return &kernels;
    }
    return nullptr;
}

// Parameterised by a kernel set's name, so that one this processor lacks is
// reported as skipped and a broken one fails under its own name.
class QpPathTest : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        kernels_ = FindKernels(GetParam());
        if (!kernels_) GTEST_SKIP() << "this processor lacks " << GetParam();
    }

    const QpKernels* kernels_ = nullptr;
};

class QpStreamTest : public QpPathTest {};

// Inputs long enough for the vector loops: they leave the last few hundred
// bytes of a piece to the portable loop.
Bytes Fill(const std::string& kind, size_t n, uint32_t seed = 1) {
    std::mt19937 random(seed);
    Bytes b(n, 'x');
    for (size_t i = 0; i < n; ++i) {
        if (kind == "letters")
            b[i] = static_cast<char>('a' + i % 26);
        else if (kind == "escapes")
            b[i] = static_cast<char>(0xE4);
        else if (kind == "binary")
            b[i] = static_cast<char>(random());
        else if (kind == "spaces")
            b[i] = (i % 3 == 0) ? 'w' : (i % 3 == 1 ? ' ' : '\t');
        else if (kind == "text")
            b[i] = "The quick brown fox, jumps. Over the lazy dog=\n"[i % 47];
        else if (kind == "dots")
            b[i] = (random() % 4 == 0) ? '.' : (random() % 2 ? 'q' : '=');
    }
    return b;
}

const char* const kFills[] = {"letters", "escapes", "binary", "spaces", "text", "dots"};

// Chinese mail text: lines of ASCII words, spaces and words of 2 to 4 Chinese
// characters (three bytes each) ending in CR LF, with the odd "=" and leading
// dot; `allChinese` gives lines of 25 characters instead.
Bytes ChineseText(size_t n, uint32_t seed, bool allChinese) {
    std::mt19937 random(seed);
    const auto character = [&random] {
        const unsigned code = 0x4E00 + random() % (0x9FA6 - 0x4E00);
        return Bytes{static_cast<char>(0xE0 | (code >> 12)),
                     static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
                     static_cast<char>(0x80 | (code & 0x3F))};
    };
    const char* const words[] = {"mail", "v2.1", "OK", "a=b", "Q3", "see", "10:30", "thanks,"};
    Bytes text;
    while (text.size() < n) {
        if (allChinese) {
            for (int i = 0; i < 25; ++i) text += character();
        } else {
            const size_t lineStart = text.size();
            if (random() % 8 == 0) text += '.';
            while (text.size() - lineStart < 60 + random() % 16) {
                if (text.size() > lineStart) text += random() % 6 == 0 ? '\t' : ' ';
                if (random() % 4 == 0)
                    for (int count = 2 + static_cast<int>(random() % 3); count > 0; --count)
                        text += character();
                else
                    text += words[random() % 8];
            }
        }
        text += "\r\n";
    }
    text.resize(n);
    return text;
}

TEST(QpKernels, PortableFirstAndFastestChosen) {
    const auto paths = AvailableQpKernels();
    ASSERT_FALSE(paths.empty());
    EXPECT_STREQ(paths.front().name, "portable");
    EXPECT_EQ(paths.front().encodeRun, nullptr);
    // Under a cap in QUILLET_CPU, KernelChoice.CodersUseTheSetsChosenUnderTheEnvironmentsCap.
    if (KernelCapFromEnvironment().level == kWidestLevel) {
        EXPECT_EQ(&BestQpKernels(), &paths.back());
    }
    std::string names;
    for (const QpKernels& kernels : paths) names += std::string(" ") + kernels.name;
    std::cout << "quoted-printable paths:" << names << "\n";
}

TEST_P(QpPathTest, EncodeLikeTheReferenceAtEveryLength) {
    for (const char* kind : kFills) {
        for (size_t n = 0; n <= 1100; n += (n < 420 ? 1 : 13)) {
            const Bytes input = Fill(kind, n);
            for (int32_t options = 0; options < 4; ++options) {
                const Result expected = ReferenceEncode(input, options);
                ASSERT_EQ(EncodeInPieces(*kernels_, input, options, {}), expected)
                    << GetParam() << " " << kind << " n=" << n << " options " << options;
            }
        }
    }
}

// Each special byte at every position of the first few lines, over letters
// (long literal runs), escapes (short lines) and spaces (the 64 limit).
TEST_P(QpPathTest, EncodeLikeTheReferenceWithASpecialByteAnywhere) {
    const Bytes specials("= \t.\r\n\x00\x7F\xE4", 9);
    for (const char* kind : {"letters", "escapes", "spaces"}) {
        const Bytes base = Fill(kind, 560);
        for (char special : specials) {
            for (size_t at = 0; at < 240; ++at) {
                Bytes input = base;
                input[at] = special;
                input[at + 1 + at % 7] = special;
                for (int32_t options = 0; options < 4; ++options) {
                    const Result expected = ReferenceEncode(input, options);
                    ASSERT_EQ(EncodeInPieces(*kernels_, input, options, {}), expected)
                        << GetParam() << " " << kind << " byte " << int(special) << " at " << at
                        << " options " << options;
                }
            }
        }
    }
}

// A Chinese character at every offset from a line's start, so that each of
// its three escapes meets the 73-character break and the 64 limit of a space
// or tab after it, over mixed and all-Chinese text; both options. Decoding
// the result gives the input back on every path too.
TEST_P(QpPathTest, ChineseTextLikeTheReferenceWhereverTheLineBreaks) {
    const Bytes zhong = "\xE4\xB8\xAD";
    const Bytes afters[] = {"", " ", "\t", ".", " .", "=", zhong};
    for (size_t lead = 0; lead <= 80; ++lead) {
        for (size_t kind = 0; kind < std::size(afters); ++kind) {
            const Bytes input = Bytes(lead, 'x') + zhong + afters[kind] +
                                ChineseText(520, static_cast<uint32_t>(lead), kind % 2 == 1);
            for (int32_t options = 0; options < 4; ++options) {
                const Result expected = ReferenceEncode(input, options);
                const int32_t dots = options & QP_DOT_STUFFING;
                const Result decoded = ReferenceDecode(expected.bytes, dots);
                ASSERT_EQ(decoded, (Result{true, input}));
                ASSERT_EQ(EncodeInPieces(*kernels_, input, options, {}), expected)
                    << GetParam() << " lead " << lead << " kind " << kind << " options " << options;
                ASSERT_EQ(DecodeInPieces(*kernels_, expected.bytes, dots, {}), decoded)
                    << GetParam() << " lead " << lead << " kind " << kind << " options " << options;
            }
        }
    }
}

TEST_P(QpPathTest, DecodeEncodedTextLikeTheReference) {
    for (const char* kind : kFills) {
        for (size_t n = 0; n <= 700; n += (n < 300 ? 1 : 11)) {
            for (int32_t options = 0; options < 4; ++options) {
                const Bytes encoded = ReferenceEncode(Fill(kind, n), options).bytes;
                const int32_t dots = options & QP_DOT_STUFFING;
                const Result expected = ReferenceDecode(encoded, dots);
                ASSERT_TRUE(expected.ok);
                ASSERT_EQ(DecodeInPieces(*kernels_, encoded, dots, {}), expected)
                    << GetParam() << " " << kind << " n=" << n << " options " << options;
            }
        }
    }
}

// Valid and malformed "=" sequences, line ends and dots written over every
// position of an encoded text: outputs, failures and the bytes written before
// a failure all match.
TEST_P(QpPathTest, DecodeLikeTheReferenceWithASequenceAnywhere) {
    const Bytes base = ReferenceEncode(Fill("binary", 160, 7) + Fill("text", 160), 0).bytes;
    ASSERT_GT(base.size(), 400u);
    const Bytes sequences[] = {
        "=",  "=4Z", "=GH",  "=a",   "=3d",  "=\r\n", "=\r",   "=\n",    "= 4",           "==",
        "=.", "\r",  "\n",   ".",    "\n.",  "\r.",   "\r\n.", "=\r\n.", Bytes("=\0", 2), "=\xE4",
        "=0", "=A=", "=4\n", "=\r=", "=\rA",
    };
    for (const Bytes& sequence : sequences) {
        for (size_t at = 0; at < 200; ++at) {
            Bytes input = base;
            input.replace(at, sequence.size(), sequence);
            for (int32_t options = 0; options < 2; ++options) {
                const Result expected = ReferenceDecode(input, options);
                ASSERT_EQ(DecodeInPieces(*kernels_, input, options, {}), expected)
                    << GetParam() << " sequence " << sequence << " at " << at << " options "
                    << options;
            }
        }
    }
}

// A cut "=" sequence at the very end fails however the input is split.
TEST_P(QpPathTest, DecodeFailsOnASequenceCutByTheEnd) {
    const Bytes body = ReferenceEncode(Fill("binary", 300, 3), 0).bytes;
    for (const Bytes tail : {"=", "=4", "=g", "=\r"}) {
        const Bytes input = body + tail;
        const Result expected = ReferenceDecode(input, 0);
        ASSERT_FALSE(expected.ok) << tail;
        for (size_t cut = input.size() - 4; cut <= input.size(); ++cut)
            EXPECT_EQ(DecodeInPieces(*kernels_, input, 0, {cut}), expected) << GetParam();
    }
}

// The public functions run the best path; they agree with the reference,
// writing nothing past the output (the decoder: past its destination's size).
TEST(QpKernels, PublicFunctionsLikeTheReference) {
    for (const char* kind : kFills) {
        const Bytes input = Fill(kind, 900, 5);
        const int32_t n = static_cast<int32_t>(input.size());
        for (int32_t options = 0; options < 4; ++options) {
            const Result expected = ReferenceEncode(input, options);
            std::vector<unsigned char> out(static_cast<size_t>(QpEncodedSize(n)), kUnwritten);
            int32_t length = -1;
            ASSERT_TRUE(QpEncode(Data(input), n, out.data(), &length, options));
            EXPECT_EQ(Bytes(out.begin(), out.begin() + length), expected.bytes) << kind;
            ExpectUntouchedPast(out, static_cast<size_t>(length));

            const Bytes& text = expected.bytes;
            const size_t size =
                static_cast<size_t>(QpDecodedSize(static_cast<int32_t>(text.size()))) + 1;
            std::vector<unsigned char> back(size + kGuard, kUnwritten);
            ASSERT_TRUE(QpDecode(Data(text), static_cast<int32_t>(text.size()), back.data(),
                                 &length, options & QP_DOT_STUFFING));
            EXPECT_EQ(Bytes(back.begin(), back.begin() + length), input) << kind;
            EXPECT_EQ(back[length], 0);
            ExpectUntouchedPast(back, size);
        }
    }
}

// Two pieces cut at every point, for encoding (lines across the cut, a dot
// after a break) and decoding (every "=" sequence and line end across it).
TEST_P(QpStreamTest, EverySplitGivesTheOneShotResult) {
    const Bytes plain = Fill("dots", 380, 11) + Fill("spaces", 140) + Fill("binary", 200, 2);
    for (int32_t options = 0; options < 4; ++options) {
        const Result expected = ReferenceEncode(plain, options);
        for (size_t cut = 0; cut <= plain.size(); ++cut)
            ASSERT_EQ(EncodeInPieces(*kernels_, plain, options, {cut}), expected)
                << GetParam() << " cut " << cut << " options " << options;
    }

    const Bytes encoded = ReferenceEncode(plain, QP_DOT_STUFFING).bytes;
    const Bytes texts[] = {
        encoded,
        encoded + "=4Z=GH=3d=\r\n.\r\n..x",
        encoded.substr(0, 500) + "=\rA" + encoded.substr(500),
        encoded.substr(0, 600) + "= " + encoded.substr(600),
    };
    for (const Bytes& text : texts) {
        for (int32_t options = 0; options < 2; ++options) {
            const Result expected = ReferenceDecode(text, options);
            for (size_t cut = 0; cut <= text.size(); ++cut)
                ASSERT_EQ(DecodeInPieces(*kernels_, text, options, {cut}), expected)
                    << GetParam() << " cut " << cut << " options " << options;
        }
    }
}

// Three pieces around a soft break, an escape and a line start with a dot: the
// middle piece may be one or two bytes, or empty.
TEST_P(QpStreamTest, SmallPiecesAroundASequence) {
    const Bytes text = Fill("letters", 40) + "=3D=\r\n.\r\n.=e4" + Fill("letters", 40);
    for (int32_t options = 0; options < 2; ++options) {
        const Result expected = ReferenceDecode(text, options);
        for (size_t first = 36; first < 58; ++first)
            for (size_t second = first; second < 60; ++second)
                ASSERT_EQ(DecodeInPieces(*kernels_, text, options, {first, second}), expected)
                    << GetParam() << " cuts " << first << " " << second;
    }
}

TEST_P(QpStreamTest, RandomPiecesGiveTheOneShotResult) {
    std::mt19937 random(99);
    const Bytes alphabet("abc =.\r\n\t\xE4\x00", 11);
    for (int round = 0; round < 150; ++round) {
        const size_t n = random() % 3000;
        Bytes input(n, 'x');
        if (round % 3 == 2) {
            input = ChineseText(n, static_cast<uint32_t>(round), round % 2 == 0);
        } else {
            const bool binary = round % 2 == 0;
            for (char& c : input)
                c = binary ? static_cast<char>(random()) : alphabet[random() % 11];
        }
        const int32_t options = static_cast<int32_t>(random() % 4);
        std::vector<size_t> cuts;
        for (size_t at = random() % 400; at < n; at += 1 + random() % 400) cuts.push_back(at);

        const Result expected = ReferenceEncode(input, options);
        Bytes text = expected.bytes;
        // Some damage, so that decoding fails now and then.
        if (round % 3 == 0 && !text.empty()) text[random() % text.size()] = "=\r\n."[random() % 4];
        std::vector<size_t> textCuts;
        for (size_t at = random() % 600; at < text.size(); at += 1 + random() % 600)
            textCuts.push_back(at);
        const Result decoded = ReferenceDecode(text, options);
        ASSERT_EQ(EncodeInPieces(*kernels_, input, options, cuts), expected) << GetParam();
        ASSERT_EQ(DecodeInPieces(*kernels_, text, options, textCuts), decoded) << GetParam();
    }
}

TEST(QpStream, CarriesWhatAPieceEndCuts) {
    struct Case {
        std::vector<Bytes> pieces;
        int32_t options;
        bool ok;
        Bytes output;
    };
    const Case cases[] = {
        {{"a=", "41b"}, 0, true, "aAb"},
        {{"a=4", "1b"}, 0, true, "aAb"},
        {{"a=", "4", "1"}, 0, true, "aA"},
        {{"a=\r", "\nb"}, 0, true, "ab"},
        {{"a=", "\r", "\n", ".b"}, QP_DOT_STUFFING, true, "ab"},
        {{"a\r\n", ".b"}, QP_DOT_STUFFING, true, "ab"},
        {{"a=\r", "x"}, 0, false, "a"},
        {{"a=", " "}, 0, false, "a"},
        {{"ab=", ""}, 0, false, "ab"},
        {{"ab", "=4"}, 0, false, "ab"},
        {{"ab=\r"}, 0, false, "ab"},
    };
    for (const Case& c : cases) {
        QpStreamDecoder decoder;
        decoder.options = c.options;
        Bytes output;
        bool ok = true;
        for (const Bytes& piece : c.pieces) {
            unsigned char out[8];
            size_t produced = 0;
            ok = decoder.Update(Data(piece), piece.size(), out, &produced);
            output.append(out, out + produced);
            if (!ok) break;
        }
        if (ok) ok = decoder.Finish();
        EXPECT_EQ(ok, c.ok) << c.pieces[0];
        EXPECT_EQ(output, c.output) << c.pieces[0];
    }
}

struct Failure {
    bool failed = false;
    DecodeFault fault;
};

Failure FaultInPieces(const QpKernels& kernels, const Bytes& text,
                      const std::vector<size_t>& cuts) {
    QpStreamDecoder decoder;
    size_t from = 0;
    for (size_t i = 0; i <= cuts.size(); ++i) {
        const size_t to = i < cuts.size() ? cuts[i] : text.size();
        std::vector<unsigned char> out(to - from + 1);
        size_t produced = 0;
        if (!QpDecodeUpdateWith(kernels, decoder, Data(text) + from, to - from, out.data(),
                                &produced))
            return {true, decoder.fault};
        from = to;
    }
    if (!decoder.Finish()) return {true, decoder.fault};
    return {};
}

// Each kind of malformed sequence, near the start, far into a long text, and
// at its end, in pieces cut around it: the fault names the sequence's "=",
// counted from the start of the text, and its bytes.
TEST_P(QpStreamTest, AFaultNamesTheSequenceFromTheStartOfTheText) {
    struct Kind {
        Bytes sequence;
        Bytes bytes;  // what the fault holds
        bool onlyAtEnd;
    };
    const Kind kinds[] = {
        {"= x", "= ", false},      {"=\n", "=\n", false},   {"==41", "==", false},
        {"=\xE4", "=\xE4", false}, {"=\rx", "=\rx", false}, {"=\r=", "=\r=", false},
        {"=", "=", true},          {"=4", "=4", true},      {"=\r", "=\r", true},
    };
    const Bytes longText = ReferenceEncode(Fill("text", 3 << 20), 0).bytes;
    for (const Kind& kind : kinds) {
        for (size_t at : {size_t{0}, size_t{5}, size_t{131071}, size_t{131072}, size_t{2500001}}) {
            const Bytes text =
                kind.onlyAtEnd ? longText.substr(0, at) + kind.sequence
                               : longText.substr(0, at) + kind.sequence + longText.substr(at, 1000);
            std::vector<std::vector<size_t>> cutsToTry = {{}, {text.size()}};
            for (size_t cut = at > 3 ? at - 3 : 0; cut <= at + 4 && cut <= text.size(); ++cut)
                cutsToTry.push_back({cut});
            if (at > 200000) cutsToTry.push_back({131072, at, at + 1});
            for (const auto& cuts : cutsToTry) {
                const Failure failure = FaultInPieces(*kernels_, text, cuts);
                const std::string where = GetParam() + " sequence at " + std::to_string(at) +
                                          " cut at " +
                                          (cuts.empty() ? "-" : std::to_string(cuts.back()));
                ASSERT_TRUE(failure.failed) << where;
                EXPECT_EQ(failure.fault.offset, at) << where;
                EXPECT_EQ(Bytes(failure.fault.bytes, failure.fault.bytes + failure.fault.length),
                          kind.bytes)
                    << where;
                EXPECT_EQ(failure.fault.atEnd, kind.onlyAtEnd) << where;
            }
        }
    }
}

TEST(QpStream, EncoderFinishWritesTheTrailingBreakAndStartsOver) {
    QpStreamEncoder encoder;
    encoder.options = QP_DOT_STUFFING | QP_TRAILING_SOFT_BREAK;
    unsigned char out[64];
    EXPECT_EQ(encoder.Update(Data(".ab"), 3, out), 4u);
    EXPECT_EQ(encoder.linePosition, 4);
    EXPECT_EQ(encoder.Finish(out), 3u);
    EXPECT_EQ(Bytes(out, out + 3), "=\r\n");
    EXPECT_EQ(encoder.linePosition, 0);
    EXPECT_EQ(encoder.Update(Data("."), 1, out), 2u);
    EXPECT_EQ(Bytes(out, out + 2), "..");
    EXPECT_EQ(encoder.Update(nullptr, 0, out), 0u);
}

const std::string kPaths[] = {"portable", "ssse3", "avx2", "avx512bw", "avx512vbmi2"};

std::string PathName(const testing::TestParamInfo<std::string>& info) {
    return info.param;
}

INSTANTIATE_TEST_SUITE_P(Paths, QpPathTest, testing::ValuesIn(kPaths), PathName);
INSTANTIATE_TEST_SUITE_P(Paths, QpStreamTest, testing::ValuesIn(kPaths), PathName);

// A kernel set missing from the list above would go untested.
TEST(QpKernels, EveryAvailableSetIsTested) {
    for (const QpKernels& kernels : AvailableQpKernels())
        EXPECT_NE(std::find(std::begin(kPaths), std::end(kPaths), kernels.name), std::end(kPaths))
            << kernels.name;
}

}  // namespace
}  // namespace quillet
