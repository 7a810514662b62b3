#include "rc/dialog_template.h"

#include <cctype>
#include <utility>

#include "rc/rc_expression.h"
#include "rc/rc_lexer.h"

namespace quillet {
namespace {

using rc::Token;
using rc::TokenType;

std::string Upper(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

// The DIALOG and DIALOGEX statements: header, controls, and the styles the
// resource compiler implies for them.
class DialogParser : public rc::ExpressionParser {
public:
    using ExpressionParser::ExpressionParser;

    std::optional<DialogTemplate> Dialog(int dialogId) {
        for (size_t i = 1; i < tokens.size(); ++i) {
            if (!IsKeyword(tokens[i], "DIALOGEX") && !IsKeyword(tokens[i], "DIALOG")) continue;
            const Token& name = tokens[i - 1];
            std::optional<int64_t> id;
            if (name.type == TokenType::Number) id = name.number;
            if (name.type == TokenType::Identifier) id = Symbol(name.text);
            if (!id || *id != dialogId) continue;
            pos_ = i + 1;
            DialogTemplate dialog;
            dialog.id = dialogId;
            if (!DialogBody(dialog)) return std::nullopt;
            return dialog;
        }
        error = "no dialog " + std::to_string(dialogId);
        return std::nullopt;
    }

private:
    static bool IsKeyword(const Token& token, const char* keyword) {
        return token.type == TokenType::Identifier && Upper(token.text) == keyword;
    }

    bool AtKeyword(const char* keyword) const { return IsKeyword(Current(), keyword); }

    bool SkipComma() {
        if (!AtPunct(',')) return false;
        ++pos_;
        return true;
    }

    bool Number(int& out) {
        std::optional<int64_t> value = Expression();
        if (!value) return Fail("expected a number");
        out = static_cast<int>(*value);
        return true;
    }

    bool CommaNumber(int& out) { return Expect(',') && Number(out); }

    // A style expression: terms joined by '|', each of which sets its bits, or
    // clears them when preceded by NOT; evaluated left to right from `style`.
    bool Style(uint32_t& style) {
        for (;;) {
            bool clear = AtKeyword("NOT");
            if (clear) ++pos_;
            std::optional<int64_t> value = Binary(2);  // binds tighter than '|'
            if (!value) return Fail("expected a style");
            uint32_t bits = static_cast<uint32_t>(*value);
            style = clear ? style & ~bits : style | bits;
            if (!AtPunct('|')) return true;
            ++pos_;
        }
    }

    // A string, or the number or symbol that names a resource.
    bool TextOrNumber(std::string& text, int& number) {
        if (Current().type == TokenType::String) {
            text.clear();
            while (Current().type == TokenType::String) text += tokens[pos_++].text;
            return true;
        }
        return Number(number);
    }

    bool String(std::string& out) {
        if (Current().type != TokenType::String) return Fail("expected a string");
        out.clear();
        while (Current().type == TokenType::String) out += tokens[pos_++].text;
        return true;
    }

    bool DialogBody(DialogTemplate& dialog) {
        static const char* const memoryFlags[] = {"MOVEABLE", "FIXED",      "PURE",       "IMPURE",
                                                  "PRELOAD",  "LOADONCALL", "DISCARDABLE"};
        for (bool skipped = true; skipped;) {
            skipped = false;
            for (const char* flag : memoryFlags) {
                if (AtKeyword(flag)) {
                    ++pos_;
                    skipped = true;
                }
            }
        }
        if (!Number(dialog.rect.x) || !CommaNumber(dialog.rect.y) ||
            !CommaNumber(dialog.rect.width) || !CommaNumber(dialog.rect.height))
            return false;
        int helpId = 0;
        if (SkipComma() && !Number(helpId)) return false;

        std::optional<uint32_t> styled;
        uint32_t implied = 0;  // bits that CAPTION and FONT add
        int unused = 0;
        std::string ignoredText;
        while (!AtKeyword("BEGIN") && !AtPunct('{')) {
            if (AtKeyword("STYLE")) {
                ++pos_;
                uint32_t style = 0;
                if (!Style(style)) return false;
                styled = style;
            } else if (AtKeyword("EXSTYLE")) {
                ++pos_;
                if (AtPunct('=')) ++pos_;
                int exStyle = 0;
                if (!Number(exStyle)) return false;
                dialog.exStyle = static_cast<uint32_t>(exStyle);
            } else if (AtKeyword("CAPTION")) {
                ++pos_;
                if (!String(dialog.caption)) return false;
                implied |= rc::WS_CAPTION;
            } else if (AtKeyword("FONT")) {
                ++pos_;
                if (!Number(dialog.fontPointSize) || !Expect(',') || !String(dialog.fontFace))
                    return false;
                implied |= rc::DS_SETFONT;
                int italic = 0;
                if (SkipComma() && !Number(dialog.fontWeight)) return false;
                if (SkipComma() && !Number(italic)) return false;
                if (SkipComma() && !Number(dialog.fontCharset)) return false;
                dialog.fontItalic = italic != 0;
            } else if (AtKeyword("MENU") || AtKeyword("CLASS")) {
                ++pos_;
                if (!TextOrNumber(ignoredText, unused)) return false;
            } else if (AtKeyword("LANGUAGE")) {
                ++pos_;
                if (!Number(unused) || !CommaNumber(unused)) return false;
            } else if (AtKeyword("CHARACTERISTICS") || AtKeyword("VERSION")) {
                ++pos_;
                if (!Number(unused)) return false;
            } else {
                return Fail("unexpected '" + Current().text + "' in the dialog's header");
            }
        }
        dialog.style = styled.value_or(rc::WS_POPUP | rc::WS_BORDER | rc::WS_SYSMENU) | implied;
        ++pos_;  // BEGIN

        while (!AtKeyword("END") && !AtPunct('}')) {
            if (Current().type == TokenType::End) return Fail("missing END");
            DialogControl control;
            if (!Control(control)) return false;
            dialog.controls.push_back(std::move(control));
        }
        ++pos_;
        return true;
    }

    struct Shorthand {
        const char* keyword;
        const char* windowClass;
        bool hasText;
        uint32_t defaultStyle;  // when the statement gives no style
        uint32_t baseStyle;     // what a given style expression starts from
    };

    static const Shorthand* FindShorthand(const Token& token) {
        using namespace rc;
        static const Shorthand shorthands[] = {
            {"AUTO3STATE", "Button", true, BS_AUTO3STATE | WS_TABSTOP, BS_AUTO3STATE},
            {"AUTOCHECKBOX", "Button", true, BS_AUTOCHECKBOX | WS_TABSTOP, BS_AUTOCHECKBOX},
            {"AUTORADIOBUTTON", "Button", true, BS_AUTORADIOBUTTON | WS_TABSTOP,
             BS_AUTORADIOBUTTON},
            {"CHECKBOX", "Button", true, BS_CHECKBOX | WS_TABSTOP, BS_CHECKBOX | WS_TABSTOP},
            {"CTEXT", "Static", true, SS_CENTER | WS_GROUP, SS_CENTER},
            {"DEFPUSHBUTTON", "Button", true, BS_DEFPUSHBUTTON | WS_TABSTOP,
             BS_DEFPUSHBUTTON | WS_TABSTOP},
            {"GROUPBOX", "Button", true, BS_GROUPBOX, BS_GROUPBOX},
            {"LTEXT", "Static", true, SS_LEFT | WS_GROUP, SS_LEFT},
            {"PUSHBUTTON", "Button", true, BS_PUSHBUTTON | WS_TABSTOP, BS_PUSHBUTTON | WS_TABSTOP},
            {"RADIOBUTTON", "Button", true, BS_RADIOBUTTON | WS_TABSTOP, BS_RADIOBUTTON},
            {"RTEXT", "Static", true, SS_RIGHT | WS_GROUP, SS_RIGHT},
            {"STATE3", "Button", true, BS_3STATE | WS_TABSTOP, BS_3STATE},
            {"EDITTEXT", "Edit", false, ES_LEFT | WS_BORDER | WS_TABSTOP,
             ES_LEFT | WS_BORDER | WS_TABSTOP},
        };
        for (const Shorthand& shorthand : shorthands) {
            if (IsKeyword(token, shorthand.keyword)) return &shorthand;
        }
        return nullptr;
    }

    // The optional trailing fields of a control: style, extended style, help id.
    bool Trailing(DialogControl& control, uint32_t baseStyle) {
        if (!SkipComma()) return true;
        control.style = baseStyle | rc::WS_CHILD | rc::WS_VISIBLE;
        if (!Style(control.style)) return false;
        return TrailingExStyle(control);
    }

    bool TrailingExStyle(DialogControl& control) {
        int value = 0;
        if (SkipComma()) {
            if (!Number(value)) return false;
            control.exStyle = static_cast<uint32_t>(value);
        }
        if (SkipComma() && !Number(value)) return false;  // help id
        return true;
    }

    bool Rectangle(DialogRect& rect) {
        return Number(rect.x) && CommaNumber(rect.y) && CommaNumber(rect.width) &&
               CommaNumber(rect.height);
    }

    bool Control(DialogControl& control) {
        const Token& keyword = Current();
        if (const Shorthand* shorthand = FindShorthand(keyword)) {
            ++pos_;
            control.windowClass = shorthand->windowClass;
            if (shorthand->hasText &&
                (!TextOrNumber(control.text, control.imageId) || !Expect(',')))
                return false;
            if (!Number(control.id) || !Expect(',') || !Rectangle(control.rect)) return false;
            control.style = shorthand->defaultStyle | rc::WS_CHILD | rc::WS_VISIBLE;
            if (!Trailing(control, shorthand->baseStyle)) return false;
        } else if (IsKeyword(keyword, "ICON")) {
            ++pos_;
            control.windowClass = "Static";
            if (!TextOrNumber(control.text, control.imageId) || !Expect(',') ||
                !Number(control.id) || !CommaNumber(control.rect.x) || !CommaNumber(control.rect.y))
                return false;
            control.style = rc::SS_ICON | rc::WS_CHILD | rc::WS_VISIBLE;
            if (SkipComma()) {
                if (!Number(control.rect.width) || !CommaNumber(control.rect.height)) return false;
                if (SkipComma()) {
                    if (!Style(control.style) || !TrailingExStyle(control)) return false;
                }
            }
        } else if (IsKeyword(keyword, "CONTROL")) {
            ++pos_;
            if (!TextOrNumber(control.text, control.imageId) || !Expect(',') ||
                !Number(control.id) || !Expect(','))
                return false;
            if (Current().type == TokenType::String) {
                control.windowClass = Current().text;
            } else if (Current().type == TokenType::Identifier) {
                control.windowClass = Current().text;  // BUTTON, EDIT, STATIC ...
            } else {
                return Fail("expected a window class");
            }
            ++pos_;
            control.style = rc::WS_CHILD | rc::WS_VISIBLE;
            if (!Expect(',') || !Style(control.style) || !Expect(',') || !Rectangle(control.rect) ||
                !TrailingExStyle(control))
                return false;
        } else {
            return Fail("unknown control statement '" + keyword.text + "'");
        }
        control.kind = KindOf(control.windowClass, control.style);
        return true;
    }

    static ControlKind KindOf(const std::string& windowClass, uint32_t style) {
        std::string name = Upper(windowClass);
        if (name == "BUTTON") {
            switch (style & rc::BS_TYPEMASK) {
                case rc::BS_PUSHBUTTON:
                    return ControlKind::PushButton;
                case rc::BS_DEFPUSHBUTTON:
                    return ControlKind::DefPushButton;
                case rc::BS_CHECKBOX:
                    return ControlKind::CheckBox;
                case rc::BS_AUTOCHECKBOX:
                    return ControlKind::AutoCheckBox;
                case rc::BS_GROUPBOX:
                    return ControlKind::GroupBox;
                default:
                    return ControlKind::Other;
            }
        }
        if (name == "EDIT") return ControlKind::Edit;
        if (name == "STATIC") {
            uint32_t type = style & rc::SS_TYPEMASK;
            if (type == rc::SS_ICON) return ControlKind::Icon;
            if (type <= rc::SS_RIGHT || type == rc::SS_LEFTNOWORDWRAP)
                return ControlKind::StaticText;
        }
        return ControlKind::Other;
    }
};

}  // namespace

std::optional<DialogTemplate> ParseDialogTemplate(std::string_view script, std::string_view header,
                                                  int dialogId, std::string* error) {
    rc::DefineTexts defines;
    std::vector<Token> ignored;
    if (!rc::Tokenize(header, defines, ignored, error)) return std::nullopt;
    std::vector<Token> tokens;
    if (!rc::Tokenize(script, defines, tokens, error)) return std::nullopt;  // the script's win

    DialogParser parser(defines);
    parser.tokens = std::move(tokens);
    std::optional<DialogTemplate> dialog = parser.Dialog(dialogId);
    if (!dialog && error) *error = parser.error;
    return dialog;
}

}  // namespace quillet
