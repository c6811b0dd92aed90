#pragma once

#include "TDataListRec.h"
#include "data/TDataInfomationRec.h"
#include "data/TDataSession.h"
#include "data/firebird/FbStatement.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace rendo {

// How an operation of the data list ends when it fails (defined with the operations).
struct DataListFailureRule;

// The data list of the system database: one row per data slot (DATALIST for the standard data
// place, DATALIST_EX for the others) and the member rows of consolidated data sets
// (CHILD_DATALIST). The one class that reads and writes these tables.
//
// Works on DM()'s system database, which must be connected, and its transaction: an operation
// starts the transaction when none is active and commits what it started, or joins its caller's
// and leaves it alone. Every query keeps to the group of the session the list was made with;
// the connection mode is the session's until setConnectionMode says otherwise.
//
// Errors: a failing operation closes its cursor and rolls back what it started, except the reads
// GetDataListRecord, GetDataFolderName and IsDataPathToroku, which commit it. A database error
// is then logged under "TDataSentakuListCtl.<operation>" and shown with the operation's message
// (ConvLocalPathToSharePath, GetLocalPathToData and HasNoNamedData log it only), another error
// is shown, and the operation gives its failure value; with reportErrors false the error is
// raised to the caller instead. FindRecByPath drops its errors; CompactRecNumbers passes them on.
// After a failed Execute the result holds the rows read so far; a failed write leaves the tables
// as they were (unless it joined its caller's transaction, which the caller then ends).
//
// Paths: PASNAME is compared without regard to ASCII case and separator ("/" or "\"), in this
// program rather than by the database's UPPER, which fails on rows holding CP932 extension
// characters.
class TDataSentakuListCtl
{
public:
    // How GetDataListRecord finds its row.
    enum LookupKind
    {
        ByRec = 0,  // REC, and ROWNO for a member row
        ByPath = 1, // PASNAME
    };

    // The list of the session of this process now (TDataSession::Current()).
    TDataSentakuListCtl();
    explicit TDataSentakuListCtl(TDataSession session);
    ~TDataSentakuListCtl();
    TDataSentakuListCtl(const TDataSentakuListCtl&) = delete;
    TDataSentakuListCtl& operator=(const TDataSentakuListCtl&) = delete;

    const TDataSession& session() const { return m_session; }
    // The connection mode the list works under (the session's until set).
    void setConnectionMode(int mode) { m_session.ConnectionMode = mode; }
    int connectionMode() const { return m_session.ConnectionMode; }
    // The instance of the shared data dialog: every data-list operation then succeeds at once.
    void setServerList(bool on) { m_serverList = on; }
    bool serverList() const { return m_serverList; }

    // Stand-alone: always the standard place 0; otherwise the given place (DATALIST_EX above 0).
    void SetDataPlace(int place);
    // The connection mode and the data place this run has logged on with (the shared settings').
    void UseRunsPlace();
    int dataPlace() const { return m_dataPlace; }
    const std::string& tableName() const { return m_tableName; }
    // From the layout version of the system database: CLOUD from 11.0.1, READ_ONLY from 12.0.0.
    bool hasCloudColumn();
    bool hasReadOnlyColumn();

    // Loads every row of the group, sorted by order kind (0 the caller's ORDER BY text, 1 REC,
    // 2 name, 3 fiscal year, 4 period, 5 folder, 6 version, 7 code; from 2 on the named rows
    // sorted, then the free slots), and every member row under its parent.
    void Execute(int action, int orderKind, const std::string& orderBy, bool descending);
    const TDataSentakuRecArray& Result() const { return m_result; }
    TDataSentakuRecArray& Result() { return m_result; }
    std::int32_t ResultCount() const { return static_cast<std::int32_t>(m_result.size()); }
    // All member rows, also those whose parent is not loaded.
    const TDataListArray& ChildResult() const { return m_childResult; }
    std::int32_t ChildResultCount() const { return static_cast<std::int32_t>(m_childResult.size()); }
    void ClearResult();

    // Fills row from the table, found by REC (and ROWNO, from CHILD_DATALIST, for a member row) or
    // by PasName; a row that is not found comes back with Rec 0.
    void GetDataListRecord(int kind, TDataListRec& row, bool reportErrors);
    // Client/server only: appends the row under the next REC, stored in row.Rec.
    bool InsertDataListRecord(TDataListRec& row, bool reportErrors);
    // Writes every column of the row. False for REC 0 or an empty PasName. In client/server
    // mode a slot whose PASNAME another computer has changed meanwhile is left alone (true).
    bool UpdateDataListRecord(TDataListRec& row, int unused, bool reportErrors);
    // Removes the rows of this PASNAME above the fixed slots, then the row's member rows.
    bool DeleteDataListRecord(const TDataListRec& row, bool reportErrors);

    void GetDataListChildRecord(TDataListRec& row, bool reportErrors);
    // Stand-alone only: inserts or updates the member row (REC, ROWNO, GROUPID).
    bool UpdateDataListChildRecord(const TDataListRec& row, bool reportErrors);
    // The member row, or with all every member row of its REC.
    bool DeleteDataListChildRecord(const TDataListRec& row, bool all, bool reportErrors);

    // The shared server's entry of a shared row (NetDrive 1): the SERVERDATALIST row of the group
    // whose folder is the row's PasName takes the row's columns (those the server list has). A
    // folder the server list does not hold is left alone (true): the shared transfer makes those.
    bool UpdateServerDataListRecord(const TDataListRec& row, bool reportErrors);

    // The highest REC of the group plus the increment; 0 after an error.
    int GetDataFolderName(int increment);
    // True when a row of the group has this folder.
    bool IsDataPathToroku(const std::string& path);
    // The folder registered for a local path: the path itself when registered, else the folder
    // of the slot whose local working copy it is, with that slot's KYOYULOCK and NETDRIVE.
    bool ConvLocalPathToSharePath(const std::string& localPath, std::string& sharePath, std::int32_t& kyoyuLock,
                                  std::int32_t& netDrive);
    // Sets row.PasName to the registered folder of path (itself, or the slot whose local working
    // copy it is) and recomputes LocalPath.
    bool GetLocalPathToData(const std::string& path, TDataListRec& row);
    // REC of the first row with exactly this PASNAME; 0 when none or on an error.
    int FindRecByPath(const std::string& pasName);
    // True when no row has both a name and a company name.
    bool HasNoNamedData();
    // Client/server only: the rows above the fixed slots get consecutive RECs. Errors propagate.
    void CompactRecNumbers();

    void InitBlankRecord(TDataListRec& row, const std::string& path);
    // Copies a data set's own information into its row.
    void RecordFromDataInfo(const TDataInfomationRec& info, TDataListRec& row);
    static void NumberChildNames(TDataSentakuRec& parent);
    static void RemoveChild(TDataSentakuRec& parent, int index);

private:
    bool standAlone() const;
    // Runs body in the system database transaction, started here when none is active and then
    // committed when body returns. On an error the transaction and the error are handled as the
    // rule says (see the class comment). True when body and the commit succeeded.
    bool inTransaction(const DataListFailureRule& rule, bool reportErrors, const std::function<void()>& body);
    // The statement with this SQL, the list's group (GROUPID, and GROUPID1 and GROUPID2 of a
    // union) and data place (DATAPLACEREC) bound wherever the SQL names them.
    FbStatement& prepared(FbStatement& statement, const std::string& sql) const;
    FbStatement& query(const std::string& sql) { return prepared(*m_query, sql); }
    FbStatement& command(const std::string& sql) { return prepared(*m_sql, sql); }
    // " FROM <table> WHERE (GROUPID=:GROUPID)" and the place condition: the rows of this list.
    std::string fromOwnRows() const;
    std::string placeCondition() const;
    // The column list of the loading queries, first columns as given.
    std::string selectColumns(const std::string& first);
    void readVersionFlags();
    struct RowColumns;
    void readRow(const RowColumns& columns, TDataListRec& row);
    void loadRows(const std::string& sql, bool free, int orderKind, bool descending);
    void loadChildren();
    bool findByPath(const std::string& path, TDataListRec& row);
    bool findByRec(TDataListRec& row);
    // The member row (REC, ROWNO) of the group.
    bool findMember(TDataListRec& row);
    void bindColumns(FbStatement& statement, const TDataListRec& row);
    void deleteChildren(std::int32_t rec);
    // Stand-alone: the share path of a local working copy of a slot, as ConvLocalPathToSharePath.
    void readWorkingCopySlot(const std::string& localPath, std::string& sharePath, std::int32_t& kyoyuLock,
                             std::int32_t& netDrive);
    // Stand-alone: the registered PasName of a local working copy, as GetLocalPathToData.
    void readWorkingCopyPasName(const std::string& path, TDataListRec& row);

    std::unique_ptr<FbStatement> m_query; // reads
    std::unique_ptr<FbStatement> m_sql;   // writes
    TDataSentakuRecArray m_result;
    TDataListArray m_childResult;
    TDataSession m_session;
    bool m_serverList = false;
    int m_dataPlace = 0;
    std::string m_tableName = "DATALIST";
    bool m_versionRead = false;
    bool m_cloudColumn = false;
    bool m_readOnlyColumn = false;
};

} // namespace rendo
