#pragma once

#include "RegistryValue.h"

#include <cstdint>
#include <optional>
#include <string>

namespace rendo {

// The system registry: typed settings per operator in SYSREG of the system database, and the
// numbered system rows of SYSTEMINI. The operations run in the system transaction, started
// here when not active and ended here only then. Database errors are reported (error log and
// message) and the failure value returned, except where stated.

// The value of the key for the operator, read as `type`; a missing key is created with the
// default text. Nothing after an error.
std::optional<TRegValue> funcGetSysReg(const std::string& key, const std::string& type, std::int32_t operatorCode,
                                       const std::string& defaultText);
// The same for OperatorCode.
std::optional<TRegValue> funcGetSysReg(const std::string& key, const std::string& type, const std::string& defaultText);
// Writes the value as text of the type. False after an error.
bool funcPutSysReg(const std::string& key, const std::string& type, std::int32_t operatorCode, const TRegValue& value);
bool funcPutSysReg(const std::string& key, const std::string& type, const TRegValue& value);

struct TSystemIniRec
{
    std::int32_t REC = 0;
    std::int32_t RESERVE1 = 0;
    std::int32_t RESERVE2 = 0;
    std::int32_t RESERVE3 = 0;
    std::int32_t RESERVE4 = 0;
    std::int32_t RESERVE5 = 0;
    std::string SSTR;

    friend bool operator==(const TSystemIniRec&, const TSystemIniRec&) = default;
};

// Fills the record from the row (zeros and empty text when the row is missing); true. Inside a
// transaction the caller started, a database error passes on to the caller; otherwise it is
// reported, and the result is false.
bool GetSysIni(std::int32_t row, TSystemIniRec& record);
// Writes the record to its row (updated or inserted); true when written. Errors as GetSysIni.
bool SetSysIni(const TSystemIniRec& record);

} // namespace rendo
