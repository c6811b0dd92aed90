#pragma once

#include <QIcon>
#include <QString>

namespace rendo {

// The program's icon as the icon theme would find it in hicolor, where the package installs it:
// for each size the package ships (NxN/apps/NAME.png), the file of the first icon theme search
// path (QIcon::themeSearchPaths) that has it (the one place the package puts it; the theme lookup
// would keep both of a size installed twice). Only those few files are looked for, where the theme
// lookup reads the whole index of hicolor first (a few milliseconds at every start). A null icon
// when none is there, as when the program runs from a build tree.
QIcon ProgramIcon(const QString& name);

} // namespace rendo
