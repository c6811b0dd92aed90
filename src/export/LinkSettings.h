#pragma once

#include "util/IniFile.h"

#include <QString>
#include <string>
#include <string_view>

namespace rendo {

// What the link settings remember of one link kind between runs.
struct LinkSettingsValues
{
    std::string DataKey;     // "DATA", CP932 bytes, kept as read
    std::string CompanyName; // "KOMONSAKI", CP932 bytes
    std::string ExportFile;  // "EXPORTFILE": a native path here, its CP932 form in the file
};

// The link settings file "Mirabos.ini": one section per link kind code. A kind code outside
// the table has no section, reads empty values and writes nothing. Every write replaces
// the file atomically.
class LinkSettings
{
public:
    LinkSettings(std::string file, std::string_view kindCode);

    // The section of a kind code ("GC_G" → "GROUPTSUSAN_G"); empty outside the table.
    static std::string SectionOf(std::string_view kindCode);

    const std::string& file() const { return m_ini.path(); }
    const std::string& section() const { return m_section; }

    // EXPORTFILE only with withExportFile (otherwise ExportFile stays empty); absent keys
    // and an absent file read as empty.
    LinkSettingsValues read(bool withExportFile) const;
    // DATA and KOMONSAKI, and EXPORTFILE only with withExportFile, in one replacement of
    // the file. False when the file could not be written (errorString() tells why). A path
    // that has no CP932 form is stored empty rather than as a different path.
    bool write(const LinkSettingsValues& values, bool withExportFile);
    QString errorString() const { return m_ini.errorString(); }

private:
    IniFile m_ini;
    std::string m_section;
};

} // namespace rendo
