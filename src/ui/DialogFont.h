#pragma once

#include <QFont>
#include <QString>
#include <string>

namespace rendo {

// The Windows faces the windows are designed in.
inline const QString kProportionalGothic = QStringLiteral("ＭＳ Ｐゴシック");
inline const QString kFixedGothic = QStringLiteral("ＭＳ ゴシック");

// At start-up: the Windows Japanese faces (and their Latin names) are substituted by the IPA
// Gothic fonts, and "ＭＳ Ｐゴシック" 9 pt becomes the application's font. Also resets the
// shared dialog font to that font.
void InstallJapaneseFonts();

// The font of the framework's dialogs (the input box, the selection dialogs); the
// application's font until ChooseDialogFont applies the operator's setting.
QFont DialogFont();

// The operator's dialog font from the settings: taken (name, size in points, style 0 regular,
// 1 bold, 2 italic, 3 bold italic) only when the name, after the substitution above, is an
// installed family at a position greater than 0 of the sorted family list. The character set
// is kept for the settings only. True when the font was taken.
bool ChooseDialogFont(const QString& name, int size, int style, int charSet);
// The same for a name as the settings store it (CP932 bytes).
bool ChooseDialogFontFromSettings(const std::string& cp932Name, int size, int style, int charSet);

} // namespace rendo
