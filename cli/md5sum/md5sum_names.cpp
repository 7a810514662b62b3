#include "cli/md5sum/md5sum_names.h"

#include <cstdio>
#include <cstring>

namespace quillet::cli {
namespace {

bool IsControl(unsigned char c) {
    return c < 0x20 || c >= 0x7F;
}

// Characters a shell would treat specially anywhere in a word; ':' and '='
// as well, which the messages' own "name: text" layout makes ambiguous.
bool NeedsQuoting(unsigned char c, bool first) {
    if (IsControl(c)) return true;
    if (first && (c == '#' || c == '~')) return true;
    return std::strchr(" \"$&'()*;<>?[\\^`|!=:", c) != nullptr && c != '\0';
}

void AppendControl(std::string& out, unsigned char c) {
    switch (c) {
        case '\a':
            out += "\\a";
            return;
        case '\b':
            out += "\\b";
            return;
        case '\f':
            out += "\\f";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        case '\v':
            out += "\\v";
            return;
        default: {
            char octal[5];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            out += octal;
        }
    }
}

}  // namespace

bool NeedsEscape(std::string_view name, EscapeFor use) {
    const char* special = use == EscapeFor::kDigestLine ? "\\\n\r" : "\n";
    return name.find_first_of(special) != std::string_view::npos;
}

std::string Escape(std::string_view name, EscapeFor use) {
    std::string out;
    out.reserve(name.size() + 8);
    for (char c : name) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r' && use == EscapeFor::kDigestLine) {
            out += "\\r";
        } else {
            out += c;
        }
    }
    return out;
}

bool Unescape(std::string_view text, std::string* name) {
    name->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            *name += text[i];
            continue;
        }
        if (++i == text.size()) return false;
        switch (text[i]) {
            case '\\':
                *name += '\\';
                break;
            case 'n':
                *name += '\n';
                break;
            case 'r':
                *name += '\r';
                break;
            default:
                return false;
        }
    }
    return true;
}

std::string QuoteForMessage(std::string_view name) {
    bool quote = name.empty();
    bool control = false;
    bool singleQuote = false;
    bool unsafeInDoubleQuotes = false;
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        quote = quote || NeedsQuoting(c, i == 0);
        control = control || IsControl(c);
        singleQuote = singleQuote || c == '\'';
        unsafeInDoubleQuotes = unsafeInDoubleQuotes || std::strchr("\"$`\\!", c) != nullptr;
    }
    if (!quote) return std::string(name);
    if (singleQuote && !control && !unsafeInDoubleQuotes) {
        // Built up rather than added together: GCC 12 warns of an overlap
        // (-Wrestrict) that cannot happen in "\"" + std::string(name).
        std::string quoted(1, '"');
        quoted.append(name);
        quoted.push_back('"');
        return quoted;
    }
    // Single quotes, closed around each run of control characters, which go
    // in $'...', and around each single quote, which goes as \'.
    std::string out = "'";
    for (size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (IsControl(c)) {
            out += "'$'";
            for (; i < name.size() && IsControl(static_cast<unsigned char>(name[i])); ++i) {
                AppendControl(out, static_cast<unsigned char>(name[i]));
            }
            out += "''";
        } else if (c == '\'') {
            out += "'\\''";
            ++i;
        } else {
            out += static_cast<char>(c);
            ++i;
        }
    }
    out += "'";
    // A name that ends in a control run leaves an empty pair of quotes.
    if (out.size() >= 2 && out.compare(out.size() - 2, 2, "''") == 0 && control) {
        out.resize(out.size() - 2);
    }
    return out;
}

}  // namespace quillet::cli
