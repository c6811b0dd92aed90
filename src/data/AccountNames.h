#pragma once

#include "AccInfo.h"

#include <string>

namespace rendo {

// Names of the data and code types of a company data set, and the look-ups of account
// codes and total names in the open company database. Texts are CP932.

// "法人", "個人" or "医療法人" for data types 1, 2, 3. Any other type throws
// std::runtime_error (UTF-8 message) saying that this program cannot handle the data type,
// followed by "(DataType=n)".
std::string GetDataTypeName(int dataType);

// The code type's name within the data type ("一般", "不動産", "クリニック", "農業" for
// the individual's code types 1..4; empty for code type 1 of data types 1 and 3). With
// withType, the data type's name, followed by "／" and the code type's name when that is
// not empty. A combination this program cannot handle throws std::runtime_error (UTF-8
// message) ending in "(CodeType=n)" or "(DataType=n)".
std::string GetCodeTypeName(int dataType, int codeType, bool withType);

// The text of the column of ACCTOTALNAME for the group (last row when several), in the
// company transaction; empty when there is none. A database error is reported (where
// "TDM.fnGetAccTotalName"), and so is a column name that is not a plain identifier (it is
// never put into the SQL); empty then.
std::string fnGetAccTotalName(const std::string& group, const std::string& column);

// Internal code and user code of the named account (ACCDEF2 joined to KAMOKUMST); empty
// codes when the name has no row. Runs in the company transaction; database errors pass on
// (EFirebirdError) to the caller.
TSystemCode SetSystemCode(const std::string& accountName);

// The user code of the account code; empty when the code is blank or not found. Database
// errors pass on as with SetSystemCode.
std::string GetKamokuUserCode(const std::string& accountCode);

} // namespace rendo
