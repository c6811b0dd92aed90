#pragma once

#include "TDataKensakuRec.h"

#include <QStringList>
#include <cstdint>
#include <optional>

namespace rendo {

// The launch parameters of the data selection, read from its parameter lines ("key=value", keys
// in any case, the first line of a key counts; lines without "=" are ignored).
struct TDataSentakuParams
{
    // "SyoriType", when a number from 0 to 5.
    std::optional<int> ProcessKind;
    // "FormStyle"; 0 when it is no number.
    std::optional<int> FormStyle;
    // The operator's conditions: with "JyokenSet" present they apply (JYOKENUSE 1) with
    // "DataType", "CodeType" (0 when no number) and the last of the version lines "DataVer",
    // "DataVerMajor", "DataVerMore".
    TDataKensakuRec Conditions;

    // Throws std::out_of_range, with the message for the user, for a "SyoriType" above 5.
    static TDataSentakuParams Parse(const QStringList& lines, std::int32_t operatorCode);
};

} // namespace rendo
