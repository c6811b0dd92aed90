#include "SystemSettings.h"

#include "SettingsText.h"
#include "data/SharedSettings.h"
#include "util/IniFile.h"

#include <sys/stat.h>

namespace rendo {

namespace {

const char* YesNo(bool flag)
{
    return flag ? "YES" : "NO";
}

} // namespace

std::string SystemSettingsPath()
{
    return Shared().AppDataFolder + "/" + NativeFolder(Shared().AppName) + ".ini";
}

bool WriteDefaultSystemSettings(const std::string& path, QString* error)
{
    TSharedSettings& shared = Shared();
    if (shared.ConnectionMode == TConnectionMode::StandAlone) {
        shared.DatabaseHost.clear();
    }
    IniFile file(path);
    file.setCreateMode(S_IRUSR | S_IWUSR);
    const bool written =
        file.eraseSection("DATABASE") && file.eraseSection("MAINFORM") &&
        file.writeValues({
            {"APPLICATION", {{"TOP", "0"}, {"LEFT", "0"}, {"WIDTH", "1024"}, {"HEIGHT", "738"}, {"CONNECT", "0"}}},
            {"LOCAL",
             {{"HOSTNAME", shared.DatabaseHost},
              {"GOGLOBAL", YesNo(shared.HostedDesktop)},
              {"GROUP", YesNo(shared.UserGroupMode)},
              {"SYSDIR", FolderSettingText(shared.SystemDataFolder)},
              {"USER", shared.DatabaseUser},
              {"PASSWORD", shared.DatabasePassword}}},
            {"SERVER",
             {{"HOSTNAME", ""},
              {"GOGLOBAL", "NO"},
              {"GROUP", "NO"},
              {"SYSDIR", ""},
              {"USER", shared.DatabaseUser},
              {"PASSWORD", shared.DatabasePassword}}},
        });
    if (!written && error) {
        *error = file.errorString();
    }
    return written;
}

} // namespace rendo
