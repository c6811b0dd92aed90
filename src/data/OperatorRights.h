#pragma once

#include <cstdint>

namespace rendo {

// True when per-data rights do not apply to the logged-on operator: the rights check is
// switched off for the office (SysDef().NoRightsCheck), the operator has the office flag
// (Shared().OperatorJimusho) or job level 9 (Shared().OperatorJobLevel).
bool IsUnrestrictedOperator();

// True when the operator (a full operator code) may process the open data set (a licensed
// branch row in OPDEFSISETU joined with OPLICENSE), or is unrestricted. Errors are reported;
// false.
bool fnGetExistsOpeDefSisetu(std::int32_t operatorCode);

// True when the operator may process every branch of the open data set (always for a
// company without branches).
bool HasAllSitenRights(std::int32_t operatorCode);

} // namespace rendo
