#pragma once

#include <QString>

namespace rendo {

// Whether the file page's text names a file the wizard writes: the warning that refuses it, or an empty text
// when it passes. Refused: an empty text, a text without a file name (ending in either separator), and,
// where the system asks for it (checksSystemDrive), a file directly in the system drive's root, compared as
// text with the folder part as typed. Neither the extension nor the folder's existence is examined.
QString ExportFileRefusal(const QString& path, const QString& systemDrive, bool checksSystemDrive);

} // namespace rendo
