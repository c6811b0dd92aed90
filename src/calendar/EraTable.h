#pragma once

#include "DateCalc.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rendo {

struct TGengoRec
{
    std::string Name;       // CP932 bytes
    std::string Sign;       // one letter, e.g. "R"
    TDateTime StartDate;    // first day of the era
    std::int32_t StartYear; // Western year in which the era began: era year = Western year - StartYear + 1
};

// Newest era first; the conversion to era dates walks it in this order.
using TGengoArray = std::vector<TGengoRec>;

// The five eras from Meiji to Reiwa, newest first, used when the system database supplies none.
TGengoArray BuiltInEras();

// The process-wide era table, empty until SetEraTable is called. It is set once at start-up, on the main
// thread, before anything reads it; it is not guarded for writes while other threads read.
const TGengoArray& EraTable();

// Installs the rows as given (newest first). An empty table installs BuiltInEras(), because a system
// database without eras must still leave the program with a working calendar.
void SetEraTable(TGengoArray table);

// Back to the empty table, for tests.
void ClearEraTable();

} // namespace rendo
