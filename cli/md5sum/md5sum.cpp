#include "cli/md5sum/md5sum.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

#include "cli/md5sum/list_reader.h"
#include "cli/md5sum/md5sum_check_line.h"
#include "cli/md5sum/md5sum_names.h"
#include "cli/md5sum/md5sum_options.h"
#include "cli/md5sum/parallel_md5.h"
#include "platform/standard_streams.h"
#include "platform/system_error.h"

namespace quillet::cli {
namespace {

constexpr int kExitFailure = 1;
constexpr char kProgram[] = "quillet-cli";
constexpr char kStandardInput[] = "-";

// Messages go after whatever standard output holds, so that the two stay in
// order when they share a terminal or a file.
void Complain(const std::string& text) {
    std::fflush(stdout);
    platform::WriteToStandardError(text);
}

void Warn(const std::string& text) {
    Complain(std::string(kProgram) + ": " + text + "\n");
}

void WarnAboutFile(const std::string& name, int error) {
    Warn(QuoteForMessage(name) + ": " + platform::SystemErrorText(error));
}

std::string Hex(const unsigned char digest[16]) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text(32, '0');
    for (int i = 0; i < 16; ++i) {
        text[2 * i] = kDigits[digest[i] >> 4];
        text[2 * i + 1] = kDigits[digest[i] & 15];
    }
    return text;
}

// The name as it goes into a line, with the line's leading backslash when it
// must be escaped.
struct LineName {
    const char* prefix;
    std::string text;
};

LineName NameForLine(const std::string& name, EscapeFor use, bool zero) {
    if (!zero && NeedsEscape(name, use)) return {"\\", Escape(name, use)};
    return {"", name};
}

// The path a worker opens: empty for standard input.
std::string PathOf(const std::string& name) {
    return name == kStandardInput ? std::string() : name;
}

// Submits files and takes their digests back in order, keeping what the
// caller needs to report each one beside it.
template <class Item>
class InOrder {
public:
    explicit InOrder(ParallelMd5& hasher) : hasher_(hasher) {}

    // `report(item, result)` runs for each file taken back, oldest first.
    template <class Report>
    void Submit(Item item, const std::string& name, Report&& report) {
        const bool standardInput = name == kStandardInput;
        // Standard input is read by one lane at a time, to its end; and the
        // names in flight are held twice (here and in the queue), so their
        // bytes are bounded as well as their number.
        while (hasher_.InFlight() > 0 && (hasher_.InFlight() >= ParallelMd5::kWindow ||
                                          nameBytes_ + name.size() > kNameBytesInFlight ||
                                          (standardInput && standardInputInFlight_))) {
            TakeOne(report);
        }
        hasher_.Submit(PathOf(name));
        items_.push_back({std::move(item), name.size(), standardInput});
        nameBytes_ += name.size();
        standardInputInFlight_ = standardInputInFlight_ || standardInput;
    }

    template <class Report>
    void Drain(Report&& report) {
        while (hasher_.InFlight() > 0) TakeOne(report);
    }

private:
    static constexpr size_t kNameBytesInFlight = size_t{4} << 20;

    struct Pending {
        Item item;
        size_t nameBytes;
        bool standardInput;
    };

    template <class Report>
    void TakeOne(Report& report) {
        const FileDigest result = hasher_.TakeOldest();
        const Pending& oldest = items_.front();
        if (oldest.standardInput) standardInputInFlight_ = false;
        nameBytes_ -= oldest.nameBytes;
        report(oldest.item, result);
        items_.pop_front();
    }

    ParallelMd5& hasher_;
    std::deque<Pending> items_;
    size_t nameBytes_ = 0;
    bool standardInputInFlight_ = false;
};

int PrintDigests(const Md5sumOptions& options, ParallelMd5& hasher) {
    bool allRead = true;
    const char end = options.zero ? '\0' : '\n';
    auto report = [&](const std::string& name, const FileDigest& result) {
        if (!result.ok) {
            WarnAboutFile(name, result.error);
            allRead = false;
            return;
        }
        const LineName line = NameForLine(name, EscapeFor::kDigestLine, options.zero);
        const std::string digest = Hex(result.digest);
        if (options.tag) {
            std::printf("%sMD5 (%s) = %s%c", line.prefix, line.text.c_str(), digest.c_str(), end);
        } else {
            std::printf("%s%s %c%s%c", line.prefix, digest.c_str(), options.binary ? '*' : ' ',
                        line.text.c_str(), end);
        }
    };
    InOrder<std::string> files(hasher);
    for (const std::string& name : options.files) files.Submit(name, name, report);
    files.Drain(report);
    return allRead ? 0 : kExitFailure;
}

// What a list's check found.
struct CheckCounts {
    size_t goodLines = 0;
    size_t badLines = 0;
    size_t unreadable = 0;
    size_t mismatched = 0;
    size_t verified = 0;
};

struct PendingCheck {
    std::string name;
    unsigned char digest[16];
};

std::string Plural(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Checks one list; true when everything in it checked out.
bool CheckList(const std::string& listName, const Md5sumOptions& options, ParallelMd5& hasher,
               CheckLineParser& parser) {
    const bool listIsStandardInput = listName == kStandardInput;
    const std::string shownListName =
        QuoteForMessage(listIsStandardInput ? "standard input" : listName);
    ListReader list;
    if (!list.Open(listIsStandardInput ? nullptr : listName.c_str())) {
        WarnAboutFile(listName, list.error());
        return false;
    }
    CheckCounts counts;
    auto report = [&](const PendingCheck& check, const FileDigest& result) {
        const LineName line = NameForLine(check.name, EscapeFor::kCheckReport, false);
        if (!result.ok) {
            if (options.ignoreMissing && result.openFailed &&
                platform::IsNoSuchFile(result.error)) {
                return;
            }
            WarnAboutFile(check.name, result.error);
            ++counts.unreadable;
            if (!options.status) {
                std::printf("%s%s: FAILED open or read\n", line.prefix, line.text.c_str());
            }
            return;
        }
        ++counts.verified;
        const bool match = std::memcmp(result.digest, check.digest, 16) == 0;
        if (!match) ++counts.mismatched;
        if (options.status || (match && options.quiet)) return;
        std::printf("%s%s: %s\n", line.prefix, line.text.c_str(), match ? "OK" : "FAILED");
    };

    InOrder<PendingCheck> checks(hasher);
    std::string text;
    CheckEntry entry;
    bool readFailed = false;
    for (size_t number = 1;; ++number) {
        const ListReader::Result got = list.Next(&text);
        if (got == ListReader::Result::kEnd) break;
        if (got == ListReader::Result::kError) {
            readFailed = true;
            break;
        }
        if (got == ListReader::Result::kLine && (text.empty() || text[0] == '#')) continue;
        // A list on standard input cannot also name it.
        if (got == ListReader::Result::kTooLong || !parser.Parse(text, &entry) ||
            (listIsStandardInput && entry.name == kStandardInput)) {
            ++counts.badLines;
            if (options.warn) {
                Warn(shownListName + ": " + std::to_string(number) +
                     ": improperly formatted MD5 checksum line");
            }
            continue;
        }
        ++counts.goodLines;
        PendingCheck check{entry.name, {}};
        std::memcpy(check.digest, entry.digest, 16);
        checks.Submit(std::move(check), entry.name, report);
    }
    checks.Drain(report);
    if (readFailed) {
        Warn(shownListName + ": read error");
        return false;
    }
    if (counts.goodLines == 0) {
        Warn(shownListName + ": no properly formatted checksum lines found");
        return false;
    }
    if (!options.status) {
        if (counts.badLines > 0) {
            Warn("WARNING: " + Plural(counts.badLines, "line is", "lines are") +
                 " improperly formatted");
        }
        if (counts.unreadable > 0) {
            Warn(
                "WARNING: " + Plural(counts.unreadable, "listed file could", "listed files could") +
                " not be read");
        }
        if (counts.mismatched > 0) {
            Warn("WARNING: " +
                 Plural(counts.mismatched, "computed checksum did", "computed checksums did") +
                 " NOT match");
        }
    }
    if (options.ignoreMissing && counts.verified == 0) {
        Warn(shownListName + ": no file was verified");
        return false;
    }
    return counts.mismatched == 0 && counts.unreadable == 0 &&
           (!options.strict || counts.badLines == 0);
}

int CheckLists(const Md5sumOptions& options, ParallelMd5& hasher) {
    CheckLineParser parser;
    bool allGood = true;
    for (const std::string& listName : options.files) {
        allGood = CheckList(listName, options, hasher, parser) && allGood;
    }
    return allGood ? 0 : kExitFailure;
}

}  // namespace

int RunMd5sum(int argc, char** argv) {
    Md5sumOptions options = ParseMd5sumOptions(argc, argv);
    if (options.help) {
        std::fputs(kMd5sumUsage, stdout);
        return std::fflush(stdout) == 0 ? 0 : kExitFailure;
    }
    if (!options.error.empty()) {
        Complain(std::string(kProgram) + ": " + options.error + "\nTry '" + kProgram +
                 " md5sum --help' for more information.\n");
        return kExitFailure;
    }
    if (options.files.empty()) options.files.emplace_back(kStandardInput);

    int status = 0;
    {
        ParallelMd5 hasher(ParallelMd5::DefaultWorkers());
        status = options.check ? CheckLists(options, hasher) : PrintDigests(options, hasher);
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        // The C library's own error, on every system.
        platform::WriteToStandardError(std::string(kProgram) +
                                       ": write error: " + std::strerror(errno) + "\n");
        return kExitFailure;
    }
    return status;
}

}  // namespace quillet::cli
