#pragma once

#include <QString>
#include <string>

namespace rendo {

// The system settings file that the accounting product and this program share:
// AppDataFolder + "/" + AppName + ".ini", sections "APPLICATION", "LOCAL" and "SERVER". It
// holds the database password, so a new file is readable by its owner only.

// The file's path from the shared settings.
std::string SystemSettingsPath();

// Writes a complete file from the shared settings (in stand-alone mode DatabaseHost is
// cleared first): "DATABASE" and "MAINFORM" removed, "APPLICATION" with the window placement
// of a new installation and "CONNECT" 0, "LOCAL" with the current account and folder,
// "SERVER" with the account and no host or folder. Other keys and sections stay. False when
// the file could not be written (error tells why).
bool WriteDefaultSystemSettings(const std::string& path, QString* error = nullptr);

} // namespace rendo
