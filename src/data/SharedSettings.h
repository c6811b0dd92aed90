#pragma once

#include <cstdint>
#include <string>

namespace rendo {

// The process-wide values that every layer reads by these names. The shell fills them at
// start-up, the log-on and the data selection update a few; everything else only reads.
// Paths are native paths without a trailing separator, except folders that name a place
// on a database server, which are the server's and kept as given.
struct TSharedSettings
{
    int EditionKind = 0;
    std::string ProgramFolder;
    std::string ProductRootFolder;
    std::string AppDataFolder;
    std::string UserDataFolder;
    std::string TempFolder;
    std::string SystemFolder;
    std::string WindowsUserName;
    std::string ComputerName;
    std::string SystemDataFolder;
    std::string DatabaseHost;
    std::string DatabaseUser;
    // Kept in memory only; never logged or shown.
    std::string DatabasePassword;
    std::string CurrentDataPath;
    int ConnectionMode = 0; // 0 stand-alone, 1 client of a database server, 2 the third mode
    std::int32_t GroupId = 10000;
    std::string ProgramName;
    std::int32_t OperatorCode = 0;
    // Of the logged-on operator (OPERATOR.OPNAME, JOBLEVEL, JIMUSHO), set by the log-on.
    std::string OperatorName;
    std::int32_t OperatorJobLevel = 0;
    bool OperatorJimusho = false;
    std::string RegisteredDataPath;
    int CurrentDataPlace = 0;
    bool AutoSharedTransfer = false;
    int FixedSlotCount = 120;
    std::string CompanyDbFileName = "vxacc.fdb";
    std::string SystemDbFileName = "vxaccdef.fdb";
    bool DataDamageFound = false;
    // The application's version text, for the error log.
    std::string AppVersion;
};

// The one instance of the process.
TSharedSettings& Shared();

} // namespace rendo
