#pragma once

#include "RegistryValue.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace rendo {

// The operator's settings: the SYSDEF row, the flags packed in its Reserve2 and Reserve4, the
// office rows of SYSTEMINI and the operator's system-registry values. Loaded once after log-on
// (fnGetSysDef) and stored back by fnPutSysDef. DataDir, the data-place setting and the first
// flag of Reserve4 live in the shared settings (CurrentDataPath, CurrentDataPlace,
// AutoSharedTransfer) because other layers read them there.
struct TSysDefRec
{
    // Text columns.
    std::string PrinterName;
    std::string FontName;
    std::string ZenkaiDrive;
    std::string SSTR;
    // Every integer column that is read and stored, by its column name (MFLEFT, CLIENTCOLOR,
    // RESERVE1 ...); see SysDefIntegerColumns().
    std::map<std::string, std::int32_t> Values;
    std::int32_t value(const std::string& column) const;

    // Reserve2 bits 1 and 2.
    std::array<bool, 2> Reserve2Flags{};
    // Reserve4 bits 1 to 11 (index 0 is bit 1, kept in AutoSharedTransfer; indexes 4 and 5,
    // bits 5 and 6, are unused: those bits hold Reserve4Choice).
    std::array<bool, 11> Reserve4Flags{};
    // 1 for bit 5, 2 for bit 6, else 0.
    int Reserve4Choice = 0;

    // SYSTEMINI row 10: the office; row 20: the rights check switched off.
    std::string OfficeName;
    std::string OfficeAddress;
    std::string OfficeTel;
    std::array<std::int32_t, 3> OfficeReserve{};
    bool NoRightsCheck = false;

    // System-registry values by key (UTF-8, as the keys are written in the source).
    std::map<std::string, TRegValue> Registry;
    std::int64_t registryInteger(const std::string& key) const;
    std::string registryText(const std::string& key) const;

    // The colours a new operator's row gets for ClientColor2, TotalColor and ActiveColor.
    std::int32_t NewClientColor2 = 14807295;
    std::int32_t NewTotalColor = 9357311;
    std::int32_t NewActiveColor = 2386943;
};

// The settings of the process.
TSysDefRec& SysDef();

// The integer columns of SYSDEF that are read and stored, in order.
const std::array<const char*, 59>& SysDefIntegerColumns();

// Receives the operator's dialog font (name as CP932 bytes, size, style 0 to 3, character set)
// each time fnGetSysDef loads the settings; the windowed program installs the choice of its
// dialog font here, a program without windows installs nothing.
using DialogFontReceiver = std::function<void(const std::string& name, int size, int style, int charSet)>;
void SetDialogFontReceiver(DialogFontReceiver receiver);

// Loads the settings of OperatorCode, creating the operator's row with its defaults first when
// it is missing. A database error is reported; false.
bool fnGetSysDef();
// Stores the settings of OperatorCode and the registry values. A database error is reported;
// false.
bool fnPutSysDef();

} // namespace rendo
