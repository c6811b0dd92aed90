/*
 * Keeps one font that the dialogs share, and maps Windows Japanese face names to installed IPA
 * fonts. InstallJapaneseFonts must run before a font is chosen, because ChooseDialogFont looks
 * names up through those substitutions, and because a later call would put the shared font back to
 * the default. DialogFont returns a copy, so a dialog that already took its font does not follow a
 * later choice.
 */
#include "DialogFont.h"

#include "util/Cp932.h"

#include <QApplication>
#include <QFontDatabase>

namespace rendo {
namespace {

QFont& SharedDialogFont()
{
    static QFont font;
    return font;
}

struct Substitution
{
    const char* windowsName;
    const char* installed;
};

// Proportional faces map to IPAPGothic and fixed-pitch ones to IPAGothic, which keeps column
// alignment; the Mincho faces get a Gothic font too.
constexpr Substitution kSubstitutions[] = {
    {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"ＭＳ ゴシック", "IPAGothic"}, {"MS PGothic", "IPAPGothic"},
    {"MS Gothic", "IPAGothic"},        {"ＭＳ Ｐ明朝", "IPAPGothic"},  {"ＭＳ 明朝", "IPAGothic"},
    {"MS UI Gothic", "IPAPGothic"},
};

} // namespace

void InstallJapaneseFonts()
{
    for (const Substitution& s : kSubstitutions) {
        QFont::insertSubstitution(QString::fromUtf8(s.windowsName), QString::fromUtf8(s.installed));
    }
    QFont font(kProportionalGothic);
    font.setPointSize(9);
    QApplication::setFont(font);
    SharedDialogFont() = font;
}

QFont DialogFont()
{
    return SharedDialogFont();
}

bool ChooseDialogFont(const QString& name, int size, int style, int charSet)
{
    (void)charSet;
    if (name.trimmed().isEmpty()) {
        return false;
    }
    // Family names compare without regard to case, as the font system matches them.
    const QString installed = QFont::substitute(name);
    const QStringList families = QFontDatabase::families();
    qsizetype position = -1;
    for (qsizetype i = 0; i < families.size(); ++i) {
        if (families[i].compare(installed, Qt::CaseInsensitive) == 0) {
            position = i;
            break;
        }
    }
    if (position <= 0) {
        return false;
    }
    QFont font(name);
    if (size > 0) {
        font.setPointSize(size);
    }
    // Style 3 meets both conditions: bold and italic together.
    font.setBold(style == 1 || style == 3);
    font.setItalic(style == 2 || style == 3);
    SharedDialogFont() = font;
    return true;
}

bool ChooseDialogFontFromSettings(const std::string& cp932Name, int size, int style, int charSet)
{
    return ChooseDialogFont(FromCp932(cp932Name), size, style, charSet);
}

} // namespace rendo
