#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rendo {

// A data set on the shared server (a row of SERVERDATALIST); texts are CP932.
struct TServerDataRec
{
    std::string DriveLetter;
    std::int32_t Rec = 0;
    std::string EntText;
    std::string Shougou;
    std::int32_t Nendo = 0;
    std::string PasName;
};

// The data sets the shared server keeps for the operator's group, read from the open system
// database of the data module: the slots of Shared().GroupId that hold a data set (ENTTEXT not
// empty), by drive letter and REC.
class TServerDataList
{
public:
    // Reads the list again. False on a database error (reported); the list is then empty.
    bool Load();

    const std::vector<TServerDataRec>& Rows() const { return m_rows; }

private:
    std::vector<TServerDataRec> m_rows;
};

} // namespace rendo
