#pragma once

#include <QString>
#include <string>

namespace rendo {

// The connection part of the system settings file, without the dialog that later edits it
// (the dialog uses these operations). Every operation opens the file, works on it and lets
// it go; a write replaces the file atomically and is on disk before the operation returns.
// Mode 0 is the section "LOCAL" (stand-alone), any other mode "SERVER" (database server).
class TAppIniSettings
{
public:
    // The file and the account that an absent USER or PASSWORD stands for.
    TAppIniSettings(std::string path, std::string defaultUser, std::string defaultPassword);
    // The system settings file of this process with the product description's account.
    static TAppIniSettings ForApplication();

    const std::string& path() const { return m_path; }

    // A complete file from the shared settings (see WriteDefaultSystemSettings).
    bool WriteDefaultSettings();
    // The section of the current ConnectionMode from the shared settings. Keys that already
    // hold their value are not touched; with none to change the file is not written at all.
    bool SaveConnectionSettings();
    // The section of a mode into the shared settings: DatabaseHost, the hosted-desktop flag,
    // SystemDataFolder, DatabaseUser (upper case) and DatabasePassword (lower case); the
    // user-group flag is reset. False only when the file exists and cannot be read.
    bool ReadConnectionSection(int mode);
    // "APPLICATION" "CONNECT": the last mode used at log-on, 0 when absent or not a number.
    int ReadLastConnectionMode() const;
    // Writes "CONNECT" for the modes of TConnectionMode; any other mode writes nothing (false).
    bool WriteLastConnectionMode(int mode);

    // Why the last write failed.
    QString errorString() const { return m_error; }

private:
    std::string m_path;
    std::string m_defaultUser;
    std::string m_defaultPassword;
    QString m_error;
};

} // namespace rendo
