#pragma once

// Records of the sample company data sets, for tests that need a whole record and care about a
// field or two: build the sample, then change what the test is about.

#include "data/TDataInfomationRec.h"

#include <string>

namespace rendo {

// The information of a company data set as its information file holds it: "A1" (data kind 2,
// code kind 4, person in charge 8) in its fifth year (2023/04/01 to 2024/03/31), data version 15.1.2,
// not in use, update lock, cloud sharing and read-only set. Texts are ASCII, so they are the
// same in CP932.
TDataInfomationRec SampleDataInfo();

// A row of the system database's data list (DATALIST) as a data set of the data selection has
// it: data kind 1, code kind 1, group 10000, in its ninth year (2024-01-01 to 2024-12-31), data
// version 15.0. The entry name is the trade name too.
struct DataListRow
{
    int rec = 1;
    std::string entText; // CP932
    std::string pasName;
    std::string dataCode;
    int dataLock = 0;
};

// Inserts the row through the data module's system attachment, in a transaction of its own.
void InsertDataListRow(const DataListRow& row);

} // namespace rendo
