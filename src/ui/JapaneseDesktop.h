#pragma once

namespace rendo {

// Everything a Japanese Windows desktop gives the windows for free: the Japanese fonts
// (InstallJapaneseFonts), the Japanese locale, and Qt's own texts (file dialog, standard
// buttons, line-edit menu) in Japanese when the translations are installed. Call once, after
// the application object is made. False when the translations were not found (the texts then
// stay in English; nothing else changes).
bool InstallJapaneseDesktop();

} // namespace rendo
