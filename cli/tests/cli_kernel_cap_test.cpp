// QUILLET_CPU caps the kernels quillet-cli runs; --version names them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "cli/tests/cli_runner.h"
#include "codec/common/kernel_cap.h"
#include "codec/kernel_summary.h"
#include "quillet_version.h"
#include "testing/temp_dir.h"

namespace quillet::testing {
namespace {

// Sets QUILLET_CPU for the programs the test starts and puts back the run's
// own value afterwards, so that the suite keeps the cap CI gave it.
class KernelCapVariable {
public:
    explicit KernelCapVariable(const char* value) {
        if (const char* old = std::getenv(kKernelCapVariable)) old_ = old;
        setenv(kKernelCapVariable, value, 1);
    }
    ~KernelCapVariable() {
        if (old_) {
            setenv(kKernelCapVariable, old_->c_str(), 1);
        } else {
            unsetenv(kKernelCapVariable);
        }
    }

private:
    std::optional<std::string> old_;
};

std::string ChosenOnThisProcessor(KernelLevel cap) {
    const CpuFeatures& cpu = ProcessorFeatures();
    return KernelSummary(ChooseBase64Kernels(cpu, cap), ChooseQpKernels(cpu, cap),
                         ChooseMd5LaneKernels(cpu, cap));
}

std::string VersionText(const std::string& kernels) {
    return "quillet-cli " QUILLET_VERSION "\n" + kernels + "\n";
}

class CliKernelCapTest : public ::testing::Test {
protected:
    CliRun Run(const std::vector<std::string>& arguments) {
        return RunCli(arguments, "", scratch_.path());
    }

    TempDir work_;
    TempDir scratch_;
};

// The program started by the suite reads the same variable the suite does.
TEST_F(CliKernelCapTest, VersionNamesTheKernelsOfThisRun) {
    const CliRun run = Run({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, VersionText(ChosenKernelSummary()));
    EXPECT_EQ(run.err, "");
}

TEST_F(CliKernelCapTest, EachCapChoosesAtOrUnderIt) {
    const struct {
        const char* value;
        KernelLevel cap;
    } cases[] = {
        {"portable", KernelLevel::kPortable},
        {"sse", KernelLevel::kSse},
        {"avx2", KernelLevel::kAvx2},
        {"", kWidestLevel},
    };
    for (const auto& c : cases) {
        KernelCapVariable variable(c.value);
        const CliRun run = Run({"--version"});
        EXPECT_EQ(run.exitCode, 0) << c.value;
        EXPECT_EQ(run.out, VersionText(ChosenOnThisProcessor(c.cap))) << c.value;
        EXPECT_EQ(run.err, "") << c.value;
    }
    KernelCapVariable portable("portable");
    EXPECT_EQ(Run({"--version"}).out,
              VersionText("base64: portable, quoted-printable: portable, md5 lanes: portable (1)"));
}

// A mistyped cap warns once and runs the widest kernels; the work is done.
TEST_F(CliKernelCapTest, UnknownCapWarnsAndRunsTheWidest) {
    KernelCapVariable variable("avx512");
    const std::string warning =
        "quillet-cli: QUILLET_CPU=\"avx512\" is not portable, sse or avx2; using the widest "
        "kernels\n";
    CliRun run = Run({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, VersionText(ChosenOnThisProcessor(kWidestLevel)));
    EXPECT_EQ(run.err, warning);

    const std::string input = work_.Write("input", "hello");
    run = Run({"base64-encode", input});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "aGVsbG8=");
    EXPECT_EQ(run.err, warning);

    run = Run({"md5sum", input});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "5d41402abc4b2a76b9719d911017c592  " + input + "\n");
    EXPECT_EQ(run.err, warning);
}

}  // namespace
}  // namespace quillet::testing
