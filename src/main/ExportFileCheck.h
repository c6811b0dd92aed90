#pragma once

#include <QString>
#include <string>

namespace rendo {

// Whether the file page's text names a file the wizard writes: the warning that refuses it, or an empty text
// when it passes. Refused: an empty text, a text without a file name (ending in either separator), and,
// where the system asks for it (checksSystemDrive), a file directly in the system drive's root, compared as
// text with the folder part as typed. The extension is not examined; the place is ExportFilePlaceRefusal's.
QString ExportFileRefusal(const QString& path, const QString& systemDrive, bool checksSystemDrive);

// Who is told to name another file: the wizard's file page or the exporter's --out option.
enum class ExportFileAsker
{
    FilePage,
    OutOption,
    OutDirOption, // a file of --all under --out-dir
};

// Whether the place of the file (a path as the save takes it, links followed) can take it: refused, naming
// it, are a folder that does not exist (or is no folder) and an existing file that is read-only, which is
// never replaced, as a read-only file is not on Windows. Read-only is a file this user may not write; for
// root, who may write any file, one without any write permission. Empty when the place passes; what fails
// beyond these (a full disk, a folder without rights) the save itself reports.
QString ExportFilePlaceRefusal(const std::string& file, ExportFileAsker asker);

// Whether a file stands at the path (links followed), which the export then replaces.
bool ExportFileExists(const std::string& file);

} // namespace rendo
