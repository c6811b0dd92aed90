#include "TAppInfoRec.h"

#include "util/ShiftJisText.h"

#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

namespace rendo {

namespace fs = std::filesystem;

namespace {

int ReadInt(const IniFile& file, const char* section, const char* key, int defaultValue)
{
    const long long value = file.readInteger(section, key, defaultValue);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return defaultValue;
    }
    return static_cast<int>(value);
}

} // namespace

std::string TAppInfoRec::value(std::string_view section, std::string_view key) const
{
    for (const auto& [name, values] : Sections) {
        if (!SameTextAsciiCase(name, section)) {
            continue;
        }
        for (const auto& [valueKey, text] : values) {
            if (SameTextAsciiCase(valueKey, key)) {
                return text;
            }
        }
        // The first section of a name is the one that counts, as for every read.
        break;
    }
    return {};
}

std::string TAppInfoRec::DataInitFileName(int number) const
{
    // A value of the file is never used as a format string: only "%d" is filled in.
    std::string name = ZaimuDataInitFile;
    const std::size_t at = name.find("%d");
    if (at != std::string::npos) {
        name.replace(at, 2, std::to_string(number));
    }
    return name;
}

int ReadAppInfo(const std::string& programPath, TAppInfoRec& rec)
{
    const fs::path folder = fs::path(programPath).parent_path();
    const std::string path = (folder.empty() ? fs::path("AppInfo.ini") : folder / "AppInfo.ini").string();
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (status.type() == fs::file_type::not_found) {
        return kAppInfoMissing;
    }
    if (error || status.type() == fs::file_type::directory || !std::ifstream(path, std::ios::binary)) {
        return kAppInfoUnreadable;
    }

    IniFile file(path);
    file.holdContent();
    auto text = [&file](const char* section, const char* key) { return file.readString(section, key, ""); };
    TAppInfoRec read;
    read.OEM = text("Application", "OEM");
    if (read.OEM.empty()) {
        return kAppInfoNoOem;
    }
    read.RegKey = text("Application", "RegKey");
    read.Since = text("Application", "Since");
    read.VerMajorDiff = ReadInt(file, "Application", "VerMajorDiff", 0);
    read.VerMinorDiff = ReadInt(file, "Application", "VerMinorDiff", 0);
    read.VerRevDiff = ReadInt(file, "Application", "VerRevDiff", 0);
    read.VerTest = text("Application", "VerTest");
    read.SuitochoBlind = ReadInt(file, "Application", "SuitochoBlind", 0);

    read.CompanyName = text("Company", "Name");
    read.CompanyZipCode = text("Company", "ZipCode");
    read.CompanyAddr = text("Company", "Addr");
    read.CompanyTel = text("Company", "TEL");
    read.CompanyFax = text("Company", "FAX");
    read.CompanyMail = text("Company", "Mail");
    read.CompanyUrl = text("Company", "URL");

    read.ZaimuAppName = text("Zaimu", "AppName");
    read.ZaimuAppTitle = text("Zaimu", "AppTitle");
    read.ZaimuAppTitleCL = text("Zaimu", "AppTitle_CL");
    read.ZaimuRegKey = text("Zaimu", "RegKey");
    read.ZaimuHomeDir = text("Zaimu", "HomeDir");
    read.ZaimuShareDir = text("Zaimu", "ShareDir");
    read.ZaimuServerDir = text("Zaimu", "ServerDir");
    read.ZaimuServerTempDir = text("Zaimu", "ServerTempDir");
    read.ZaimuDataDefFile = text("Zaimu", "DataDefFile");
    read.ZaimuDataFile = text("Zaimu", "DataFile");
    read.ZaimuDataBackupFile = text("Zaimu", "DataBackupFile");
    read.ZaimuDataInitFile = text("Zaimu", "DataInitFile");
    read.ZaimuDataIniFile = text("Zaimu", "DataIniFile");
    read.ZaimuDataListCnt = ReadInt(file, "Zaimu", "DataListCnt", 120);

    read.EChoboAppTitle = text("EChobo", "AppTitle");
    read.EChoboDataDir = text("EChobo", "DataDir");
    read.EChoboWriteDirFmt = text("EChobo", "WriteDirFmt");

    read.SuitochoAppTitle = text("Suitocho", "AppTitle");
    read.SuitochoRegKey = text("Suitocho", "RegKey");
    read.SuitochoDataDir = text("Suitocho", "DataDir");
    read.SuitochoDataBackupFile = text("Suitocho", "DataBackupFile");

    read.MenuDataCon = text("Menu", "DataCon");
    read.MenuDataCon01 = text("Menu", "DataCon01");
    read.MenuDataCon02 = text("Menu", "DataCon02");
    read.MenuDataCon03 = text("Menu", "DataCon03");

    // An empty value would leave no account to connect with: the default stands then.
    if (std::string user = text("Database", "User"); !user.empty()) {
        read.DatabaseUser = std::move(user);
    }
    if (std::string password = text("Database", "Password"); !password.empty()) {
        read.DatabasePassword = std::move(password);
    }

    for (const std::string& section : file.sectionNames()) {
        read.Sections.emplace_back(section, file.readSection(section));
    }
    rec = std::move(read);
    return kAppInfoRead;
}

TAppInfoRec& AppInfo()
{
    static TAppInfoRec rec;
    return rec;
}

} // namespace rendo
