#pragma once

#include "util/IniFile.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rendo {

// The product description, read from "AppInfo.ini" beside the program. Every value is text
// as the file holds it (CP932); a missing key reads as empty, an integer that is not a number
// as 0 (DataListCnt: 120).
struct TAppInfoRec
{
    // [Application]
    std::string OEM;
    std::string RegKey;
    std::string Since;
    int VerMajorDiff = 0;
    int VerMinorDiff = 0;
    int VerRevDiff = 0;
    std::string VerTest;
    int SuitochoBlind = 0;

    // [Company]: the maker's contact data.
    std::string CompanyName;
    std::string CompanyZipCode;
    std::string CompanyAddr;
    std::string CompanyTel;
    std::string CompanyFax;
    std::string CompanyMail;
    std::string CompanyUrl;

    // [Zaimu]: the accounting product.
    std::string ZaimuAppName;
    std::string ZaimuAppTitle;
    std::string ZaimuAppTitleCL;
    std::string ZaimuRegKey;
    std::string ZaimuHomeDir;
    std::string ZaimuShareDir;
    std::string ZaimuServerDir;
    std::string ZaimuServerTempDir;
    std::string ZaimuDataDefFile;
    std::string ZaimuDataFile;
    std::string ZaimuDataBackupFile;
    std::string ZaimuDataInitFile; // one "%d" for the template number
    std::string ZaimuDataIniFile;
    int ZaimuDataListCnt = 120;

    // [EChobo]
    std::string EChoboAppTitle;
    std::string EChoboDataDir;
    std::string EChoboWriteDirFmt;

    // [Suitocho]
    std::string SuitochoAppTitle;
    std::string SuitochoRegKey;
    std::string SuitochoDataDir;
    std::string SuitochoDataBackupFile;

    // [Menu]
    std::string MenuDataCon;
    std::string MenuDataCon01;
    std::string MenuDataCon02;
    std::string MenuDataCon03;

    // [Database]: the account the programs connect with, unless the system settings file
    // names another. These two values are the installation's defaults when absent.
    std::string DatabaseUser = "STELKO";
    std::string DatabasePassword = "vorapt";

    // Every section of the file with its keys in file order, the further keys of the maker's
    // other products included.
    std::vector<std::pair<std::string, std::vector<IniFile::KeyValue>>> Sections;

    // The value of any key (first of duplicates; names without regard to ASCII case), empty
    // when absent.
    std::string value(std::string_view section, std::string_view key) const;
    // The template backup name for a number: the first "%d" of DataInitFile replaced by it.
    std::string DataInitFileName(int number) const;
};

enum : int
{
    kAppInfoRead = 1,
    kAppInfoMissing = 0,
    kAppInfoNoOem = -1,
    kAppInfoUnreadable = -10,
};

// Reads "AppInfo.ini" from the folder of the program file into rec: 1 read, 0 the file is
// absent, -1 OEM is empty, -10 the file cannot be read.
int ReadAppInfo(const std::string& programPath, TAppInfoRec& rec);

// The product description of this process, filled by the start-up.
TAppInfoRec& AppInfo();

} // namespace rendo
