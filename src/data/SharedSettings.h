#pragma once

#include "TConnectionMode.h"

#include <cstdint>
#include <string>
#include <vector>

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
    // CP932, as every data text; shown in the framework's messages.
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

    // Places recorded by the start-up: the product root's "print", "help" and "sql", the
    // application data's "ini", "log" and "temp", and the electronic book's temporary folder.
    std::string PrintFolder;
    std::string HelpFolder;
    std::string SqlFolder;
    std::string IniFolder;
    std::string LogFolder;
    std::string AppTempFolder;
    std::string EChoboTempFolder;
    // Copied from the product description (AppInfo.ini); CP932 names.
    std::string AppName;  // base name of the system settings file
    std::string AppTitle; // the accounting product's display name
    std::string HomeDirName;
    std::string ShareDirName;
    std::string ServerDirName;
    std::string ServerTempDirName;
    std::string CompanyBackupFileName;
    std::string DataInfoFileName = "vxacc.ini";
    // The template backups of new data sets, for the numbers 11, 21, 22, 23 and 31.
    std::vector<std::string> TemplateBackupFileNames;
    // The data selection list's three colours, 0xRRGGBB; another set for edition 1.
    std::uint32_t DataListColor1 = 0xFFF0E1;
    std::uint32_t DataListColor2 = 0xFFC78E;
    std::uint32_t DataListColor3 = 0xFF6B24;
    // The system settings file's flags GOGLOBAL (hosted desktop) and GROUP (user group).
    bool HostedDesktop = false;
    bool UserGroupMode = false;
    // Of the logged-on operator, set by the log-on.
    std::int32_t OperatorPlainCode = 0;
    std::int32_t OperatorOkiniiri = 0;
    bool OperatorMyNumberAdmin = false;
    bool OperatorShonin = false;
    // Client/server only: the drive of SystemDataFolder + the server temporary folder name.
    std::string ServerTempFolder;
    // Recorded by the start-up for the framework's window layout: the Windows major version the
    // machine stands for, and the menu, caption and frame heights of the windows with the frame
    // allowance (0 when the frame is below 5, else twice its excess over 4). The heights stay 0
    // in a program without windows.
    int WindowsMajor = 0;
    int MenuHeight = 0;
    int CaptionHeight = 0;
    int FrameHeight = 0;
    int FrameAllowance = 0;
};

// The one instance of the process.
TSharedSettings& Shared();

} // namespace rendo
