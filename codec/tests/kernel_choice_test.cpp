// Which kernel set each codec takes, by processor and by the cap in QUILLET_CPU.
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "codec/common/kernel_cap.h"
#include "codec/kernel_summary.h"

namespace quillet {
namespace {

std::string ChosenOn(const CpuFeatures& cpu, KernelLevel cap) {
    return KernelSummary(ChooseBase64Kernels(cpu, cap), ChooseQpKernels(cpu, cap),
                         ChooseMd5LaneKernels(cpu, cap));
}

TEST(KernelCap, ParsesTheNamedCapsAndFlagsTheRest) {
    struct Case {
        const char* value;
        KernelLevel level;
        bool unknown;
    };
    const Case cases[] = {
        {nullptr, kWidestLevel, false},
        {"", kWidestLevel, false},
        {"portable", KernelLevel::kPortable, false},
        {"sse", KernelLevel::kSse, false},
        {"avx2", KernelLevel::kAvx2, false},
        {"AVX2", kWidestLevel, true},
        {"avx2 ", kWidestLevel, true},
        {"sse2", kWidestLevel, true},
        {"avx512", kWidestLevel, true},
        {"widest", kWidestLevel, true},
    };
    for (const Case& c : cases) {
        const std::string shown = c.value ? c.value : "(unset)";
        const KernelCap cap = ParseKernelCap(c.value);
        EXPECT_EQ(cap.level, c.level) << shown;
        EXPECT_EQ(cap.unknown, c.unknown) << shown;
        EXPECT_EQ(cap.value, c.unknown ? c.value : "") << shown;
    }
}

#if defined(__x86_64__) || defined(_M_X64)

// Processors of the kinds people have, under each cap.
TEST(KernelChoice, EachCodecTakesTheFastestSetAtOrUnderTheCap) {
    const CpuFeatures baseline;
    const CpuFeatures core2 = {.ssse3 = true};
    const CpuFeatures nehalem = {.ssse3 = true, .popcnt = true};
    const CpuFeatures haswell = {.ssse3 = true, .popcnt = true, .avx2 = true, .bmi2 = true};
    CpuFeatures skylakeServer = haswell;
    skylakeServer.avx512f = skylakeServer.avx512bw = skylakeServer.avx512vl = true;
    CpuFeatures iceLake = skylakeServer;
    iceLake.avx512vbmi = iceLake.avx512vbmi2 = true;

    const std::string portable =
        "base64: portable, quoted-printable: portable, md5 lanes: portable (1)";
    const std::string sse = "base64: ssse3, quoted-printable: ssse3, md5 lanes: sse2 (4)";
    const std::string avx2 = "base64: avx2, quoted-printable: avx2, md5 lanes: avx2 (8)";
    struct Row {
        const char* processor;
        CpuFeatures cpu;
        // Under the caps portable, sse, avx2 and none.
        std::string chosen[4];
    };
    const Row rows[] = {
        {"baseline x86-64",
         baseline,
         {portable, "base64: portable, quoted-printable: portable, md5 lanes: sse2 (4)",
          "base64: portable, quoted-printable: portable, md5 lanes: sse2 (4)",
          "base64: portable, quoted-printable: portable, md5 lanes: sse2 (4)"}},
        // quoted-printable's vector sets count bits with POPCNT
        {"SSSE3 without POPCNT",
         core2,
         {portable, "base64: ssse3, quoted-printable: portable, md5 lanes: sse2 (4)",
          "base64: ssse3, quoted-printable: portable, md5 lanes: sse2 (4)",
          "base64: ssse3, quoted-printable: portable, md5 lanes: sse2 (4)"}},
        {"SSSE3 and POPCNT", nehalem, {portable, sse, sse, sse}},
        {"AVX2", haswell, {portable, sse, avx2, avx2}},
        {"AVX-512 without VBMI",
         skylakeServer,
         {portable, sse, avx2,
          "base64: avx2, quoted-printable: avx512bw, md5 lanes: avx512f (16)"}},
        {"AVX-512 with VBMI and VBMI2",
         iceLake,
         {portable, sse, avx2,
          "base64: avx512vbmi, quoted-printable: avx512vbmi2, md5 lanes: avx512f (16)"}},
    };
    const KernelLevel caps[] = {KernelLevel::kPortable, KernelLevel::kSse, KernelLevel::kAvx2,
                                kWidestLevel};
    for (const Row& row : rows) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(ChosenOn(row.cpu, caps[i]), row.chosen[i])
                << row.processor << ", cap " << static_cast<int>(caps[i]);
        }
    }
}

#endif

// The coders use what the choice gives for this processor and the cap this
// run was started with; CI runs the suites once per cap.
TEST(KernelChoice, CodersUseTheSetsChosenUnderTheEnvironmentsCap) {
    const KernelLevel cap = KernelCapFromEnvironment().level;
    EXPECT_EQ(ChosenKernelSummary(), ChosenOn(ProcessorFeatures(), cap));
    if (cap == kWidestLevel) {
        EXPECT_EQ(&BestBase64Kernels(), &AvailableBase64Kernels().back());
        EXPECT_EQ(&BestQpKernels(), &AvailableQpKernels().back());
        EXPECT_EQ(&BestMd5LaneKernels(), &AvailableMd5LaneKernels().back());
    }
    std::cout << "kernels: " << ChosenKernelSummary() << "\n";
}

}  // namespace
}  // namespace quillet
