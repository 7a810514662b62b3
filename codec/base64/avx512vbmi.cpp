// Base64 kernels for AVX-512 with VBMI, whose byte permutes index a whole
// 64-byte register: one 57-byte input line fits in one register, and a
// 128-entry table turns characters into values in one step.
#include "codec/base64/kernels.h"

#ifdef QUILLET_X86_KERNELS

#include "codec/base64/alphabet.h"
#include "codec/base64/line_layout.h"
#include "codec/base64/vector_loops.h"
#include "codec/common/avx512_intrinsics.h"

namespace quillet {
namespace {

struct Table {
    alignas(64) unsigned char bytes[128];
};

using base64_alphabet::kAlphabet;
using base64_lines::kLineBytes;
using base64_lines::kLineGroups;

// Each group of three input bytes b0 b1 b2 spread over a 32-bit lane as
// b1 b0 b2 b1, for the 16 groups from `firstGroup` on; lanes past the
// groups of a line repeat the last group.
constexpr Table MakeSpread(int firstGroup) {
    Table table{};
    for (int lane = 0; lane < 16; ++lane) {
        const int group = firstGroup + lane < kLineGroups ? firstGroup + lane : kLineGroups - 1;
        const int bytes[4] = {1, 0, 2, 1};
        for (int i = 0; i < 4; ++i) {
            table.bytes[4 * lane + i] = static_cast<unsigned char>(3 * group + bytes[i]);
        }
    }
    return table;
}

// Characters to 6-bit values; 0x80 marks everything outside the alphabet.
constexpr Table MakeValues() {
    Table table{};
    for (auto& entry : table.bytes) entry = 0x80;
    for (int v = 0; v < 64; ++v)
        table.bytes[static_cast<unsigned char>(kAlphabet[v])] = static_cast<unsigned char>(v);
    return table;
}

// Output byte j of the decoded window is byte 2 - j % 3 of the 32-bit group
// j / 3 after the multiply-adds, which leave each group's 24 bits at the
// bottom of its lane.
constexpr Table MakePack() {
    Table table{};
    for (int j = 0; j < 48; ++j)
        table.bytes[j] = static_cast<unsigned char>(4 * (j / 3) + 2 - j % 3);
    return table;
}

constexpr Table kSpreadFirst = MakeSpread(0);
constexpr Table kSpreadLast = MakeSpread(15);
constexpr Table kValues = MakeValues();
constexpr Table kPack = MakePack();

inline __m512i Load(const Table& table, int half = 0) {
    return _mm512_load_si512(table.bytes + 64 * half);
}

constexpr __mmask64 kLineMask = (uint64_t{1} << kLineBytes) - 1;
constexpr __mmask64 kWindowBytesMask = (uint64_t{1} << 48) - 1;

// Six-bit fields of a lane b1 b0 b2 b1, low bit first: the four values sit at
// bits 10, 4, 22 and 16; the second lane of each 64-bit word 32 higher.
inline __m512i SpreadToCharacters(__m512i spread) {
    const __m512i fields =
        _mm512_multishift_epi64_epi8(_mm512_set1_epi64(0x3036242a1016040aLL), spread);
    // The permute reads only the low six bits of each index.
    return _mm512_permutexvar_epi8(fields, _mm512_loadu_si512(kAlphabet));
}

struct Avx512Vbmi {
    static constexpr size_t kLineUnderread = 0;
    static constexpr size_t kLineOverread = 0;
    static constexpr bool kEndsLine = false;
    static constexpr size_t kPrefetchDistance = 4096;
    static constexpr size_t kChars = 64;

    // Groups 0-15 to characters 0-63, and groups 15-18 to characters 60-75.
    static void EncodeLine(const unsigned char* in, unsigned char* out) {
        const __m512i line = _mm512_maskz_loadu_epi8(kLineMask, in);
        const __m512i first = SpreadToCharacters(_mm512_permutexvar_epi8(Load(kSpreadFirst), line));
        const __m512i last = SpreadToCharacters(_mm512_permutexvar_epi8(Load(kSpreadLast), line));
        _mm512_storeu_si512(out, first);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 60), _mm512_castsi512_si128(last));
    }

    static uint64_t DecodeWindow(const unsigned char* in, unsigned char* out, size_t room) {
        const __m512i chars = _mm512_loadu_si512(in);
        const __m512i values = _mm512_permutex2var_epi8(Load(kValues), chars, Load(kValues, 1));
        const uint64_t dirty = _mm512_movepi8_mask(_mm512_or_si512(values, chars));
        const __m512i pairs = _mm512_maddubs_epi16(values, _mm512_set1_epi32(0x01400140));
        const __m512i groups = _mm512_madd_epi16(pairs, _mm512_set1_epi32(0x00011000));
        const __m512i bytes = _mm512_permutexvar_epi8(Load(kPack), groups);
        if (room >= 64) {
            _mm512_storeu_si512(out, bytes);
        } else {
            _mm512_mask_storeu_epi8(out, kWindowBytesMask, bytes);
        }
        return dirty;
    }
};

void EncodeLinesAvx512Vbmi(const unsigned char* input, size_t lines, const unsigned char* inputEnd,
                           unsigned char* destination) {
    base64_vector::EncodeLines<Avx512Vbmi>(input, lines, inputEnd, destination);
}

void DecodeRunAvx512Vbmi(const unsigned char** input, const unsigned char* inputEnd,
                         unsigned char** destination, unsigned char* destinationEnd) {
    base64_vector::DecodeRun<Avx512Vbmi>(input, inputEnd, destination, destinationEnd);
}

}  // namespace

const Base64Kernels kBase64Avx512VbmiKernels = {"avx512vbmi", EncodeLinesAvx512Vbmi,
                                                DecodeRunAvx512Vbmi};

}  // namespace quillet

#endif
