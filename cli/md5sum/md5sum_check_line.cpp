#include "cli/md5sum/md5sum_check_line.h"

#include "cli/md5sum/md5sum_names.h"

namespace quillet::cli {
namespace {

constexpr size_t kDigestDigits = 32;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// 32 hex digits of either case.
bool ParseDigest(std::string_view text, unsigned char digest[16]) {
    if (text.size() != kDigestDigits) return false;
    for (size_t i = 0; i < 16; ++i) {
        const int high = HexValue(text[2 * i]);
        const int low = HexValue(text[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        digest[i] = static_cast<unsigned char>(high << 4 | low);
    }
    return true;
}

// A name cannot hold a NUL. coreutils' md5sum takes a plain name up to the
// first one, as the system would, but calls an escaped name with one
// malformed; so do we.
bool TakeName(std::string_view text, bool escaped, std::string* name) {
    if (escaped) return text.find('\0') == std::string_view::npos && Unescape(text, name);
    name->assign(text.substr(0, text.find('\0')));
    return true;
}

}  // namespace

bool CheckLineParser::Parse(std::string_view line, CheckEntry* entry) {
    size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    bool escaped = false;
    if (i < line.size() && line[i] == '\\') {
        escaped = true;
        ++i;
    }
    if (line.substr(i).starts_with("MD5")) {
        i += 3;
        if (i < line.size() && line[i] == ' ') ++i;
        if (i >= line.size() || line[i] != '(') return false;
        return ParseBsd(line.substr(i + 1), escaped, entry);
    }
    // The digest, one blank, then the name, at least one byte.
    if (line.size() - i < kDigestDigits + 2) return false;
    size_t end = i;
    while (end < line.size() && !IsBlank(line[end])) ++end;
    if (end == line.size()) return false;
    if (!ParseDigest(line.substr(i, end - i), entry->digest)) return false;
    i = end + 1;
    // Two spaces or " *" before the name, or, in a list that began so, one.
    if (line.size() - i == 1 || (line[i] != ' ' && line[i] != '*')) {
        if (spacing_ == Spacing::kTwo) return false;
        spacing_ = Spacing::kOne;
    } else if (spacing_ != Spacing::kOne) {
        spacing_ = Spacing::kTwo;
        ++i;
    }
    return TakeName(line.substr(i), escaped, &entry->name);
}

// NAME) = DIGEST, the name ending at the last ")": BSD's md5 does not escape
// names, so they may hold ")" themselves.
bool CheckLineParser::ParseBsd(std::string_view rest, bool escaped, CheckEntry* entry) {
    const size_t close = rest.rfind(')');
    if (close == std::string_view::npos) return false;
    if (!TakeName(rest.substr(0, close), escaped, &entry->name)) return false;
    size_t i = close + 1;
    while (i < rest.size() && IsBlank(rest[i])) ++i;
    if (i >= rest.size() || rest[i] != '=') return false;
    ++i;
    while (i < rest.size() && IsBlank(rest[i])) ++i;
    return ParseDigest(rest.substr(i), entry->digest);
}

}  // namespace quillet::cli
