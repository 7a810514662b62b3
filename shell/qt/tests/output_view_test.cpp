// The output view with results that are neither UTF-8 nor clean GB18030: what
// decoding an attachment's Base64 into the box gives.
#include <QByteArray>
#include <QImage>
#include <random>
#include <string>

#include "front/control_ids.h"
#include "shell/qt/tests/main_dialog_fixture.h"

namespace quillet::testing {
namespace {

using OutputViewTest = MainDialogTest;

std::string RandomNonZeroBytes(std::mt19937& random, size_t count) {
    std::uniform_int_distribution<int> byte(1, 255);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(byte(random));
    return bytes;
}

TEST_F(OutputViewTest, AnyDecodedResultShowsAndPaintsWithItsBytesKept) {
    std::mt19937 random(22);
    std::vector<std::string> results{RandomNonZeroBytes(random, 3000)};
    for (int sample = 0; sample < 40; ++sample) results.push_back(RandomNonZeroBytes(random, 100));
    for (const std::string& result : results) {
        QByteArray base64 =
            QByteArray(result.data(), static_cast<qsizetype>(result.size())).toBase64();
        dialog->Surface().SetText(IDC_INPUT_TEXT, base64.constData());
        Click(IDC_BASE64_DECODE);
        ASSERT_TRUE(boxes->seen.empty());
        ASSERT_EQ(SurfaceText(IDC_OUTPUT_TEXT), result);
        QImage shown = View()->grab().toImage();
        ASSERT_FALSE(shown.isNull());
    }
}

TEST_F(OutputViewTest, ALatin1MailLineShowsEveryByte) {
    dialog->Surface().SetText(IDC_INPUT_TEXT, "na=EFve r=E9sum=E9 =E0 Paris, =E7a va");
    Click(IDC_QP_DECODE);
    ASSERT_TRUE(boxes->seen.empty());
    EXPECT_EQ(SurfaceText(IDC_OUTPUT_TEXT),
              "na\xEFve r\xE9sum\xE9 \xE0 Paris, \xE7"
              "a va");
    EXPECT_FALSE(View()->grab().toImage().isNull());
}

}  // namespace
}  // namespace quillet::testing
