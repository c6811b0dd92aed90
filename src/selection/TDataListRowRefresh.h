#pragma once

#include "TDataListRec.h"
#include "data/TDataInfomationRec.h"

#include <string>

namespace rendo {

class TDataInfomation;
class TDataSentakuListCtl;

// Brings one top-level row of the loaded data list up to date with its data folder and writes
// it to the list, under Shared().ConnectionMode: the row takes its data set's own information,
// or becomes a free slot again when the folder has no company database. In stand-alone mode a
// consolidated data set gets its member rows rebuilt from its subfolders, and a shared row held
// here is also written to the shared server list.
//
// Database errors of the data list pass to the caller (EFirebirdError); those of the shared
// server list are ignored.
class TDataListRowRefresh
{
public:
    explicit TDataListRowRefresh(TDataSentakuListCtl& list);

    // Refreshes the row (never a member row itself: its parent is refreshed instead). True when
    // its member rows were replaced or dropped, so that the grid must lay its rows out again.
    bool Refresh(TDataSentakuRec& row);

    // Writes a row to the list: a member row to CHILD_DATALIST (stand-alone only), any other
    // row to DATALIST.
    static void WriteRow(TDataSentakuListCtl& list, TDataListRec& row);
    // Makes a row a free slot: names, codes, dates, versions, locks and kinds cleared, Nendo 1;
    // a shared slot keeps NetDrive and becomes "空き領域" held here.
    static void ClearToFreeSlot(TDataListRec& row);

private:
    void refreshClientServer(TDataSentakuRec& row);
    // True when the member rows changed.
    bool refreshStandAlone(TDataSentakuRec& row);
    // Reads the folder's information and, when its database can be read, writes the database's
    // values back into the folder's information file and copies them into the row. False when
    // the database cannot be read; info then holds what the information file says.
    bool readFolder(TDataInfomation& information, const std::string& folder, TDataListRec& row,
                    TDataInfomationRec& info);
    // The member rows of a consolidated row from the subfolders of its folder that hold a
    // company database, written to CHILD_DATALIST in place of the old ones.
    void rebuildMembers(TDataSentakuRec& row);
    void writeToServerList(const TDataListRec& row);

    TDataSentakuListCtl& m_list;
};

} // namespace rendo
