#pragma once

#include "TDataKensakuRec.h"
#include "TDataListRec.h"

namespace rendo {

// The display filter of the data selection: whether a loaded top-level row passes the conditions
// (the data kind, or corporations and medical corporations for DATATYPE -13; the name, folded to
// full-width capitals, contained; the person in charge; the version, compared as
// VersionCompareKind says; the code's beginning, in any ASCII case).
bool RowPassesFilter(const TDataListRec& row, const TDataKensakuRec& conditions);

// The conditions the list is shown under: the caller's when it gave any (JYOKENUSE 1), else the
// operator's stored ones, whose filter counts only when they are switched on.
TDataKensakuRec ConditionsInForce(const TDataKensakuRec& stored, const TDataKensakuRec& launch);

// The loaded rows shown under the conditions: the top-level rows that pass, in loaded order (their
// member rows follow them in the grid).
TDataSentakuRecDispArray DisplayedRows(const TDataSentakuRecArray& rows, const TDataKensakuRec& conditions);

} // namespace rendo
