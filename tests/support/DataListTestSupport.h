/*
 * Seeds and reads back the system database over the one attachment DM().IBDatabaseDEF, which has
 * to be connected before a call. The seeding functions build an INSERT with named parameters and
 * pass it to RunSql with a lambda that fills them. RunSql commits before it returns, so a
 * transaction started afterwards can see the rows. SqlColumn reads in a transaction of its own and
 * so sees what earlier calls committed.
 */
#pragma once

// Filling and reading the data list tables of a test system database directly, past the
// class under test, through the data module's system attachment.

#include "data/TDM.h"
#include "data/firebird/FbStatement.h"
#include "data/firebird/FbTransaction.h"
#include "util/DateTexts.h"

#include <functional>
#include <string>
#include <vector>

namespace rendo {

// Runs one statement in a transaction of its own.
inline void RunSql(const std::string& sql, const std::function<void(FbStatement&)>& bind = {})
{
    FbTransaction transaction(DM().IBDatabaseDEF);
    transaction.start();
    {
        FbStatement statement(DM().IBDatabaseDEF, transaction);
        statement.setSql(sql);
        // An empty std::function tests false, so SQL without parameters needs no bind argument.
        if (bind) {
            bind(statement);
        }
        statement.execute();
        // The statement is closed, and by the end of the block destroyed, before its transaction
        // ends. If execute throws, the commit below is not reached.
        statement.close();
    }
    transaction.commit();
}

// The first column of every row, as text.
inline std::vector<std::string> SqlColumn(const std::string& sql, const std::function<void(FbStatement&)>& bind = {})
{
    std::vector<std::string> values;
    FbTransaction transaction(DM().IBDatabaseDEF);
    transaction.start();
    {
        FbStatement statement(DM().IBDatabaseDEF, transaction);
        statement.setSql(sql);
        if (bind) {
            bind(statement);
        }
        // open has to leave the cursor on the first row, because column 0 is read before next is
        // called. A query without rows gives an empty vector.
        for (statement.open(); !statement.eof(); statement.next()) {
            values.push_back(statement.fieldAt(0).asText());
        }
    }
    transaction.commit();
    return values;
}

// A slot of DATALIST (place 0) or DATALIST_EX (place above 0).
struct SeedSlot
{
    int rec = 0;
    std::string ent{};
    std::string pas{};
    int nendo = 0;
    const char* kishu = nullptr; // "yyyy/mm/dd"; KIMATU is a year later less a day
    int major = 0;
    int minor1 = 0;
    int minor2 = 0;
    std::string code{};
    // The same group that ServerClientSetup puts into the shared settings and InsertDataListRow
    // writes.
    int group = 10000;
    int netDrive = 0;
    int kyoyuLock = 0;
    int place = 0;
};

// Each slot goes in through its own RunSql call, so when one insert throws, the slots before it
// stay committed and those after it are not tried.
inline void SeedSlots(const std::vector<SeedSlot>& rows)
{
    for (const SeedSlot& slot : rows) {
        const std::string table = slot.place > 0 ? "DATALIST_EX" : "DATALIST";
        // The column DATAPLACEREC and its parameter :PLACE are added under the same condition,
        // place > 0, so the column list and the value list keep the same length and order. Place 2
        // writes to DATALIST_EX with DATAPLACEREC 2; place 0 writes to DATALIST without that
        // column.
        RunSql("INSERT INTO " + table + " (" + (slot.place > 0 ? "DATAPLACEREC," : "") +
                   "REC,GROUPID,ENTTEXT,SHOUGOU,PASNAME,NENDO,KISHU,KIMATU,VER_MAJOR,VER_MINOR1,VER_MINOR2,DATACODE,"
                   "NETDRIVE,KYOYULOCK) VALUES (" +
                   (slot.place > 0 ? ":PLACE," : "") +
                   ":REC,:GROUPID,:ENT,:SHOUGOU,:PAS,:NENDO,:KISHU,:KIMATU,:MAJOR,:MINOR1,:MINOR2,:CODE,:NET,:KYOYU)",
               [&](FbStatement& s) {
                   // PLACE may be bound only when the SQL above contains it, so this test must
                   // match the one that built the text.
                   if (slot.place > 0) {
                       s.param("PLACE").setInteger(slot.place);
                   }
                   // A null kishu is never passed to TextToDate; both dates are then bound as 0.
                   const TDateTime kishu = slot.kishu ? TextToDate(slot.kishu) : 0;
                   s.param("REC").setInteger(slot.rec);
                   s.param("GROUPID").setInteger(slot.group);
                   s.param("ENT").setText(slot.ent);
                   // The entry text "Abc" gives the trade name "Abc KK", which lets a test tell
                   // the two columns apart; an empty entry text leaves both empty.
                   s.param("SHOUGOU").setText(slot.ent.empty() ? "" : slot.ent + " KK");
                   s.param("PAS").setText(slot.pas);
                   s.param("NENDO").setInteger(slot.nendo);
                   s.param("KISHU").setDate(kishu);
                   s.param("KIMATU").setDate(slot.kishu ? kishu + 364 : 0);
                   s.param("MAJOR").setInteger(slot.major);
                   s.param("MINOR1").setInteger(slot.minor1);
                   s.param("MINOR2").setInteger(slot.minor2);
                   s.param("CODE").setText(slot.code);
                   s.param("NET").setInteger(slot.netDrive);
                   s.param("KYOYU").setInteger(slot.kyoyuLock);
               });
    }
}

// A member row of a consolidated data set.
inline void SeedChild(int rec, int rowNo, const std::string& ent, const std::string& pas, int group = 10000,
                      int netDrive = 0)
{
    // ENT appears twice in the statement but is bound once by name, so ENTTEXT and SHOUGOU get the
    // same text, without the " KK" that SeedSlots adds. GASSAN is fixed at 10 for these rows.
    RunSql("INSERT INTO CHILD_DATALIST (REC,ROWNO,GROUPID,ENTTEXT,SHOUGOU,PASNAME,NETDRIVE,GASSAN) "
           "VALUES (:REC,:ROWNO,:GROUPID,:ENT,:ENT,:PAS,:NET,10)",
           [&](FbStatement& s) {
               s.param("REC").setInteger(rec);
               s.param("ROWNO").setInteger(rowNo);
               s.param("GROUPID").setInteger(group);
               s.param("ENT").setText(ent);
               s.param("PAS").setText(pas);
               s.param("NET").setInteger(netDrive);
           });
}

} // namespace rendo
