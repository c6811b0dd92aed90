/*
 * Sets up the Japanese fonts, default locale and Qt translations in that order, so a failed
 * translation load leaves the fonts and the locale in place.
 */
#include "JapaneseDesktop.h"

#include "DialogFont.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace rendo {

bool InstallJapaneseDesktop()
{
    InstallJapaneseFonts();
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    QLocale::setDefault(japanese);
    // Owned by the application, which keeps it installed for its lifetime.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(japanese, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Deleted at once; otherwise its parent, the application, would hold the unused translator
        // until exit.
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace rendo
