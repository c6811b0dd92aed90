#include "AppIniCreate.h"

#include "data/SharedSettings.h"
#include "shell/SettingsText.h"
#include "shell/SystemSettings.h"
#include "shell/TAppInfoRec.h"
#include "util/IniFile.h"

#include <climits>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <system_error>
#include <utility>
#include <vector>

namespace rendo {

namespace fs = std::filesystem;

namespace {

const char* SectionOf(int mode)
{
    return mode == TConnectionMode::StandAlone ? "LOCAL" : "SERVER";
}

const char* YesNo(bool flag)
{
    return flag ? "YES" : "NO";
}

bool Readable(const std::string& path)
{
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (status.type() == fs::file_type::not_found) {
        return true; // every value reads as its default
    }
    return !error && status.type() != fs::file_type::directory && std::ifstream(path, std::ios::binary).good();
}

} // namespace

TAppIniSettings::TAppIniSettings(std::string path, std::string defaultUser, std::string defaultPassword)
    : m_path(std::move(path)), m_defaultUser(std::move(defaultUser)), m_defaultPassword(std::move(defaultPassword))
{
}

TAppIniSettings TAppIniSettings::ForApplication()
{
    return TAppIniSettings(SystemSettingsPath(), AppInfo().DatabaseUser, AppInfo().DatabasePassword);
}

bool TAppIniSettings::WriteDefaultSettings()
{
    m_error.clear();
    return WriteDefaultSystemSettings(m_path, &m_error);
}

bool TAppIniSettings::SaveConnectionSettings()
{
    const TSharedSettings& shared = Shared();
    const bool local = shared.ConnectionMode == TConnectionMode::StandAlone;
    // A local folder is written as the file holds text; a server's folder is the server's own.
    const std::string folder = local ? FolderSettingText(shared.SystemDataFolder) : shared.SystemDataFolder;
    const char* section = SectionOf(shared.ConnectionMode);
    IniFile file(m_path);
    file.setCreateMode(S_IRUSR | S_IWUSR);
    // A key that already holds its value is left alone, line and all: saving what was read
    // leaves the file as it was.
    std::vector<IniFile::KeyValue> changed;
    for (IniFile::KeyValue value : std::vector<IniFile::KeyValue>{{"HOSTNAME", shared.DatabaseHost},
                                                                  {"GOGLOBAL", YesNo(shared.HostedDesktop)},
                                                                  {"GROUP", YesNo(shared.UserGroupMode)},
                                                                  {"SYSDIR", folder},
                                                                  {"USER", shared.DatabaseUser},
                                                                  {"PASSWORD", shared.DatabasePassword}}) {
        // No value holds a line break, so an absent key never matches.
        if (file.readString(section, value.first, "\n") != value.second) {
            changed.push_back(std::move(value));
        }
    }
    const bool written = changed.empty() || file.writeValues({{section, std::move(changed)}});
    m_error = written ? QString() : file.errorString();
    return written;
}

bool TAppIniSettings::ReadConnectionSection(int mode)
{
    if (!Readable(m_path)) {
        return false;
    }
    IniFile file(m_path);
    file.holdContent();
    const char* section = SectionOf(mode);
    TSharedSettings& shared = Shared();
    shared.DatabaseHost = file.readString(section, "HOSTNAME", "");
    shared.HostedDesktop = UpperSettingText(file.readString(section, "GOGLOBAL", "NO")) == "YES";
    // Folders keep their letter case: the file systems here tell "Data" from "DATA".
    const std::string folder = file.readString(section, "SYSDIR", "");
    shared.SystemDataFolder = mode == TConnectionMode::StandAlone ? NativeFolder(folder) : folder;
    shared.DatabaseUser = UpperSettingText(file.readString(section, "USER", m_defaultUser));
    shared.DatabasePassword = LowerSettingText(file.readString(section, "PASSWORD", m_defaultPassword));
    shared.UserGroupMode = false;
    return true;
}

int TAppIniSettings::ReadLastConnectionMode() const
{
    const long long mode = IniFile(m_path).readInteger("APPLICATION", "CONNECT", 0);
    return mode >= INT_MIN && mode <= INT_MAX ? static_cast<int>(mode) : 0;
}

bool TAppIniSettings::WriteLastConnectionMode(int mode)
{
    if (mode < TConnectionMode::StandAlone || mode > TConnectionMode::Third) {
        return false;
    }
    IniFile file(m_path);
    file.setCreateMode(S_IRUSR | S_IWUSR);
    const bool written = file.writeInteger("APPLICATION", "CONNECT", mode);
    m_error = written ? QString() : file.errorString();
    return written;
}

} // namespace rendo
