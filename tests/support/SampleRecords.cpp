/*
 * Supplies fixed sample values, as a record in memory and as a row inserted with RunSql. The two
 * are independent: their years, kinds and versions differ.
 */
#include "SampleRecords.h"

#include "DataListTestSupport.h"

namespace rendo {

// Returns a fresh copy each time, so a test may change its fields freely. Members not assigned
// here keep the defaults of TDataInfomationRec.
TDataInfomationRec SampleDataInfo()
{
    TDataInfomationRec info;
    info.DataListName = "From info";
    info.Code = "A1";
    info.Shougou = "Info KK";
    info.Nendo = 5;
    info.Kishu = "2023/04/01";
    info.Kimatu = "2024/03/31";
    info.DataKbn = 2;
    info.CodeKbn = 4;
    info.Tanto = 8;
    info.VerMajor = 15;
    info.VerMinor1 = 1;
    info.VerMinor2 = 2;
    info.VerName = "Ver";
    info.UpdateLock = 1;
    info.CloudShare = 1;
    info.ReadOnly = 1;
    return info;
}

void InsertDataListRow(const DataListRow& row)
{
    // Only five values come from the row; the rest are literals in the SQL. E is bound once and
    // fills both ENTTEXT and SHOUGOU. Columns not listed, such as NETDRIVE and VER_MINOR2, are
    // left to the table's defaults.
    RunSql("INSERT INTO DATALIST (REC, GROUPID, ENTTEXT, SHOUGOU, PASNAME, DATATYPE, CODETYPE, NENDO, KISHU, "
           "KIMATU, DATALOCK, VER_MAJOR, VER_MINOR1, DATACODE) VALUES (:REC, 10000, :E, :E, :P, 1, 1, 9, "
           "'2024-01-01', '2024-12-31', :LOCK, 15, 0, :CODE)",
           [&](FbStatement& s) {
               s.param("REC").setInteger(row.rec);
               s.param("E").setText(row.entText);
               s.param("P").setText(row.pasName);
               s.param("LOCK").setInteger(row.dataLock);
               s.param("CODE").setText(row.dataCode);
           });
}

} // namespace rendo
