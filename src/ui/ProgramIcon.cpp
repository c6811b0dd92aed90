#include "ProgramIcon.h"

#include <QFileInfo>

namespace rendo {

QIcon ProgramIcon(const QString& name)
{
    // The sizes the package renders from its drawing; a scalable drawing needs an icon engine
    // for SVG, which the theme lookup would not use without one either.
    static constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256};
    const QStringList searchPaths = QIcon::themeSearchPaths();
    QIcon icon;
    for (const int size : kSizes) {
        const QString file = QStringLiteral("/hicolor/%1x%1/apps/%2.png").arg(size).arg(name);
        for (const QString& path : searchPaths) {
            if (QFileInfo(path + file).isFile()) {
                icon.addFile(path + file, QSize(size, size));
                break;
            }
        }
    }
    return icon;
}

} // namespace rendo
