#include "rc/dialog_template.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "front/control_ids.h"
#include "rc/dialog_units.h"
#include "rc/rc_expression.h"
#include "rc/rc_lexer.h"

namespace quillet {
namespace {

using namespace rc;

// The program's own resource script and header, as the shells read them.
std::string ResourceFile(const char* name) {
    std::ifstream file(std::string(QUILLET_RESOURCE_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The values of the `#define NAME value` lines of a header, evaluated.
std::map<std::string, int64_t> DefinedValues(std::string_view header) {
    DefineTexts texts;
    std::vector<Token> tokens;
    Tokenize(header, texts, tokens, nullptr);
    ExpressionParser parser(texts);
    std::map<std::string, int64_t> values;
    for (const auto& [name, text] : texts) {
        if (std::optional<int64_t> value = parser.Symbol(name)) values[name] = *value;
    }
    return values;
}

std::optional<DialogTemplate> ProgramDialog(int dialogId, std::string* error = nullptr) {
    return ParseDialogTemplate(ResourceFile("quillet.rc"), ResourceFile("resource.h"), dialogId,
                               error);
}

constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kLabel = kChild | SS_LEFT | WS_GROUP;
constexpr uint32_t kButton = kChild | BS_PUSHBUTTON | WS_TABSTOP;
constexpr uint32_t kCheckBox = kChild | BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr uint32_t kNameBox = kChild | ES_LEFT | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr uint32_t kTextBox = kChild | WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE |
                              ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN;

struct Row {
    int id;
    ControlKind kind;
    const char* text;
    DialogRect rect;
    uint32_t style;
};

// The main dialog's controls in template order, which is also the tab order.
const Row kMainDialogRows[] = {
    {-1, ControlKind::GroupBox, "数据输入", {5, 5, 337, 100}, kChild | BS_GROUPBOX},
    {-1, ControlKind::StaticText, "", {44, 6, 21, 8}, kLabel},
    {1007, ControlKind::AutoCheckBox, "从文件", {65, 5, 38, 10}, kCheckBox},
    {-1, ControlKind::StaticText, "数据输入的文件名：", {12, 39, 78, 8}, kLabel},
    {1008, ControlKind::Edit, "", {12, 51, 263, 12}, kNameBox},
    {1010, ControlKind::PushButton, "浏览...", {282, 50, 45, 14}, kButton},
    {1001, ControlKind::Edit, "", {10, 18, 327, 82}, kTextBox},
    {-1, ControlKind::GroupBox, "数据输出", {5, 130, 337, 100}, kChild | BS_GROUPBOX},
    {-1, ControlKind::StaticText, "", {44, 131, 21, 8}, kLabel},
    {1012, ControlKind::AutoCheckBox, "到文件", {65, 130, 38, 10}, kCheckBox},
    {-1, ControlKind::StaticText, "数据输出的文件名：", {12, 161, 78, 8}, kLabel},
    {1013, ControlKind::Edit, "", {12, 173, 263, 12}, kNameBox},
    {1014, ControlKind::PushButton, "浏览...", {282, 172, 45, 14}, kButton},
    {1002, ControlKind::Edit, "", {10, 142, 327, 82}, kTextBox | ES_READONLY},
    {1003, ControlKind::PushButton, "Base64编码", {10, 111, 45, 14}, kButton},
    {1004, ControlKind::PushButton, "Base64解码", {68, 111, 45, 14}, kButton},
    {1009, ControlKind::PushButton, "MD5 加密", {151, 111, 45, 14}, kButton},
    {1005, ControlKind::PushButton, "QP 编码", {234, 111, 45, 14}, kButton},
    {1006, ControlKind::PushButton, "QP 解码", {292, 111, 45, 14}, kButton},
    {1011,
     ControlKind::DefPushButton,
     "退出",
     {297, 235, 45, 14},
     kChild | BS_DEFPUSHBUTTON | WS_TABSTOP},
    {1015, ControlKind::PushButton, "关于...", {242, 235, 45, 14}, kButton},
};

TEST(MainDialogTemplate, HeaderIsTheDialogOfTheDesign) {
    std::string error;
    std::optional<DialogTemplate> dialog = ProgramDialog(IDD_MAIN, &error);
    ASSERT_TRUE(dialog) << error;
    EXPECT_EQ(dialog->caption, "Quillet");
    EXPECT_EQ(dialog->fontFace, "宋体");
    EXPECT_EQ(dialog->fontPointSize, 9);
    EXPECT_EQ(dialog->fontWeight, 400);
    EXPECT_FALSE(dialog->fontItalic);
    EXPECT_EQ(dialog->fontCharset, 0);
    EXPECT_EQ(dialog->rect, (DialogRect{0, 0, 347, 253}));
    // Hidden until the opening animation shows it; a minimize box but no
    // maximize box.
    EXPECT_EQ(dialog->style, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME |
                                 DS_SETFONT | DS_CENTER);
    EXPECT_EQ(dialog->exStyle, WS_EX_ACCEPTFILES);
}

TEST(MainDialogTemplate, ControlsMatchTheTableRowByRow) {
    std::optional<DialogTemplate> dialog = ProgramDialog(IDD_MAIN);
    ASSERT_TRUE(dialog);
    ASSERT_EQ(dialog->controls.size(), std::size(kMainDialogRows));
    for (size_t i = 0; i < std::size(kMainDialogRows); ++i) {
        const Row& row = kMainDialogRows[i];
        const DialogControl& control = dialog->controls[i];
        SCOPED_TRACE("row " + std::to_string(i + 1) + " id " + std::to_string(row.id));
        EXPECT_EQ(control.id, row.id);
        EXPECT_EQ(control.kind, row.kind);
        EXPECT_EQ(control.text, row.text);
        EXPECT_EQ(control.rect, row.rect);
        EXPECT_EQ(control.style, row.style) << std::hex << control.style << " " << row.style;
        EXPECT_EQ(control.exStyle, 0u);
    }
}

TEST(MainDialogTemplate, ResourceHeaderAgreesWithTheProgramsIds) {
    std::map<std::string, int64_t> defines = DefinedValues(ResourceFile("resource.h"));
    const std::pair<const char*, int> expected[] = {
        {"IDD_MAIN", IDD_MAIN},
        {"IDI_MAIN", IDI_MAIN},
        {"IDD_ABOUT", IDD_ABOUT},
        {"IDC_INPUT_TEXT", IDC_INPUT_TEXT},
        {"IDC_OUTPUT_TEXT", IDC_OUTPUT_TEXT},
        {"IDC_BASE64_ENCODE", IDC_BASE64_ENCODE},
        {"IDC_BASE64_DECODE", IDC_BASE64_DECODE},
        {"IDC_QP_ENCODE", IDC_QP_ENCODE},
        {"IDC_QP_DECODE", IDC_QP_DECODE},
        {"IDC_INPUT_FROM_FILE", IDC_INPUT_FROM_FILE},
        {"IDC_INPUT_FILE", IDC_INPUT_FILE},
        {"IDC_MD5", IDC_MD5},
        {"IDC_INPUT_BROWSE", IDC_INPUT_BROWSE},
        {"IDC_EXIT", IDC_EXIT},
        {"IDC_OUTPUT_TO_FILE", IDC_OUTPUT_TO_FILE},
        {"IDC_OUTPUT_FILE", IDC_OUTPUT_FILE},
        {"IDC_OUTPUT_BROWSE", IDC_OUTPUT_BROWSE},
        {"IDC_ABOUT", IDC_ABOUT},
        {"IDC_STATIC", -1},
    };
    for (const auto& [name, value] : expected) {
        ASSERT_TRUE(defines.count(name)) << name;
        EXPECT_EQ(defines[name], value) << name;
    }
    EXPECT_EQ(defines.size(), std::size(expected)) << "no id beyond these";
}

// The shapes of statement the About box's template uses, and others a script
// may hold, with the styles the resource compiler gives them.
TEST(DialogTemplateParser, ReadsAnAboutBoxWithIconAndDefaultButton) {
    const char* script = R"(
#include <windows.h>
#include "resource.h"
IDD_MAIN DIALOGEX 0, 0, 10, 10
BEGIN
END
IDD_ABOUT DIALOGEX 0, 0, 207, 53
STYLE DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "关于"
FONT 9, "宋体", 400, 0, 0x0
BEGIN
    DEFPUSHBUTTON   "确定", IDOK, 152, 9, 50, 14
    ICON            IDI_MAIN, IDC_STATIC, 5, 5, 21, 21
    LTEXT           "Quillet 1.0 版", IDC_STATIC, 35, 12, 101, 8
    LTEXT           "说 ""引号"" 与\\", IDC_STATIC, 35, 34, 161, 8
END
)";
    std::string error;
    std::optional<DialogTemplate> about =
        ParseDialogTemplate(script, ResourceFile("resource.h"), IDD_ABOUT, &error);
    ASSERT_TRUE(about) << error;
    EXPECT_EQ(about->caption, "关于");
    EXPECT_EQ(about->rect, (DialogRect{0, 0, 207, 53}));
    EXPECT_EQ(about->style,
              WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER);
    EXPECT_EQ(about->exStyle, 0u);
    ASSERT_EQ(about->controls.size(), 4u);

    const DialogControl& ok = about->controls[0];
    EXPECT_EQ(ok.id, IDOK);
    EXPECT_EQ(ok.kind, ControlKind::DefPushButton);
    EXPECT_EQ(ok.text, "确定");
    EXPECT_EQ(ok.style, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP);

    const DialogControl& icon = about->controls[1];
    EXPECT_EQ(icon.id, -1);
    EXPECT_EQ(icon.kind, ControlKind::Icon);
    EXPECT_EQ(icon.imageId, IDI_MAIN);
    EXPECT_EQ(icon.rect, (DialogRect{5, 5, 21, 21}));
    EXPECT_EQ(icon.style, kChild | SS_ICON);

    EXPECT_EQ(about->controls[2].text, "Quillet 1.0 版");
    EXPECT_EQ(about->controls[2].style, kLabel);
    EXPECT_EQ(about->controls[3].text, "说 \"引号\" 与\\");
}

TEST(DialogTemplateParser, ReadsControlStatementsStyleExpressionsAndBraces) {
    const char* script = R"(
#define IDD_TEST 7   // a dialog of the script's own
/* a block
   comment */
IDD_TEST DIALOG DISCARDABLE 1, 2, 30, 40
CAPTION "T"
{
    CONTROL "Go", 10, "Button", BS_DEFPUSHBUTTON | WS_TABSTOP, 1, 2, 3, 4
    CONTROL "", 11, EDIT, ES_MULTILINE | WS_BORDER, 1, 2, 3, 4, WS_EX_CLIENTEDGE
    EDITTEXT 12, 1, 2, 3, 4, ES_READONLY | NOT WS_TABSTOP
    PUSHBUTTON "x", 13, 1, 2, 3, 4, WS_DISABLED
    AUTOCHECKBOX "c", 14, 1, 2, 3, 4, WS_GROUP
    LTEXT "t", 15, (1 + 1) * 2, 0x10, -(-3), 4
}
)";
    std::string error;
    std::optional<DialogTemplate> dialog = ParseDialogTemplate(script, "", 7, &error);
    ASSERT_TRUE(dialog) << error;
    // No STYLE line: the compiler's default plus what CAPTION implies.
    EXPECT_EQ(dialog->style, WS_POPUP | WS_BORDER | WS_SYSMENU | WS_CAPTION);
    ASSERT_EQ(dialog->controls.size(), 6u);
    EXPECT_EQ(dialog->controls[0].kind, ControlKind::DefPushButton);
    EXPECT_EQ(dialog->controls[0].style, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP);
    EXPECT_EQ(dialog->controls[1].kind, ControlKind::Edit);
    EXPECT_EQ(dialog->controls[1].exStyle, WS_EX_CLIENTEDGE);
    EXPECT_EQ(dialog->controls[2].style, kChild | WS_BORDER | ES_READONLY);
    EXPECT_EQ(dialog->controls[3].style, kChild | WS_TABSTOP | WS_DISABLED);
    // A given style replaces the implied tab stop of a checkbox, as windres does.
    EXPECT_EQ(dialog->controls[4].style, kChild | BS_AUTOCHECKBOX | WS_GROUP);
    EXPECT_EQ(dialog->controls[5].rect, (DialogRect{4, 16, 3, 4}));
}

TEST(DialogTemplateParser, RefusesWhatItCannotRead) {
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"5 DIALOGEX 0, 0, 1, 1\nBEGIN\nEND\n", "no dialog 7"},
        {"7 DIALOGEX 0, 0, 1, 1\nBEGIN\n  LISTVIEW 1, 2, 3, 4, 5\nEND\n", "line 3"},
        {"7 DIALOGEX 0, 0, 1, 1\nBEGIN\n  LTEXT \"a\", UNKNOWN_ID, 1, 2, 3, 4\nEND\n",
         "unknown symbol UNKNOWN_ID"},
        {"7 DIALOGEX 0, 0, 1, 1\nCAPTION \"open\n", "unterminated string"},
        {"7 DIALOGEX 0, 0, 1, 1\nBEGIN\n  LTEXT \"a\", 1, 2, 3, 4, 5\n", "missing END"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseDialogTemplate(c.script, "", 7, &error)) << c.script;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(DialogUnits, ConvertLikeTheWindowSystem) {
    const struct {
        int number, numerator, denominator, expected;
    } mulDivs[] = {
        {347, 6, 4, 521},                      // 520.5 rounds up
        {-5, 6, 4, -8},                        // and away from zero below it
        {253, 13, 8, 411}, {253, 12, 8, 380},  // 379.5
        {7, 1, 0, -1},
    };
    for (const auto& m : mulDivs)
        EXPECT_EQ(MulDiv(m.number, m.numerator, m.denominator), m.expected);

    // 52 letters 6 px wide average 6; 13 px wide, 13 -> (13 + 1) / 2 = 7.
    EXPECT_EQ(BaseUnitsFromMetrics(312, 12).x, 6);
    EXPECT_EQ(BaseUnitsFromMetrics(338, 16).x, 7);
    EXPECT_EQ(BaseUnitsFromMetrics(338, 16).y, 16);

    PixelRect rect = DialogRectToPixels({297, 235, 45, 14}, {6, 12});
    EXPECT_EQ(rect.x, 446);  // 445.5
    EXPECT_EQ(rect.y, 353);  // 352.5
    EXPECT_EQ(rect.width, 68);
    EXPECT_EQ(rect.height, 21);
}

}  // namespace
}  // namespace quillet
