#pragma once

#include <QString>
#include <QStringDecoder>
#include <cstddef>
#include <string_view>

namespace quillet {

// How a box shows bytes it keeps unchanged: as the locale's UTF-8 when they
// are valid UTF-8, else as GB18030, the superset of GBK that old Chinese mail
// is written in.
enum class DisplayEncoding { kUtf8, kGb18030 };

bool IsValidUtf8(std::string_view bytes);
DisplayEncoding ChooseDisplayEncoding(std::string_view bytes);

// A converter for the encoding; GB18030 comes from Qt's ICU-backed
// converters, and where those are missing the bytes show as UTF-8 with
// replacement marks.
QStringDecoder DecoderFor(DisplayEncoding encoding);
QString DecodeForDisplay(std::string_view bytes, DisplayEncoding encoding);
QString DecodeForDisplay(std::string_view bytes);

// Length of the character starting at `bytes[0]`, at least 1: where one
// character ends, so that it is never drawn, measured or selected in halves.
size_t CharacterLength(std::string_view bytes, DisplayEncoding encoding);

}  // namespace quillet
