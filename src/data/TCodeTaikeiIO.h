#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace rendo {

// One row of the account code system table USERCODE. Texts are CP932.
struct TCodeTaikeiRec
{
    std::int32_t RecNo = 0;
    std::string Name;
    std::int32_t DataType = 0;
    std::int32_t CodeType = 0;
    std::array<std::string, 8> IniDat; // INIDAT1 to INIDAT8
};

// Reads and repairs the code system table of the open company database, in the company
// transaction, for the database upgrade.
class TCodeTaikeiIO
{
public:
    // Every row by RECNO. A database error is reported (where "TCodeTaikeiIO.Read"); false.
    bool Read(std::vector<TCodeTaikeiRec>& rows);
    // Stores the row under its RECNO, adding it when missing. A database error is reported
    // (where "TCodeTaikeiIO.Write") and what was started here rolled back; false.
    bool Write(const TCodeTaikeiRec& row);
    // Gives every row the company's data type and code type. A database error is reported
    // (where "TCodeTaikeiIO.RepairKubun") and what was started here rolled back; false.
    bool RepairKubun(std::int32_t dataType, std::int32_t codeType);
};

} // namespace rendo
