// An input past 2 GiB, more than a ByteBuffer can hold, streams through the
// CLI in constant memory. The file is sparse, so it costs no disk: zeros with
// a few one-line markers, one of them across the 2 GiB mark.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/descriptor_io.h"
#include "cli/tests/cli_runner.h"
#include "codec/base64.h"
#include "testing/temp_dir.h"

namespace quillet::testing {
namespace {

constexpr int64_t kSize = (int64_t{1} << 31) + 1001;
// Input bytes per 76-character Base64 line.
constexpr int64_t kLineBytes = 57;
// From `md5sum` over a file made the same way.
constexpr char kMd5[] = "11a16da8c8350bd88f9d63c2f0894325";

// False when the file system will not hold a sparse file of kSize bytes.
bool MakeSparseInput(const std::string& path) {
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (file < 0) return false;
    bool made = ftruncate(file, kSize) == 0;
    const int64_t markerLines[] = {0, (int64_t{1} << 31) / kLineBytes, kSize / kLineBytes - 1};
    for (int m = 0; m < 3 && made; ++m) {
        unsigned char marker[kLineBytes];
        for (int k = 0; k < kLineBytes; ++k)
            marker[k] = static_cast<unsigned char>(k * 89 + 1 + m * 7);
        made = pwrite(file, marker, sizeof marker, markerLines[m] * kLineBytes) ==
               static_cast<ssize_t>(sizeof marker);
    }
    return close(file) == 0 && made;
}

// Base64EncodedSize, in 64 bits.
int64_t EncodedSize(int64_t n) {
    const int64_t characters = 4 * ((n - 1) / 3 + 1);
    return characters + 2 * ((characters - 1) / 76);
}

class CliLargeInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        input_ = work_.File("large.bin");
        if (!MakeSparseInput(input_))
            GTEST_SKIP() << "no room for a sparse file in " << work_.path();
    }

    TempDir work_;
    TempDir scratch_;
    std::string input_;
};

// Through a pipe, the read() path; the Base64 test below takes the mapped one.
TEST_F(CliLargeInputTest, Md5FromAPipe) {
#ifndef __OPTIMIZE__
    // Unoptimized (the sanitizer build), the digest alone takes most of a minute.
    GTEST_SKIP() << "MD5 of 2 GiB is left to optimized builds";
#endif
    const std::string command = "cat " + input_ + " | " + QUILLET_CLI_PATH + " md5 >" +
                                scratch_.File("out") + " 2>" + scratch_.File("err");
    int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string out, err;
    TempDir::Read(scratch_.File("out"), &out);
    TempDir::Read(scratch_.File("err"), &err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(out, kMd5);
}

// The promise of constant memory, kept to: with the address space capped far
// below the input's size, the mapped path and the read() path both finish.
TEST_F(CliLargeInputTest, RunsInAFixedAddressSpace) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any cap allows";
#endif
    // 32 MiB: the program, its libraries, one mapped window and its buffers.
    const std::string cap = "ulimit -v 32768; ";
    const std::string cli = QUILLET_CLI_PATH;
    const std::string runs[] = {
        cap + "exec " + cli + " base64-encode " + input_ + " >/dev/null",
        "cat " + input_ + " | (" + cap + "exec " + cli + " qp-encode -o /dev/null)",
    };
    for (const std::string& run : runs) {
        const std::string command = "sh -c '" + run + "' 2>" + scratch_.File("err");
        const int status = std::system(command.c_str());
        std::string err;
        TempDir::Read(scratch_.File("err"), &err);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << run << ": " << err;
    }
}

// The window's own encoder, applied to whole lines' worth of input at a time,
// gives the expected text piece by piece: pieces join with CR LF.
TEST_F(CliLargeInputTest, Base64EncodeFromStandardInput) {
    int fromCli = -1;
    int child = StartCliIntoPipe({"base64-encode"}, input_, &fromCli);
    ASSERT_GE(child, 0);
    int file = open(input_.c_str(), O_RDONLY);
    ASSERT_GE(file, 0);

    constexpr size_t kChunk = kLineBytes * 2048;
    std::vector<unsigned char> chunk(kChunk);
    std::vector<unsigned char> expected(Base64EncodedSize(kChunk) + 2);
    std::vector<unsigned char> got(expected.size());
    int64_t total = 0;
    bool same = true;
    for (int64_t at = 0; at < kSize && same; at += kChunk) {
        long read = cli::ReadFull(file, chunk.data(), kChunk);
        ASSERT_GT(read, 0);
        int32_t length = 0;
        ASSERT_TRUE(
            Base64Encode(chunk.data(), static_cast<int32_t>(read), expected.data(), &length));
        if (at + read < kSize) {
            expected[length++] = '\r';
            expected[length++] = '\n';
        }
        long received = cli::ReadFull(fromCli, got.data(), static_cast<size_t>(length));
        same =
            received == length && std::equal(got.begin(), got.begin() + length, expected.begin());
        EXPECT_TRUE(same) << "the output differs in the text of input bytes " << at << " on";
        total += received;
    }
    unsigned char extra;
    if (same) {
        EXPECT_EQ(cli::ReadSome(fromCli, &extra, 1), 0) << "output goes on past its end";
    }
    close(file);
    close(fromCli);
    EXPECT_EQ(WaitForExit(child), same ? 0 : -1);
    if (same) {
        EXPECT_EQ(total, EncodedSize(kSize));
    }
}

}  // namespace
}  // namespace quillet::testing
