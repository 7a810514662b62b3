#include "shell/qt/dialog_font.h"

#include <fontconfig/fontconfig.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

namespace quillet {
namespace {

// In order of preference after the requested face: the Windows face under its
// Latin name, then the free Song faces Debian ships, then whatever fontconfig
// calls serif for Simplified Chinese.
constexpr const char* kSerifFallbacks[] = {
    "SimSun", "AR PL UMing CN", "AR PL UMing", "Noto Serif CJK SC", "Source Han Serif SC", "serif",
};

int LogicalDpiY() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? static_cast<int>(screen->logicalDotsPerInchY() + 0.5) : 96;
}

}  // namespace

QString ResolveFontFamily(const QString& face) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return face;
    QByteArray requested = face.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(requested.constData()));
    for (const char* family : kSerifFallbacks)
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    QString family = face;
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name)
            family = QString::fromUtf8(reinterpret_cast<const char*>(name));
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return family;
}

QFont TemplateFont(const DialogTemplate& dialog) {
    if (dialog.fontFace.empty() || dialog.fontPointSize <= 0) return QGuiApplication::font();
    QFont font(ResolveFontFamily(QString::fromStdString(dialog.fontFace)));
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(MulDiv(dialog.fontPointSize, LogicalDpiY(), 72));
    font.setWeight(QFont::Weight(dialog.fontWeight > 0 ? dialog.fontWeight : 400));
    font.setItalic(dialog.fontItalic);
    return font;
}

DialogBaseUnits BaseUnitsOf(const QFont& font) {
    QFontMetrics metrics(font);
    return BaseUnitsFromMetrics(metrics.horizontalAdvance(QStringLiteral(
                                    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")),
                                metrics.height());
}

}  // namespace quillet
