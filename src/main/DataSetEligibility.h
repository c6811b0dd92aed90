#pragma once

#include <QString>
#include <optional>
#include <string>

namespace rendo {

struct TDataListRec;

// Why the wizard's selection would not offer a data-list row, or nothing when it would: the data
// of a corporation or a medical corporation, of the program's data version (major), and not a
// member of consolidated data. requiredVersion is the product version the refusal names.
std::optional<QString> NotOfferedReason(const TDataListRec& row, int major, const std::string& requiredVersion);

// The row's data version as three numbers (the list's version text names the product version).
QString DataVersionText(const TDataListRec& row);

} // namespace rendo
