/*
 * Keeps the data list tables of the system database: rows of DATALIST or DATALIST_EX, the member
 * rows in CHILD_DATALIST, and the matching entries of SERVERDATALIST. Execute loads the whole list
 * into m_result and m_childResult, while the other database methods look up or change rows one by
 * one. They share one transaction and two statements, m_query for reading and m_sql for writing,
 * so a query has to be closed before m_query gets its next text. SetDataPlace chooses the table
 * and the version flags choose the optional columns, and both go into the SQL text as it is built.
 * Errors mostly end in Fail, which either reports them or raises them again.
 */
#include "TDataSentakuListCtl.h"

#include "DataListTables.h"
#include "data/DataListKey.h"
#include "data/DbErrorLog.h"
#include "data/SharedSettings.h"
#include "data/TDM.h"
#include "data/firebird/FbError.h"
#include "data/firebird/TransactionScope.h"
#include "data/firebird/WriteConflictRetry.h"
#include "platform/SystemFolders.h"
#include "util/Cp932.h"
#include "util/DateTexts.h"
#include "util/ShiftJisText.h"
#include "util/Version.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <unordered_map>

namespace rendo {

namespace {

const QString kGetMessage = QStringLiteral("データリストの取得に失敗しました。");
const QString kInsertMessage = QStringLiteral("データリストの追加に失敗しました。");
const QString kUpdateMessage = QStringLiteral("データリストの更新に失敗しました。");
const QString kDeleteMessage = QStringLiteral("データリストの削除に失敗しました。");
const QString kChildGetMessage = QStringLiteral("(子)データリストの取得に失敗しました。");
const QString kChildUpdateMessage = QStringLiteral("(子)データリストの更新に失敗しました。");
const QString kChildDeleteMessage = QStringLiteral("(子)データリストの削除に失敗しました。");
const QString kMaxRecMessage = QStringLiteral("最大のレコー番号の取得に失敗しました。");
const QString kTorokuMessage = QStringLiteral("データリストの登録チェックに失敗しました。");

// The columns read after REC (and ROWNO), without CLOUD and READ_ONLY.
const char* const kReadColumns = "ENTTEXT,SHOUGOU,PASNAME,NETDRIVE,DATATYPE,CODETYPE,NENDO,KISHU,KIMATU,DATALOCK,"
                                 "KYOYULOCK,TANTOU,VER_MAJOR,VER_MINOR1,VER_MINOR2,VER_TEXT,UPDATE_LOCK,GASSAN,"
                                 "DATACODE,DATA_STATUS,YOBI1,YOBI2,YOBI3";

// The columns every write sets, without CLOUD and READ_ONLY.
const char* const kWriteColumns[] = {
    "PASNAME",     "ENTTEXT",  "SHOUGOU",   "NETDRIVE",    "DATATYPE",  "CODETYPE",   "NENDO",      "KISHU",
    "KIMATU",      "DATALOCK", "KYOYULOCK", "TANTOU",      "VER_MAJOR", "VER_MINOR1", "VER_MINOR2", "VER_TEXT",
    "UPDATE_LOCK", "GASSAN",   "DATACODE",  "DATA_STATUS", "YOBI1",     "YOBI2",      "YOBI3",
};

// Columns a caller's own ORDER BY text may name.
const char* const kSortableColumns[] = {
    "REC",        "ENTTEXT",    "SHOUGOU",  "PASNAME",     "NETDRIVE",  "DATATYPE", "CODETYPE",
    "NENDO",      "KISHU",      "KIMATU",   "DATALOCK",    "KYOYULOCK", "TANTOU",   "VER_MAJOR",
    "VER_MINOR1", "VER_MINOR2", "VER_TEXT", "UPDATE_LOCK", "GASSAN",    "DATACODE", "DATA_STATUS",
};

// Both statements of the class are created on this same transaction, so one TransactionScope on it
// covers the reads of m_query and the writes of m_sql.
FbTransaction& SystemTransaction()
{
    return DM().IBTransactionDEF;
}

// Handles the error in flight: raised to a caller that wants it (after the rollback that
// unwinding did), otherwise reported under where with the message.
void Fail(const char* where, const QString& message, bool reportErrors)
{
    // Raising the current exception again lets the handlers below sort it by type. Fail may
    // therefore be called only from inside a catch block; with no exception in flight this
    // statement ends the program.
    try {
        throw;
    } catch (const EFirebirdError& error) {
        if (!reportErrors) {
            throw;
        }
        ReportDbError(error, where, message);
    } catch (const std::exception& error) {
        if (!reportErrors) {
            throw;
        }
        // Errors that do not come from Firebird, such as the invalid_argument of CheckedOrderBy,
        // have no database details and are shown by their own text. An exception not derived from
        // std::exception matches neither handler and leaves Fail even when errors are to be
        // reported.
        ShowErrorDetail(message, QString::fromUtf8(error.what()), MessageKind::Error);
    }
}

// Splits at blanks, tabs and line ends, and a run of them counts as one gap. A comma is no
// separator here: "REC  DESC,KISHU" gives "REC" and "DESC,KISHU".
std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (!word.empty()) {
                words.push_back(word);
                word.clear();
            }
        } else {
            word += c;
        }
    }
    // The last word has no blank behind it, so the loop has not stored it yet.
    if (!word.empty()) {
        words.push_back(word);
    }
    return words;
}

// The caller's sort text rebuilt from known columns only, so that no other text reaches the
// SQL: "[ORDER BY] COLUMN [ASC|DESC], ..."; an empty text sorts nothing.
std::string CheckedOrderBy(const std::string& text)
{
    // Capitals make the comparison with the column names and with ASC and DESC independent of
    // case. "order by rec desc, kishu" comes out as "ORDER BY REC DESC,KISHU".
    std::string rest = UpperAscii(text);
    std::vector<std::string> words = Words(rest);
    if (words.size() >= 2 && words[0] == "ORDER" && words[1] == "BY") {
        words.erase(words.begin(), words.begin() + 2);
    }
    // The words are put together again with single blanks, because an item may be spread over
    // several words and a comma may stand inside a word or alone.
    std::string joined;
    for (const std::string& word : words) {
        joined += (joined.empty() ? "" : " ") + word;
    }
    if (joined.empty()) {
        return {};
    }
    std::string result;
    std::size_t start = 0;
    // The comparison includes the end of the text so that a trailing comma is noticed: for "REC,"
    // the second round starts at 4, the length, finds an empty item and throws. After a proper
    // last item, start is the length plus one and the loop ends.
    while (start <= joined.size()) {
        std::size_t comma = joined.find(',', start);
        if (comma == std::string::npos) {
            comma = joined.size();
        }
        const std::vector<std::string> item = Words(joined.substr(start, comma - start));
        // An item is one known column with at most one direction word. Anything longer, such as
        // "REC DESC KISHU", is refused as a whole and not cut down.
        const bool known = !item.empty() && item.size() <= 2 &&
                           std::any_of(std::begin(kSortableColumns), std::end(kSortableColumns),
                                       [&](const char* column) { return item[0] == column; }) &&
                           (item.size() == 1 || item[1] == "ASC" || item[1] == "DESC");
        if (!known) {
            throw std::invalid_argument("並べ替えの指定が正しくありません。");
        }
        result += (result.empty() ? "ORDER BY " : ",") + item[0] + (item.size() == 2 ? " " + item[1] : "");
        start = comma + 1;
    }
    return result;
}

// The ORDER BY of the named rows by order kind. Kind 5 loads in REC order and is sorted by
// folder afterwards (see Execute).
std::string OrderByOf(int kind, const std::string& custom, bool descending)
{
    // Kind 0 takes the direction from the caller's text and ignores descending. Kinds 2 and 7 keep
    // NENDO descending in both directions, so within one name or code the highest NENDO comes
    // first either way. REC as the last key makes the order of equal rows definite. Kinds 1, 5 and
    // unknown ones use plain REC order.
    switch (kind) {
    case 0:
        return CheckedOrderBy(custom);
    case 2:
        return descending ? "ORDER BY ENTTEXT DESC,NENDO DESC,REC DESC" : "ORDER BY ENTTEXT,NENDO DESC,REC";
    case 3:
        return descending ? "ORDER BY NENDO DESC,REC DESC" : "ORDER BY NENDO,REC";
    case 4:
        return descending ? "ORDER BY KISHU DESC,REC DESC" : "ORDER BY KISHU,REC";
    case 6:
        return descending ? "ORDER BY VER_MAJOR DESC,VER_MINOR1 DESC,VER_MINOR2 DESC,REC DESC"
                          : "ORDER BY VER_MAJOR,VER_MINOR1,VER_MINOR2,REC";
    case 7:
        return descending ? "ORDER BY DATACODE DESC,NENDO DESC,REC DESC" : "ORDER BY DATACODE,NENDO DESC,REC";
    default:
        return descending ? "ORDER BY REC DESC" : "ORDER BY REC";
    }
}

// The folder's name as a whole decimal number; 0 when it is not one.
std::int32_t FolderNumber(const std::string& name)
{
    // The whole text must be used up: "12" gives 12, while "12a", an empty name and a number too
    // large for 32 bits give 0.
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
    return (error == std::errc() && end == name.data() + name.size()) ? value : 0;
}

bool IsEmptyRow(const TDataListRec& row)
{
    // The mark of a free slot: no name left after trimming and both period dates 0.
    // UpdateDataListRecord deletes the members of a row that has come to this state.
    return TrimZenkaku(row.Shougou).empty() && row.Kishu == 0 && row.Kimatu == 0;
}

std::string PeriodTextOf(const TDataListRec& row)
{
    return ToCp932(PeriodText(row.Kishu, row.Kimatu));
}

// Network folders are kept as they are: their PASNAME is the registered name.
bool IsOnNetworkDrive(const std::string& path)
{
    // A path counts as a network path when UncPath gives back something other than the path
    // itself.
    return UncPath(path) != path;
}

} // namespace

// The connection mode is copied once, when the object is created. Both statements are tied to the
// database and transaction of the data module, which must exist before this object and outlive it.
TDataSentakuListCtl::TDataSentakuListCtl()
    : m_query(std::make_unique<FbStatement>(DM().IBDatabaseDEF, DM().IBTransactionDEF)),
      m_sql(std::make_unique<FbStatement>(DM().IBDatabaseDEF, DM().IBTransactionDEF)),
      m_connectionMode(Shared().ConnectionMode)
{
    // Does nothing while the database is not connected. The flag getters and selectColumns call it
    // again, so an object created early still learns its columns later.
    readVersionFlags();
}

TDataSentakuListCtl::~TDataSentakuListCtl()
{
    m_query->close();
    m_sql->close();
}

void TDataSentakuListCtl::SetDataPlace(int place)
{
    // A stand-alone program has no data places, so any place given becomes 0. Place 3 in
    // client/server mode selects DATALIST_EX with DATAPLACEREC 3, and place 0 selects DATALIST.
    // The table name and the place condition both follow from m_dataPlace and have to change
    // together, which is why both are set here.
    m_dataPlace = standAlone() ? 0 : place;
    m_tableName = m_dataPlace > 0 ? "DATALIST_EX" : "DATALIST";
}

bool TDataSentakuListCtl::hasCloudColumn()
{
    // Reads the version first, for the case that the database was not yet connected when the
    // object was created.
    readVersionFlags();
    return m_cloudColumn;
}

bool TDataSentakuListCtl::hasReadOnlyColumn()
{
    readVersionFlags();
    return m_readOnlyColumn;
}

// Read once the system database is connected; a database without a version row has neither column.
void TDataSentakuListCtl::readVersionFlags()
{
    // Without a connection m_versionRead stays false, so the next call tries again. After one
    // completed attempt the flags are fixed for the life of the object.
    if (m_versionRead || !DM().IBDatabaseDEF.isConnected()) {
        return;
    }
    // The starting value lies below both limits tested at the end, so a missing version row and a
    // failed read both mean that neither column is used.
    std::string version = "0.0.0";
    try {
        TransactionScope scope(SystemTransaction());
        m_query->setSql("SELECT MAJOR,MINOR1,MINOR2 FROM SYSVERSION WHERE REC=1");
        m_query->open();
        if (!m_query->eof()) {
            // Three 32-bit numbers of at most 11 characters, two points and the end mark need 36
            // bytes, so 48 hold any version.
            char text[48];
            std::snprintf(text, sizeof text, "%d.%d.%d", static_cast<int>(m_query->field("MAJOR").asInteger()),
                          static_cast<int>(m_query->field("MINOR1").asInteger()),
                          static_cast<int>(m_query->field("MINOR2").asInteger()));
            version = text;
        }
        m_query->close();
        scope.commit();
    } catch (const EFirebirdError&) {
        // A Firebird error is not reported here. The method goes on with version 0.0.0 and marks
        // the version as read, so it is not tried again.
        m_query->close();
    }
    // The two limits are independent: version 11.5.0 has CLOUD but not READ_ONLY, version 12.0.0
    // has both.
    m_cloudColumn = VersionAtLeast(version, "11.0.1");
    m_readOnlyColumn = VersionAtLeast(version, "12.0.0");
    m_versionRead = true;
}

std::string TDataSentakuListCtl::placeCondition() const
{
    // Begins with AND because it is appended to a WHERE that already has a condition. Each
    // statement that contains this text also needs bindPlace before it runs.
    return m_dataPlace > 0 ? " AND (DATAPLACEREC=:DATAPLACEREC)" : "";
}

void TDataSentakuListCtl::bindPlace(FbStatement& statement) const
{
    // The same test as in placeCondition: the parameter exists in the SQL only for a data place
    // above 0.
    if (m_dataPlace > 0) {
        statement.param("DATAPLACEREC").setInteger(m_dataPlace);
    }
}

std::string TDataSentakuListCtl::selectColumns(const std::string& first)
{
    // May itself run a query on m_query. The callers use the result as the argument of setSql, so
    // that query is finished before their own text is set; calling this while m_query is open
    // would disturb the reading.
    readVersionFlags();
    // The text in first must end with a comma, as in "REC,ROWNO,". A column the database lacks is
    // replaced by a constant 0 under the same name, so readRow can read CLOUD and READ_ONLY in
    // every case.
    return "SELECT " + first + kReadColumns + (m_cloudColumn ? ",CLOUD" : ",0 AS CLOUD") +
           (m_readOnlyColumn ? ",READ_ONLY" : ",0 AS READ_ONLY");
}

void TDataSentakuListCtl::readRow(FbStatement& query, TDataListRec& row, bool child)
{
    const auto integer = [&query](const char* name) {
        return static_cast<std::int32_t>(query.field(name).asInteger());
    };
    // Everything the caller had in the row is dropped, including a key it searched by. No value of
    // an earlier record can remain in a field that is not set below.
    row = TDataListRec{};
    row.Rec = integer("REC");
    // Only queries on CHILD_DATALIST select ROWNO. A value above 0 marks a member row in the rest
    // of the class, and top-level rows have 0.
    row.RowNo = child ? integer("ROWNO") : 0;
    // Not read from the table: the queries whose rows come here are all limited to this group.
    row.GroupId = Shared().GroupId;
    row.DataCode = query.field("DATACODE").asText();
    row.EntText = query.field("ENTTEXT").asText();
    row.Shougou = query.field("SHOUGOU").asText();
    row.Nendo = integer("NENDO");
    row.Kishu = query.field("KISHU").asDate();
    row.Kimatu = query.field("KIMATU").asDate();
    // Derived from Kishu and Kimatu, so it has to follow them.
    row.PeriodText = PeriodTextOf(row);
    row.NetDrive = integer("NETDRIVE");
    row.PasName = query.field("PASNAME").asText();
    row.DataType = integer("DATATYPE");
    row.CodeType = integer("CODETYPE");
    row.DataLock = integer("DATALOCK");
    row.KyoyuLock = integer("KYOYULOCK");
    row.Tantou = integer("TANTOU");
    row.VerMajor = integer("VER_MAJOR");
    row.VerMinor1 = integer("VER_MINOR1");
    row.VerMinor2 = integer("VER_MINOR2");
    row.VerText = query.field("VER_TEXT").asText();
    row.UpdateLock = integer("UPDATE_LOCK");
    row.Gassan = static_cast<std::uint8_t>(integer("GASSAN"));
    // Starts as the plain name. For members under a parent, NumberChildNames later puts a number
    // in front.
    row.DispName = row.EntText;
    row.DataStatus = static_cast<std::uint8_t>(integer("DATA_STATUS"));
    row.Yobi1 = query.field("YOBI1").asText();
    row.Yobi2 = query.field("YOBI2").asText();
    row.Yobi3 = query.field("YOBI3").asText();
    row.Cloud = static_cast<std::uint8_t>(integer("CLOUD"));
    row.ReadOnly = integer("READ_ONLY");
    SetLocalPath(row);
}

void TDataSentakuListCtl::ClearResult()
{
    // Both lists are emptied together, because m_childResult holds the member rows in one flat
    // list and m_result holds copies of them under their parents.
    m_result.clear();
    m_childResult.clear();
}

// Appends the rows of one query to m_result, so Execute can call it twice and get the named rows
// followed by the free ones. The SQL must contain the GROUPID parameter, and the place condition
// whenever a data place is set.
void TDataSentakuListCtl::loadRows(const std::string& sql, bool free, int orderKind, bool descending)
{
    FbStatement& query = *m_query;
    query.setSql(sql);
    query.param("GROUPID").setInteger(Shared().GroupId);
    bindPlace(query);
    // Remembers where this block begins, so that sorting leaves the rows of an earlier call in
    // place.
    const std::size_t first = m_result.size();
    for (query.open(); !query.eof(); query.next()) {
        readRow(query, m_result.emplace_back(), false);
    }
    query.close();
    // Only the named rows are sorted here; the free rows of kind 5 already come by PASNAME from
    // their SQL.
    if (orderKind == 5 && !free) {
        // By folder in capitals, REC order kept among equal folders (the rows came in REC order).
        std::stable_sort(m_result.begin() + static_cast<std::ptrdiff_t>(first), m_result.end(),
                         [descending](const TDataSentakuRec& a, const TDataSentakuRec& b) {
                             const std::string keyA = UpperAscii(a.PasName);
                             const std::string keyB = UpperAscii(b.PasName);
                             // Descending swaps the operands instead of reversing the result, so
                             // rows with equal folders stay in ascending REC order in both
                             // directions.
                             return descending ? keyB < keyA : keyA < keyB;
                         });
    }
}

// Member rows belong to rows of DATALIST only.
void TDataSentakuListCtl::loadChildren()
{
    if (m_dataPlace > 0) {
        return;
    }
    FbStatement& query = *m_query;
    query.setSql("SELECT COUNT(REC) AS RECCNT FROM CHILD_DATALIST WHERE (GROUPID=:GROUPID)");
    query.param("GROUPID").setInteger(Shared().GroupId);
    query.open();
    // The count only sizes the list in advance; the rows actually read decide what it contains.
    m_childResult.reserve(static_cast<std::size_t>(std::max<std::int64_t>(0, query.field("RECCNT").asInteger())));
    query.close();

    // Maps a REC to its position in m_result, so each member finds its parent without a search
    // through the list. The positions hold only while m_result is neither sorted nor extended, so
    // this must run after the last loadRows.
    std::unordered_map<std::int32_t, std::size_t> parents;
    for (std::size_t i = 0; i < m_result.size(); ++i) {
        parents.emplace(m_result[i].Rec, i);
    }
    // Sorting by PASNAME within a REC fixes the order of the members under their parent, and with
    // it the numbers they get in the display. ROWNO plays no part in that.
    query.setSql(selectColumns("REC,ROWNO,") + " FROM CHILD_DATALIST WHERE (GROUPID=:GROUPID) ORDER BY REC,PASNAME");
    query.param("GROUPID").setInteger(Shared().GroupId);
    for (query.open(); !query.eof(); query.next()) {
        TDataListRec& child = m_childResult.emplace_back();
        readRow(query, child, true);
        // A member whose parent was not loaded stays in m_childResult and appears under no row.
        const auto parent = parents.find(child.Rec);
        if (parent != parents.end()) {
            m_result[parent->second].Children.push_back(child);
        }
    }
    query.close();
    for (TDataSentakuRec& parent : m_result) {
        // Numbering waits until all members are attached, because the number is the position in
        // the finished list.
        if (!parent.Children.empty()) {
            NumberChildNames(parent);
        }
    }
}

void TDataSentakuListCtl::Execute(int /*action*/, int orderKind, const std::string& orderBy, bool descending)
{
    // Comes before the test for the server list, so that case ends with empty results and not with
    // those of an earlier call.
    ClearResult();
    if (m_serverList) {
        return;
    }
    try {
        TransactionScope scope(SystemTransaction());
        const std::string where = " FROM " + m_tableName + " WHERE (GROUPID=:GROUPID)" + placeCondition();
        FbStatement& query = *m_query;
        query.setSql("SELECT COUNT(REC) AS RECCNT" + where);
        query.param("GROUPID").setInteger(Shared().GroupId);
        bindPlace(query);
        query.open();
        m_result.reserve(static_cast<std::size_t>(std::max<std::int64_t>(0, query.field("RECCNT").asInteger())));
        query.close();

        // With kinds 2 to 7 the rows without ENTTEXT would mix with the named ones, so they are
        // left out of the first query and appended by a second one. With kind 3, for example, the
        // named rows come by NENDO and the free ones follow by REC. Other kinds read everything in
        // one query.
        const bool namedFirst = orderKind >= 2 && orderKind <= 7;
        // Checks the caller's sort text before any row is read. A refused text ends in the handler
        // below, is shown to the user, and the list stays empty.
        const std::string orderText = OrderByOf(orderKind, orderBy, descending);
        loadRows(selectColumns("REC,") + where + (namedFirst ? " AND (ENTTEXT<>'')" : "") +
                     (orderText.empty() ? "" : " " + orderText),
                 false, orderKind, descending);
        if (namedFirst) {
            // Free rows follow the requested direction, but by folder for kind 5 and otherwise by
            // REC, since they have no name to sort by.
            const std::string freeOrder = orderKind == 5
                                              ? (descending ? "ORDER BY PASNAME DESC,REC DESC" : "ORDER BY PASNAME,REC")
                                              : (descending ? "ORDER BY REC DESC" : "ORDER BY REC");
            loadRows(selectColumns("REC,") + where + " AND (ENTTEXT='') " + freeOrder, true, orderKind, descending);
        }
        loadChildren();
        scope.commit();
    } catch (...) {
        // The error may have come in the middle of reading. m_query serves the other methods too
        // and must not stay open.
        m_query->close();
        // The error is reported and not passed on, so the caller gets control back with the rows
        // loaded up to that point.
        Fail("TDataSentakuListCtl.Execute", kGetMessage, true);
    }
}

bool TDataSentakuListCtl::findByPath(const std::string& path, TDataListRec& row)
{
    // The folders are compared in the program with SameDataPath and not in the SQL, so the whole
    // group is read until one matches. Top-level rows come first, members are tried only when none
    // of those fits, and a data place has no members to try. The row is left as it was when
    // nothing is found.
    FbStatement& query = *m_query;
    query.setSql(selectColumns("REC,") + " FROM " + m_tableName + " WHERE (GROUPID=:GROUPID)" + placeCondition() +
                 " ORDER BY REC");
    query.param("GROUPID").setInteger(Shared().GroupId);
    bindPlace(query);
    for (query.open(); !query.eof(); query.next()) {
        if (SameDataPath(query.field("PASNAME").asText(), path)) {
            readRow(query, row, false);
            // m_query is closed before each return, because the caller's next use of it sets a new
            // text.
            query.close();
            return true;
        }
    }
    query.close();
    if (m_dataPlace > 0) {
        return false;
    }
    query.setSql(selectColumns("REC,ROWNO,") + " FROM CHILD_DATALIST WHERE (GROUPID=:GROUPID) ORDER BY REC,ROWNO");
    query.param("GROUPID").setInteger(Shared().GroupId);
    for (query.open(); !query.eof(); query.next()) {
        if (SameDataPath(query.field("PASNAME").asText(), path)) {
            readRow(query, row, true);
            query.close();
            return true;
        }
    }
    query.close();
    return false;
}

void TDataSentakuListCtl::GetDataListRecord(int kind, TDataListRec& row, bool reportErrors)
{
    if (m_serverList) {
        return;
    }
    // A member shares the REC of its parent, so a search by REC alone would return the parent; REC
    // and ROWNO together name the member.
    if (kind == ByRec && row.RowNo > 0) {
        GetDataListChildRecord(row, reportErrors);
        return;
    }
    // Declared outside the try block so that the handler still has the open transaction and can
    // end it with commitQuietly. Inside the block, unwinding would already have ended it. It is
    // empty when starting the transaction was what failed.
    std::optional<TransactionScope> scope;
    try {
        scope.emplace(SystemTransaction());
        bool found = false;
        if (kind == ByPath) {
            // A copy, because readRow resets the row and a reference to its PasName would change
            // with it.
            const std::string path = row.PasName;
            found = findByPath(path, row);
        } else {
            FbStatement& query = *m_query;
            query.setSql(selectColumns("REC,") + " FROM " + m_tableName + " WHERE (REC=:REC) AND (GROUPID=:GROUPID)" +
                         placeCondition());
            query.param("REC").setInteger(row.Rec);
            query.param("GROUPID").setInteger(Shared().GroupId);
            bindPlace(query);
            query.open();
            found = !query.eof();
            if (found) {
                readRow(query, row, false);
            }
            query.close();
        }
        if (!found) {
            // Rec 0 is how the caller learns that nothing was found. The other fields keep what
            // the caller passed in.
            row.Rec = 0;
            row.RowNo = 0;
        }
        scope->commit();
    } catch (...) {
        m_query->close();
        if (scope) {
            scope->commitQuietly();
        }
        Fail("TDataSentakuListCtl.GetDataListRecord", kGetMessage, reportErrors);
    }
}

void TDataSentakuListCtl::bindColumns(FbStatement& statement, const TDataListRec& row)
{
    // The shared server list has no NETDRIVE and KYOYULOCK, and is not written by PASNAME.
    if (statement.paramExists("PASNAME")) {
        statement.param("PASNAME").setText(row.PasName);
    }
    // Only the data columns are bound in this method. REC, ROWNO, GROUPID, the data place and
    // other key parameters belong to the calling method, which has to set them before it executes
    // the statement.
    statement.param("ENTTEXT").setText(row.EntText);
    statement.param("SHOUGOU").setText(row.Shougou);
    if (statement.paramExists("NETDRIVE")) {
        statement.param("NETDRIVE").setInteger(row.NetDrive);
    }
    statement.param("DATATYPE").setInteger(row.DataType);
    statement.param("CODETYPE").setInteger(row.CodeType);
    statement.param("NENDO").setInteger(row.Nendo);
    statement.param("KISHU").setDate(row.Kishu);
    statement.param("KIMATU").setDate(row.Kimatu);
    statement.param("DATALOCK").setInteger(row.DataLock);
    if (statement.paramExists("KYOYULOCK")) {
        statement.param("KYOYULOCK").setInteger(row.KyoyuLock);
    }
    statement.param("TANTOU").setInteger(row.Tantou);
    statement.param("VER_MAJOR").setInteger(row.VerMajor);
    statement.param("VER_MINOR1").setInteger(row.VerMinor1);
    statement.param("VER_MINOR2").setInteger(row.VerMinor2);
    statement.param("VER_TEXT").setText(row.VerText);
    statement.param("UPDATE_LOCK").setInteger(row.UpdateLock);
    statement.param("GASSAN").setInteger(row.Gassan);
    statement.param("DATACODE").setText(row.DataCode);
    statement.param("DATA_STATUS").setInteger(row.DataStatus);
    statement.param("YOBI1").setText(row.Yobi1);
    statement.param("YOBI2").setText(row.Yobi2);
    statement.param("YOBI3").setText(row.Yobi3);
    // The callers build their SQL with the same two flags, so the parameter exists exactly when it
    // is bound here. The flags must have been read before the text is built.
    if (m_cloudColumn) {
        statement.param("CLOUD").setInteger(row.Cloud);
    }
    if (m_readOnlyColumn) {
        statement.param("READ_ONLY").setInteger(row.ReadOnly);
    }
}

namespace {

std::vector<std::string> WriteColumns(bool cloud, bool readOnly)
{
    std::vector<std::string> columns(std::begin(kWriteColumns), std::end(kWriteColumns));
    if (cloud) {
        columns.emplace_back("CLOUD");
    }
    if (readOnly) {
        columns.emplace_back("READ_ONLY");
    }
    return columns;
}

std::string SetList(const std::vector<std::string>& columns)
{
    // Each column is bound by a parameter of its own name: PASNAME and ENTTEXT give
    // "PASNAME=:PASNAME,ENTTEXT=:ENTTEXT". bindColumns relies on these names.
    std::string text;
    for (const std::string& column : columns) {
        text += (text.empty() ? "" : ",") + column + "=:" + column;
    }
    return text;
}

// "(A,B) VALUES (:A,:B)" with the key columns in front.
std::string InsertList(const std::vector<std::string>& keys, const std::vector<std::string>& columns)
{
    std::string names;
    std::string values;
    // Names and parameters grow in the same loop, so the two halves of the INSERT always have the
    // same columns in the same order.
    for (const auto* list : {&keys, &columns}) {
        for (const std::string& column : *list) {
            names += (names.empty() ? "" : ",") + column;
            values += (values.empty() ? ":" : ",:") + column;
        }
    }
    return "(" + names + ") VALUES (" + values + ")";
}

} // namespace

void TDataSentakuListCtl::deleteChildren(std::int32_t rec)
{
    // Runs inside the transaction of the caller and handles no errors itself, so members and
    // parent row are changed together or not at all.
    if (m_dataPlace > 0) {
        return;
    }
    m_sql->setSql("DELETE FROM CHILD_DATALIST WHERE REC=:REC AND GROUPID=:GROUPID");
    m_sql->param("REC").setInteger(rec);
    m_sql->param("GROUPID").setInteger(Shared().GroupId);
    m_sql->execute();
}

bool TDataSentakuListCtl::InsertDataListRecord(TDataListRec& row, bool reportErrors)
{
    // New rows are added only in client/server mode. In the other cases the method returns true
    // without writing, and row.Rec is not changed.
    if (m_serverList || standAlone()) {
        return true;
    }
    try {
        TransactionScope scope(SystemTransaction());
        // Has to come before the query below, because it uses m_query itself.
        readVersionFlags();
        FbStatement& query = *m_query;
        query.setSql("SELECT MAX(REC) AS RECMAX FROM " + m_tableName + " WHERE (GROUPID=:GROUPID)" + placeCondition());
        query.param("GROUPID").setInteger(Shared().GroupId);
        bindPlace(query);
        query.open();
        // The new row goes behind the highest REC of its group and data place: with 27 as the
        // highest it gets 28. Gaps below are not filled; CompactRecNumbers closes those.
        const auto rec = static_cast<std::int32_t>(query.field("RECMAX").asInteger() + 1);
        query.close();

        std::vector<std::string> keys{"REC", "GROUPID"};
        if (m_dataPlace > 0) {
            // Rows of DATALIST_EX also carry the data place, which bindPlace fills in below.
            keys.insert(keys.begin(), "DATAPLACEREC");
        }
        m_sql->setSql("INSERT INTO " + m_tableName + " " +
                      InsertList(keys, WriteColumns(m_cloudColumn, m_readOnlyColumn)));
        bindColumns(*m_sql, row);
        m_sql->param("REC").setInteger(rec);
        m_sql->param("GROUPID").setInteger(Shared().GroupId);
        bindPlace(*m_sql);
        m_sql->execute();
        scope.commit();
        // Set only after the commit, so a failed insert leaves the caller's row without a number
        // that does not exist in the table.
        row.Rec = rec;
        return true;
    } catch (...) {
        m_query->close();
        Fail("TDataSentakuListCtl.InsertDataListRecord", kInsertMessage, reportErrors);
    }
    return false;
}

bool TDataSentakuListCtl::UpdateDataListRecord(TDataListRec& row, int /*unused*/, bool reportErrors)
{
    if (m_serverList) {
        return true;
    }
    // Without a slot number or a folder there is nothing to address, and this is refused without a
    // message. Rec is 0 after a lookup that found nothing.
    if (row.Rec == 0 || TrimZenkaku(row.PasName).empty()) {
        return false;
    }
    if (row.RowNo > 0) {
        return UpdateDataListChildRecord(row, reportErrors);
    }
    try {
        TransactionScope scope(SystemTransaction());
        readVersionFlags();
        // A stand-alone program skips the comparison, so there an update may also give the slot a
        // different folder. In client/server mode the stored folder must match the one in the row.
        if (!standAlone()) {
            // Another computer may have given the slot to another data set meanwhile.
            FbStatement& query = *m_query;
            query.setSql("SELECT PASNAME FROM " + m_tableName + " WHERE (REC=:REC)" + placeCondition());
            query.param("REC").setInteger(row.Rec);
            bindPlace(query);
            query.open();
            const bool same = !query.eof() && SameDataPath(query.field("PASNAME").asText(), row.PasName);
            query.close();
            if (!same) {
                // A slot that is gone or has another folder is left alone and still counts as
                // success. A result of true therefore does not prove that the row was written.
                scope.commit();
                return true;
            }
        }
        m_sql->setSql("UPDATE " + m_tableName + " SET " + SetList(WriteColumns(m_cloudColumn, m_readOnlyColumn)) +
                      " WHERE (REC=:REC)" + placeCondition());
        bindColumns(*m_sql, row);
        m_sql->param("REC").setInteger(row.Rec);
        bindPlace(*m_sql);
        // Two computers closing the same data set refresh its row at the same moment.
        RetryOnWriteConflict([this] { m_sql->execute(); });
        // A row without name and period has become a free slot, so members left under its REC
        // would belong to nothing. They go in the same transaction.
        if (IsEmptyRow(row)) {
            deleteChildren(row.Rec);
        }
        scope.commit();
        return true;
    } catch (...) {
        m_query->close();
        Fail("TDataSentakuListCtl.UpdateDataListRecord", kUpdateMessage, reportErrors);
    }
    return false;
}

bool TDataSentakuListCtl::DeleteDataListRecord(const TDataListRec& row, bool reportErrors)
{
    if (m_serverList) {
        return true;
    }
    // Gassan 10 marks a member row, which in stand-alone mode is stored in CHILD_DATALIST and is
    // deleted there by REC and ROWNO.
    if (standAlone() && row.Gassan == 10) {
        return DeleteDataListChildRecord(row, false, reportErrors);
    }
    try {
        TransactionScope scope(SystemTransaction());
        // The row is found by its folder, not by its own REC. The limit on REC protects the fixed
        // slots: with a FixedSlotCount of 10, REC 10 stays and REC 11 can be deleted.
        m_sql->setSql("DELETE FROM " + m_tableName + " WHERE (PASNAME=:PASNAME) AND (REC>:REC) AND (GROUPID=:GROUPID)" +
                      placeCondition());
        m_sql->param("PASNAME").setText(row.PasName);
        m_sql->param("REC").setInteger(Shared().FixedSlotCount);
        m_sql->param("GROUPID").setInteger(Shared().GroupId);
        bindPlace(*m_sql);
        m_sql->execute();
        // A member row's REC is its parent's: its siblings stay.
        if (row.RowNo == 0) {
            deleteChildren(row.Rec);
        }
        scope.commit();
        return true;
    } catch (...) {
        Fail("TDataSentakuListCtl.DeleteDataListRecord", kDeleteMessage, reportErrors);
    }
    return false;
}

void TDataSentakuListCtl::GetDataListChildRecord(TDataListRec& row, bool reportErrors)
{
    if (m_serverList) {
        return;
    }
    try {
        TransactionScope scope(SystemTransaction());
        FbStatement& query = *m_query;
        query.setSql(selectColumns("REC,ROWNO,") +
                     " FROM CHILD_DATALIST WHERE (REC=:REC) AND (ROWNO=:ROWNO) AND (GROUPID=:GROUPID)");
        query.param("REC").setInteger(row.Rec);
        query.param("ROWNO").setInteger(row.RowNo);
        query.param("GROUPID").setInteger(Shared().GroupId);
        query.open();
        if (query.eof()) {
            // The same sign for not found as in GetDataListRecord, which passes its member rows on
            // to this method.
            row.Rec = 0;
            row.RowNo = 0;
        } else {
            readRow(query, row, true);
        }
        query.close();
        scope.commit();
    } catch (...) {
        m_query->close();
        Fail("TDataSentakuListCtl.GetDataListChildRecord", kChildGetMessage, reportErrors);
    }
}

bool TDataSentakuListCtl::UpdateDataListChildRecord(const TDataListRec& row, bool reportErrors)
{
    // Member rows are written only in stand-alone mode; otherwise the call counts as done.
    if (m_serverList || !standAlone()) {
        return true;
    }
    try {
        TransactionScope scope(SystemTransaction());
        readVersionFlags();
        FbStatement& query = *m_query;
        query.setSql("SELECT COUNT(REC) AS RECCNT FROM CHILD_DATALIST"
                     " WHERE (REC=:REC) AND (ROWNO=:ROWNO) AND (GROUPID=:GROUPID)");
        query.param("REC").setInteger(row.Rec);
        query.param("ROWNO").setInteger(row.RowNo);
        query.param("GROUPID").setInteger(Shared().GroupId);
        query.open();
        // The count decides between UPDATE and INSERT, so the caller need not know whether the
        // member is already stored. COUNT returns one row even when nothing matches, so no test
        // for the end is needed.
        const bool exists = query.field("RECCNT").asInteger() > 0;
        query.close();
        const std::vector<std::string> columns = WriteColumns(m_cloudColumn, m_readOnlyColumn);
        if (exists) {
            m_sql->setSql("UPDATE CHILD_DATALIST SET " + SetList(columns) +
                          " WHERE (REC=:REC) AND (ROWNO=:ROWNO) AND (GROUPID=:GROUPID)");
        } else {
            m_sql->setSql("INSERT INTO CHILD_DATALIST" + InsertList({"REC", "ROWNO", "GROUPID"}, columns));
        }
        bindColumns(*m_sql, row);
        // Both statement texts use the same three key parameters, so one set of bindings serves
        // the update and the insert.
        m_sql->param("REC").setInteger(row.Rec);
        m_sql->param("ROWNO").setInteger(row.RowNo);
        m_sql->param("GROUPID").setInteger(Shared().GroupId);
        m_sql->execute();
        scope.commit();
        return true;
    } catch (...) {
        m_query->close();
        Fail("TDataSentakuListCtl.UpdateDataListChildRecord", kChildUpdateMessage, reportErrors);
    }
    return false;
}

bool TDataSentakuListCtl::DeleteDataListChildRecord(const TDataListRec& row, bool all, bool reportErrors)
{
    if (m_serverList) {
        return true;
    }
    try {
        TransactionScope scope(SystemTransaction());
        // With all set, every member of the REC is deleted, otherwise only the one with this
        // ROWNO. The remaining members keep their ROWNO values.
        m_sql->setSql(std::string("DELETE FROM CHILD_DATALIST WHERE (REC=:REC) AND (GROUPID=:GROUPID)") +
                      (all ? "" : " AND (ROWNO=:ROWNO)"));
        m_sql->param("REC").setInteger(row.Rec);
        m_sql->param("GROUPID").setInteger(Shared().GroupId);
        // The parameter is in the text only when a single member is deleted.
        if (!all) {
            m_sql->param("ROWNO").setInteger(row.RowNo);
        }
        m_sql->execute();
        scope.commit();
        return true;
    } catch (...) {
        Fail("TDataSentakuListCtl.DeleteDataListChildRecord", kChildDeleteMessage, reportErrors);
    }
    return false;
}

bool TDataSentakuListCtl::UpdateServerDataListRecord(const TDataListRec& row, bool reportErrors)
{
    const std::string path = TrimZenkaku(row.PasName);
    // Only rows with NetDrive 1 and a folder can have an entry in the server list. Others return
    // false without a message.
    if (row.NetDrive != 1 || path.empty()) {
        return false;
    }
    try {
        TransactionScope scope(SystemTransaction());
        readVersionFlags();
        // The drive is the folder's first character, so the folder alone finds the entry.
        FbStatement& query = *m_query;
        query.setSql("SELECT DRIVELETTER,REC,PASNAME FROM SERVERDATALIST WHERE (GROUPID=:GROUPID)");
        query.param("GROUPID").setInteger(Shared().GroupId);
        // The server list numbers its entries itself, so the REC found here is used for the update
        // and not row.Rec. 0 means that no entry has this folder.
        std::int32_t serverRec = 0;
        std::string drive;
        for (query.open(); !query.eof(); query.next()) {
            if (SameDataPath(query.field("PASNAME").asText(), path)) {
                serverRec = static_cast<std::int32_t>(query.field("REC").asInteger());
                drive = query.field("DRIVELETTER").asText();
                break;
            }
        }
        query.close();
        // A folder without an entry is no error: nothing is written and the result is still true.
        if (serverRec != 0) {
            std::vector<std::string> columns;
            for (const std::string& column : WriteColumns(m_cloudColumn, m_readOnlyColumn)) {
                // NETDRIVE and KYOYULOCK do not exist in this table, and PASNAME was only used to
                // find the entry. bindColumns tests for exactly these three parameters before it
                // sets them.
                if (column != "PASNAME" && column != "NETDRIVE" && column != "KYOYULOCK") {
                    columns.push_back(column);
                }
            }
            m_sql->setSql("UPDATE SERVERDATALIST SET " + SetList(columns) +
                          " WHERE (GROUPID=:GROUPID) AND (DRIVELETTER=:DRIVELETTER) AND (REC=:REC)");
            // REC alone does not name an entry here; group, drive letter and REC together do.
            bindColumns(*m_sql, row);
            m_sql->param("GROUPID").setInteger(Shared().GroupId);
            m_sql->param("DRIVELETTER").setText(drive);
            m_sql->param("REC").setInteger(serverRec);
            m_sql->execute();
        }
        scope.commit();
        return true;
    } catch (...) {
        m_query->close();
        Fail("TDataSentakuListCtl.UpdateServerDataListRecord", kUpdateMessage, reportErrors);
    }
    return false;
}

int TDataSentakuListCtl::GetDataFolderName(int increment)
{
    if (m_serverList) {
        return 0;
    }
    std::optional<TransactionScope> scope;
    try {
        scope.emplace(SystemTransaction());
        FbStatement& query = *m_query;
        query.setSql("SELECT MAX(REC) AS RECMAX FROM " + m_tableName + " WHERE (GROUPID=:GROUPID)" + placeCondition());
        query.param("GROUPID").setInteger(Shared().GroupId);
        bindPlace(query);
        query.open();
        // Gives a number and not a path: with 27 as the highest REC and an increment of 1 the
        // result is 28. 0 stands for the server list and for a failed read, which is reported.
        const auto result = static_cast<int>(query.field("RECMAX").asInteger()) + increment;
        query.close();
        scope->commit();
        return result;
    } catch (...) {
        m_query->close();
        if (scope) {
            scope->commitQuietly();
        }
        Fail("TDataSentakuListCtl.GetDataFolderName", kMaxRecMessage, true);
    }
    return 0;
}

bool TDataSentakuListCtl::IsDataPathToroku(const std::string& path)
{
    if (m_serverList) {
        return false;
    }
    std::optional<TransactionScope> scope;
    try {
        scope.emplace(SystemTransaction());
        FbStatement& query = *m_query;
        query.setSql("SELECT PASNAME FROM " + m_tableName + " WHERE (GROUPID=:GROUPID)" + placeCondition());
        query.param("GROUPID").setInteger(Shared().GroupId);
        bindPlace(query);
        bool found = false;
        // Only the current list table is searched, without the member rows that findByPath also
        // looks at. The loop ends at the first match.
        for (query.open(); !query.eof() && !found; query.next()) {
            found = SameDataPath(query.field("PASNAME").asText(), path);
        }
        query.close();
        scope->commit();
        return found;
    } catch (...) {
        m_query->close();
        if (scope) {
            scope->commitQuietly();
        }
        // After the report the method returns false, so the caller cannot tell a failed check from
        // a folder that is not registered.
        Fail("TDataSentakuListCtl.IsDataPathToroku", kTorokuMessage, true);
    }
    return false;
}

bool TDataSentakuListCtl::ConvLocalPathToSharePath(const std::string& localPath, std::string& sharePath,
                                                   std::int32_t& kyoyuLock, std::int32_t& netDrive)
{
    // The results are set before the first return, so in every case the caller has at least its
    // own path and both flags at 0.
    sharePath = localPath;
    kyoyuLock = 0;
    netDrive = 0;
    if (TrimZenkaku(localPath).empty()) {
        return false;
    }
    if (!standAlone() || m_serverList) {
        return true;
    }
    try {
        TransactionScope scope(SystemTransaction());
        FbStatement& query = *m_query;
        // The same group is needed in both halves of the union and is bound under two names.
        query.setSql("SELECT PASNAME FROM DATALIST WHERE (GROUPID=:GROUPID1)"
                     " UNION ALL SELECT PASNAME FROM CHILD_DATALIST WHERE (GROUPID=:GROUPID2)");
        query.param("GROUPID1").setInteger(Shared().GroupId);
        query.param("GROUPID2").setInteger(Shared().GroupId);
        int count = 0;
        for (query.open(); !query.eof(); query.next()) {
            count += SameDataPath(query.field("PASNAME").asText(), localPath) ? 1 : 0;
        }
        query.close();
        // A path found in the list is already the registered one and is returned unchanged with
        // both flags 0. Only an unlisted path off the network is taken for a working copy.
        if (count == 0 && !IsOnNetworkDrive(localPath)) {
            // A local working copy: "<data folder>/DATA/<REC>[/<member folder>]" of this
            // installation; a copy elsewhere stands for no slot.
            std::string memberFolder;
            const TDataListKey key = GetDataListKeyInDataFolder(localPath, Shared().SystemDataFolder, &memberFolder);
            query.setSql("SELECT REC,PASNAME,NETDRIVE,KYOYULOCK FROM DATALIST WHERE REC=:REC");
            query.param("REC").setInteger(key.Rec);
            query.open();
            if (!query.eof()) {
                // For the working copy "<data folder>/DATA/12/ABC" the key is REC 12 and the
                // member folder is ABC. If REC 12 is registered as "X:/BOOKS/", the result is
                // "X:/BOOKS/ABC"; the trailing delimiter is removed first so that it is not
                // doubled.
                sharePath = query.field("PASNAME").asText();
                if (!memberFolder.empty()) {
                    sharePath = WithoutTrailingDelimiter(sharePath) + "/" + memberFolder;
                }
                netDrive = static_cast<std::int32_t>(query.field("NETDRIVE").asInteger());
                kyoyuLock = static_cast<std::int32_t>(query.field("KYOYULOCK").asInteger());
            }
            query.close();
        }
        scope.commit();
        // True also when no slot matched; sharePath is then still the local path.
        return true;
    } catch (...) {
        m_query->close();
        Fail("TDataSentakuListCtl.ConvLocalPathToSharePath", QString(), true);
    }
    return false;
}

bool TDataSentakuListCtl::GetLocalPathToData(const std::string& path, TDataListRec& row)
{
    // Set before any test, so the row has the given path even when the method returns false or
    // finds nothing better.
    row.PasName = path;
    if (TrimZenkaku(path).empty()) {
        return false;
    }
    if (!standAlone() || m_serverList) {
        return true;
    }
    try {
        TransactionScope scope(SystemTransaction());
        FbStatement& query = *m_query;
        // The caller has to set Gassan beforehand: 10 looks the path up among the member rows,
        // anything else among the data sets.
        const bool member = row.Gassan == 10;
        query.setSql(member ? "SELECT REC,PASNAME FROM CHILD_DATALIST WHERE (GROUPID=:GROUPID)"
                            : "SELECT REC,PASNAME FROM DATALIST WHERE (GROUPID=:GROUPID)");
        query.param("GROUPID").setInteger(Shared().GroupId);
        bool registered = false;
        for (query.open(); !query.eof() && !registered; query.next()) {
            registered = SameDataPath(query.field("PASNAME").asText(), path);
        }
        query.close();
        if (!registered && !IsOnNetworkDrive(path)) {
            // An unlisted local path is read as a working copy whose folder names give the slot:
            // the last one for a data set, the last two for a member.
            const std::vector<std::string> names = PathComponents(WithoutTrailingDelimiter(path));
            if (!member) {
                query.setSql("SELECT PASNAME FROM DATALIST WHERE (REC=:REC)");
                // A path ending in "/12" looks up REC 12. A folder that is not a number gives 0.
                query.param("REC").setInteger(FolderNumber(names.back()));
                query.open();
                if (!query.eof()) {
                    row.PasName = query.field("PASNAME").asText();
                }
                query.close();
            } else if (names.size() >= 2) {
                query.setSql("SELECT PASNAME FROM CHILD_DATALIST WHERE (REC=:REC) ORDER BY ROWNO");
                // For a path ending in "/12/ABC" the parent is REC 12, and the member is the one
                // whose registered folder ends in ABC, with the case of ASCII letters ignored.
                query.param("REC").setInteger(FolderNumber(names[names.size() - 2]));
                for (query.open(); !query.eof(); query.next()) {
                    const std::string pasName = query.field("PASNAME").asText();
                    if (SameTextAsciiCase(LastComponent(pasName), names.back())) {
                        row.PasName = pasName;
                        break;
                    }
                }
                query.close();
            }
        }
        scope.commit();
        // Follows the lookup, because PasName may have been replaced by the registered folder.
        SetLocalPath(row);
        return true;
    } catch (...) {
        m_query->close();
        Fail("TDataSentakuListCtl.GetLocalPathToData", QString(), true);
    }
    return false;
}

int TDataSentakuListCtl::FindRecByPath(const std::string& pasName)
{
    if (m_serverList) {
        return 0;
    }
    std::optional<TransactionScope> scope;
    try {
        scope.emplace(SystemTransaction());
        FbStatement& query = *m_query;
        // The folder is compared as exact text by the database, unlike in findByPath, so another
        // spelling of the same folder is not found. With several matches the lowest REC is
        // returned.
        query.setSql("SELECT REC FROM " + m_tableName + " WHERE (GROUPID=:GROUPID) AND (PASNAME=:PASNAME)" +
                     placeCondition() + " ORDER BY REC");
        query.param("GROUPID").setInteger(Shared().GroupId);
        query.param("PASNAME").setText(pasName);
        bindPlace(query);
        query.open();
        const int rec = query.eof() ? 0 : static_cast<int>(query.field("REC").asInteger());
        query.close();
        scope->commit();
        return rec;
    } catch (...) {
        m_query->close();
        if (scope) {
            scope->commitQuietly();
        }
    }
    // Errors are not reported here: 0 means not found, server list or failed read alike.
    return 0;
}

bool TDataSentakuListCtl::HasNoNamedData()
{
    if (m_serverList) {
        return false;
    }
    std::optional<TransactionScope> scope;
    try {
        scope.emplace(SystemTransaction());
        FbStatement& query = *m_query;
        // A row counts as named only when both ENTTEXT and SHOUGOU are filled.
        query.setSql("SELECT COUNT(REC) AS RECCNT FROM " + m_tableName +
                     " WHERE (GROUPID=:GROUPID) AND (ENTTEXT<>'') AND (SHOUGOU<>'')" + placeCondition());
        query.param("GROUPID").setInteger(Shared().GroupId);
        bindPlace(query);
        query.open();
        const bool none = query.field("RECCNT").asInteger() == 0;
        query.close();
        scope->commit();
        return none;
    } catch (...) {
        m_query->close();
        if (scope) {
            scope->commitQuietly();
        }
    }
    // A failed read gives false without a message, so true is returned only when the database
    // really counted no named row.
    return false;
}

void TDataSentakuListCtl::CompactRecNumbers()
{
    if (m_serverList || standAlone()) {
        return;
    }
    try {
        TransactionScope scope(SystemTransaction());
        FbStatement& query = *m_query;
        query.setSql("SELECT REC FROM " + m_tableName + " WHERE (REC>:REC)" + placeCondition() + " ORDER BY REC");
        query.param("REC").setInteger(Shared().FixedSlotCount);
        bindPlace(query);
        // All numbers are collected and the query is closed before the first change, so the
        // updates cannot affect the rows still being read.
        std::vector<std::int32_t> recs;
        for (query.open(); !query.eof(); query.next()) {
            recs.push_back(static_cast<std::int32_t>(query.field("REC").asInteger()));
        }
        query.close();
        // Numbering begins right behind the fixed slots. With a FixedSlotCount of 10, the numbers
        // 12, 13 and 15 become 11, 12 and 13.
        std::int32_t expected = Shared().FixedSlotCount + 1;
        for (const std::int32_t rec : recs) {
            // The rows are taken in ascending order, so each one moves down to a number that is
            // unused or was given up by the row before it. Another order could meet a number still
            // in use.
            if (rec != expected) {
                m_sql->setSql("UPDATE " + m_tableName + " SET REC=:NEWREC WHERE (REC=:OLDREC)" + placeCondition());
                m_sql->param("NEWREC").setInteger(expected);
                m_sql->param("OLDREC").setInteger(rec);
                bindPlace(*m_sql);
                m_sql->execute();
            }
            ++expected;
        }
        scope.commit();
    } catch (...) {
        m_query->close();
        // Passed to the caller without a message, unlike in the other methods. The transaction
        // scope has already been left at this point.
        throw;
    }
}

void TDataSentakuListCtl::InitBlankRecord(TDataListRec& row, const std::string& path)
{
    row = TDataListRec{};
    row.GroupId = Shared().GroupId;
    row.Nendo = 1;
    row.PasName = path;
    SetLocalPath(row);
}

// Takes over what the data set says about itself. Rec, RowNo, PasName and NetDrive are not
// assigned, so the row must already have them; RowNo and NetDrive also decide some of the steps
// below.
void TDataSentakuListCtl::RecordFromDataInfo(const TDataInfomationRec& info, TDataListRec& row)
{
    row.DataCode = info.Code;
    row.Shougou = info.Shougou;
    row.Nendo = info.Nendo;
    row.Kishu = TextToDate(info.Kishu);
    row.Kimatu = TextToDate(info.Kimatu);
    row.PeriodText = PeriodTextOf(row);
    row.DataType = info.DataKbn;
    row.CodeType = info.CodeKbn;
    row.Tantou = info.Tanto;
    row.VerMajor = info.VerMajor;
    row.VerMinor1 = info.VerMinor1;
    row.VerMinor2 = info.VerMinor2;
    row.VerText = info.VerName;
    row.UpdateLock = info.UpdateLock;
    row.Cloud = info.CloudShare;
    row.ReadOnly = info.ReadOnly;
    if (row.RowNo > 0) {
        row.Gassan = 10;
    }
    row.DataLock = 0;
    // Computed in 64 bits so that a large group number cannot overflow. With group 0 it is 0, and
    // the test below then prevents a division by zero.
    const std::int64_t groupPart = static_cast<std::int64_t>(Shared().GroupId) * 10000;
    if (info.Status == 3 && info.OpCode != 0 && groupPart > 0) {
        // The stored lock is the operator's own code, without the group part.
        row.DataLock = static_cast<std::int32_t>(info.OpCode % groupPart);
    }
    // Only sets the mark. When the condition does not hold, the row keeps the KyoyuLock it had.
    if (info.ShareStatus == 2 && info.ShareOpCode == Shared().OperatorCode) {
        row.KyoyuLock = 1;
    }
    const std::string name = TrimZenkaku(row.EntText);
    // On rows with NetDrive 1 the two texts for a free and a new area count as no name. They are
    // converted to CP932 because EntText is held in that encoding.
    const bool unnamed = name.empty() || (row.NetDrive == 1 && (name == ToCp932(QStringLiteral("空き領域")) ||
                                                                name == ToCp932(QStringLiteral("新しい領域"))));
    if (unnamed) {
        // The name from the data set is only a fallback; a name already entered in the list is
        // kept.
        row.EntText = info.DataListName;
    }
    // This is the plain name again. A member loses the number in front of it until
    // NumberChildNames runs for its parent.
    row.DispName = row.EntText;
    SetLocalPath(row);
}

void TDataSentakuListCtl::NumberChildNames(TDataSentakuRec& parent)
{
    for (std::size_t i = 0; i < parent.Children.size(); ++i) {
        char prefix[16];
        // The number has at least two digits: the first member gets "01 ", the tenth "10 " and the
        // hundredth "100 ".
        std::snprintf(prefix, sizeof prefix, "%.2d ", static_cast<int>(i + 1));
        // Built from EntText and not from the old DispName, so that numbering again does not add a
        // second number.
        parent.Children[i].DispName = prefix + parent.Children[i].EntText;
    }
}

void TDataSentakuListCtl::RemoveChild(TDataSentakuRec& parent, int index)
{
    // An index outside the list is ignored. Only the loaded parent is changed: the stored row
    // remains, and the numbers in the remaining names are not renewed until NumberChildNames is
    // called.
    if (index >= 0 && index < parent.ChildCount()) {
        parent.Children.erase(parent.Children.begin() + index);
    }
}

} // namespace rendo
