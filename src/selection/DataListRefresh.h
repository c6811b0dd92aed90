#pragma once

#include "data/TDataInfomationRec.h"

#include <string>

namespace rendo {

class TDataSetBookkeeping;

// Brings the data list row of a data set up to date with the data set's own information
// when the data set is closed: the row of the path (empty: Shared().CurrentDataPath) in
// Shared().CurrentDataPlace gets the group, code, company name, fiscal year and period,
// kinds, person in charge, version, consolidation kind and cloud flag of rec; its name
// stays. Nothing happens when the path has no row. Errors are reported, never raised. The
// system database is connected for the call when it is not.
void RefreshDataListRow(const std::string& path, const TDataInfomationRec& rec);

// Lets the closing bookkeeping refresh the data list through RefreshDataListRow.
void InstallDataListRefresh(TDataSetBookkeeping& bookkeeping);

} // namespace rendo
