#include "cli/md5sum/md5sum.h"

#include <cstring>
#include <deque>
#include <string>
#include <string_view>

#include "cli/md5sum/line_writer.h"
#include "cli/md5sum/list_reader.h"
#include "cli/md5sum/md5sum_check_line.h"
#include "cli/md5sum/md5sum_names.h"
#include "cli/md5sum/md5sum_options.h"
#include "cli/md5sum/parallel_md5.h"
#include "codec/kernel_summary.h"
#include "platform/standard_streams.h"
#include "platform/system_error.h"
#include "quillet_version.h"

namespace quillet::cli {
namespace {

constexpr int kExitFailure = 1;
constexpr int kStandardOutputDescriptor = 1;
constexpr char kProgram[] = "quillet-cli";
// Only this name means standard input; an empty one is a file that does not
// exist.
constexpr char kStandardInput[] = "-";

// Standard output and the messages on standard error of one run, and what it
// learned of standard input.
class Console {
public:
    explicit Console(bool zero) : zero_(zero) {}

    void Line(std::string_view line) { output_.Write(line); }

    // Messages go after whatever lines came before them, so that the two stay
    // in order when they share a terminal or a file.
    void Warn(const std::string& text) {
        output_.Flush();
        platform::WriteToStandardError(std::string(kProgram) + ": " + text + "\n");
    }

    void WarnAboutFile(const std::string& name, int error) {
        Warn(QuoteForMessage(name) + ": " + platform::SystemErrorText(error));
    }

    // Standard input could not be opened: the program was started without
    // one. Told once more at the end.
    void StandardInputMissing(int error) { standardInputError_ = error; }

    // The last flush and what is left to tell; false when the run must fail
    // for it.
    bool Finish() {
        bool ok = true;
        if (standardInputError_ != 0) {
            Warn("standard input: " + platform::SystemErrorText(standardInputError_));
            ok = false;
        }
        if (output_.Finish()) return ok;
        // coreutils' md5sum writes through a line-buffered C stream, which
        // keeps only the fact that a write failed: it names no reason unless
        // the failure came as the stream was closed (where its -z lines,
        // when few, are written), or there was no standard output at all.
        const bool reasonKnown = (zero_ && output_.failedAtFinish()) ||
                                 platform::StandardStreamWasClosed(kStandardOutputDescriptor);
        platform::WriteToStandardError(
            std::string(kProgram) + ": write error" +
            (reasonKnown ? ": " + platform::SystemErrorText(output_.error()) : "") + "\n");
        return false;
    }

private:
    const bool zero_;
    LineWriter output_;
    int standardInputError_ = 0;
};

std::string Hex(const unsigned char digest[16]) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text(32, '0');
    for (int i = 0; i < 16; ++i) {
        text[2 * i] = kDigits[digest[i] >> 4];
        text[2 * i + 1] = kDigits[digest[i] & 15];
    }
    return text;
}

// Appends the name as it goes into a line, after the digest line's leading
// backslash when it must be escaped.
void AppendName(std::string& line, const std::string& name, EscapeFor use, bool zero) {
    if (!zero && NeedsEscape(name, use)) {
        line.insert(0, 1, '\\');
        line += Escape(name, use);
    } else {
        line += name;
    }
}

// Submits files and takes their digests back in order, keeping what the
// caller needs to report each one beside it. Items that need no file (a
// message about a list's line) wait their turn among them.
template <class Item>
class InOrder {
public:
    explicit InOrder(ParallelMd5& hasher) : hasher_(hasher) {}

    // `report(item, result)` runs for each item, oldest first; `result` is
    // null for an item that was not hashed.
    template <class Report>
    void Submit(Item item, const std::string& name, Report&& report) {
        const bool standardInput = name == kStandardInput;
        // Standard input is read by one lane at a time, to its end.
        while (standardInput && standardInputInFlight_) TakeOne(report);
        MakeRoom(name.size(), report);
        if (standardInput) {
            hasher_.SubmitStandardInput();
        } else {
            hasher_.Submit(name);
        }
        items_.push_back({std::move(item), name.size(), standardInput, true});
        nameBytes_ += name.size();
        standardInputInFlight_ = standardInputInFlight_ || standardInput;
    }

    template <class Report>
    void SubmitUnhashed(Item item, Report&& report) {
        if (items_.empty()) {
            report(item, nullptr);
            return;
        }
        MakeRoom(0, report);
        items_.push_back({std::move(item), 0, false, false});
    }

    template <class Report>
    void Drain(Report&& report) {
        while (!items_.empty()) TakeOne(report);
    }

private:
    static constexpr size_t kNameBytesInFlight = size_t{4} << 20;

    struct Pending {
        Item item;
        size_t nameBytes;
        bool standardInput;
        bool hashed;
    };

    // The names in flight are held twice (here and in the hasher's queue),
    // so their bytes are bounded as well as their number.
    template <class Report>
    void MakeRoom(size_t nameBytes, Report& report) {
        while (!items_.empty() && (items_.size() >= ParallelMd5::kWindow ||
                                   nameBytes_ + nameBytes > kNameBytesInFlight)) {
            TakeOne(report);
        }
    }

    template <class Report>
    void TakeOne(Report& report) {
        const Pending& oldest = items_.front();
        if (oldest.hashed) {
            const FileDigest result = hasher_.TakeOldest();
            if (oldest.standardInput) standardInputInFlight_ = false;
            nameBytes_ -= oldest.nameBytes;
            report(oldest.item, &result);
        } else {
            report(oldest.item, nullptr);
        }
        items_.pop_front();
    }

    ParallelMd5& hasher_;
    std::deque<Pending> items_;
    size_t nameBytes_ = 0;
    bool standardInputInFlight_ = false;
};

int PrintDigests(const Md5sumOptions& options, ParallelMd5& hasher, Console& console) {
    bool allRead = true;
    const char end = options.zero ? '\0' : '\n';
    std::string line;
    auto report = [&](const std::string& name, const FileDigest* result) {
        if (!result->ok) {
            console.WarnAboutFile(name, result->error);
            if (name == kStandardInput && result->openFailed) {
                console.StandardInputMissing(result->error);
            }
            allRead = false;
            return;
        }
        line.clear();
        if (options.tag) {
            line += "MD5 (";
            AppendName(line, name, EscapeFor::kDigestLine, options.zero);
            line += ") = ";
            line += Hex(result->digest);
        } else {
            line += Hex(result->digest);
            line += options.mode == Md5sumOptions::Mode::kBinary ? " *" : "  ";
            AppendName(line, name, EscapeFor::kDigestLine, options.zero);
        }
        line += end;
        console.Line(line);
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
    size_t matched = 0;
};

// A listed file being checked; or, when it is not hashed, a message about a
// line of the list, told in its turn among the files' reports.
struct PendingCheck {
    std::string name;
    unsigned char digest[16];
    std::string message;
};

std::string Plural(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Checks one list; true when everything in it checked out.
bool CheckList(const std::string& listName, const Md5sumOptions& options, ParallelMd5& hasher,
               CheckLineParser& parser, Console& console) {
    const bool listIsStandardInput = listName == kStandardInput;
    const std::string shownListName =
        QuoteForMessage(listIsStandardInput ? "standard input" : listName);
    ListReader list;
    if (!list.Open(listIsStandardInput ? nullptr : listName.c_str())) {
        if (!listIsStandardInput) {
            console.WarnAboutFile(listName, list.error());
            return false;
        }
        // As coreutils' md5sum, which finds it out by reading.
        console.Warn(shownListName + ": read error");
        console.StandardInputMissing(list.error());
        return false;
    }
    CheckCounts counts;
    std::string line;
    auto report = [&](const PendingCheck& check, const FileDigest* result) {
        if (result == nullptr) {
            console.Warn(check.message);
            return;
        }
        line.clear();
        AppendName(line, check.name, EscapeFor::kCheckReport, false);
        if (!result->ok) {
            if (options.ignoreMissing && result->openFailed &&
                platform::IsNoSuchFile(result->error)) {
                return;
            }
            console.WarnAboutFile(check.name, result->error);
            if (check.name == kStandardInput && result->openFailed) {
                console.StandardInputMissing(result->error);
            }
            ++counts.unreadable;
            if (!options.status) console.Line(line + ": FAILED open or read\n");
            return;
        }
        const bool match = std::memcmp(result->digest, check.digest, 16) == 0;
        ++(match ? counts.matched : counts.mismatched);
        if (options.status || (match && options.quiet)) return;
        console.Line(line + (match ? ": OK\n" : ": FAILED\n"));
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
        if (text.empty() || text[0] == '#') continue;
        // A list on standard input cannot also name it.
        if (!parser.Parse(text, &entry) || (listIsStandardInput && entry.name == kStandardInput)) {
            ++counts.badLines;
            if (options.warn) {
                checks.SubmitUnhashed({"",
                                       {},
                                       shownListName + ": " + std::to_string(number) +
                                           ": improperly formatted MD5 checksum line"},
                                      report);
            }
            continue;
        }
        ++counts.goodLines;
        PendingCheck check{entry.name, {}, ""};
        std::memcpy(check.digest, entry.digest, 16);
        checks.Submit(std::move(check), entry.name, report);
    }
    checks.Drain(report);
    if (readFailed) {
        console.Warn(shownListName + ": read error");
        return false;
    }
    if (counts.goodLines == 0) {
        console.Warn(shownListName + ": no properly formatted checksum lines found");
        return false;
    }
    if (!options.status) {
        if (counts.badLines > 0) {
            console.Warn("WARNING: " + Plural(counts.badLines, "line is", "lines are") +
                         " improperly formatted");
        }
        if (counts.unreadable > 0) {
            console.Warn(
                "WARNING: " + Plural(counts.unreadable, "listed file could", "listed files could") +
                " not be read");
        }
        if (counts.mismatched > 0) {
            console.Warn(
                "WARNING: " +
                Plural(counts.mismatched, "computed checksum did", "computed checksums did") +
                " NOT match");
        }
        if (options.ignoreMissing && counts.matched == 0) {
            console.Warn(shownListName + ": no file was verified");
        }
    }
    return counts.mismatched == 0 && counts.unreadable == 0 &&
           (!options.strict || counts.badLines == 0) &&
           (!options.ignoreMissing || counts.matched > 0);
}

int CheckLists(const Md5sumOptions& options, ParallelMd5& hasher, Console& console) {
    CheckLineParser parser;
    bool allGood = true;
    for (const std::string& listName : options.files) {
        allGood = CheckList(listName, options, hasher, parser, console) && allGood;
    }
    return allGood ? 0 : kExitFailure;
}

}  // namespace

int RunMd5sum(int argc, char** argv) {
    Md5sumOptions options = ParseMd5sumOptions(argc, argv);
    Console console(options.zero);
    if (options.help || options.version) {
        // One program, one version text: the kernels it runs included.
        console.Line(options.help
                         ? std::string(kMd5sumUsage)
                         : "quillet-cli " QUILLET_VERSION "\n" + ChosenKernelSummary() + "\n");
        return console.Finish() ? 0 : kExitFailure;
    }
    if (!options.error.empty()) {
        platform::WriteToStandardError(std::string(kProgram) + ": " + options.error + "\nTry '" +
                                       kProgram + " md5sum --help' for more information.\n");
        return kExitFailure;
    }
    if (options.files.empty()) options.files.emplace_back(kStandardInput);

    int status = 0;
    {
        ParallelMd5 hasher(ParallelMd5::DefaultWorkers());
        status = options.check ? CheckLists(options, hasher, console)
                               : PrintDigests(options, hasher, console);
    }
    return console.Finish() ? status : kExitFailure;
}

}  // namespace quillet::cli
