/*
 * Reads and writes the data list in the system database: the list table of the current place, its
 * member rows and the shared server list. An operation passes its SQL as a body to inTransaction
 * together with a failure rule, which settles how the transaction ends and who hears of the error.
 * The SQL texts are built from shared column lists, prepared binds group and place, and readRow
 * and bindColumns move the values between a row and the statement. Optional columns depend on the
 * database version, so the version flags must be read before a text is built or bound.
 */
#include "TDataSentakuListCtl.h"

#include "DataListTables.h"
#include "data/DataListKey.h"
#include "data/DbErrorLog.h"
#include "data/SharedSettings.h"
#include "data/TDM.h"
#include "data/TDataStatus.h"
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
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace rendo {

namespace {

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

// Splits at blanks, tabs and line ends. Runs of them give no empty words, so a blank text gives an
// empty list.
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
    if (!word.empty()) {
        words.push_back(word);
    }
    return words;
}

// The caller's sort text rebuilt from known columns only, so that no other text reaches the
// SQL: "[ORDER BY] COLUMN [ASC|DESC], ..."; an empty text sorts nothing.
std::string CheckedOrderBy(const std::string& text)
{
    // In capitals, so that the comparison with the column names and with ASC and DESC ignores the
    // caller's case.
    std::string rest = UpperAscii(text);
    std::vector<std::string> words = Words(rest);
    if (words.size() >= 2 && words[0] == "ORDER" && words[1] == "BY") {
        words.erase(words.begin(), words.begin() + 2);
    }
    // The words are joined again with single blanks and then cut at the commas, because a comma
    // may stand with or without blanks around it. "order by nendo desc , rec" becomes "NENDO DESC
    // , REC" here and "ORDER BY NENDO DESC,REC" at the end.
    std::string joined;
    for (const std::string& word : words) {
        joined += (joined.empty() ? "" : " ") + word;
    }
    if (joined.empty()) {
        return {};
    }
    std::string result;
    std::size_t start = 0;
    // With <= a trailing comma is caught: for "REC," the second round starts at 4, the text's
    // length, finds an empty item and throws. After the last item start is length + 1, which ends
    // the loop.
    while (start <= joined.size()) {
        std::size_t comma = joined.find(',', start);
        if (comma == std::string::npos) {
            comma = joined.size();
        }
        const std::vector<std::string> item = Words(joined.substr(start, comma - start));
        const bool known = !item.empty() && item.size() <= 2 &&
                           std::any_of(std::begin(kSortableColumns), std::end(kSortableColumns),
                                       [&](const char* column) { return item[0] == column; }) &&
                           (item.size() == 1 || item[1] == "ASC" || item[1] == "DESC");
        if (!known) {
            // Execute builds the sort text inside its transaction body, so this error is reported
            // under its rule like a failed query.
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
    // Kinds without a case of their own, such as 1 and 5, sort by REC. REC also closes the other
    // fixed orders, so that rows with equal keys keep a definite sequence. Kinds 2 and 7 put the
    // higher NENDO first in both directions.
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
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
    // from_chars alone would read "12a" as 12; the check of the end pointer refuses it. An empty
    // or overflowing name sets the error and gives 0 as well.
    return (error == std::errc() && end == name.data() + name.size()) ? value : 0;
}

// A slot counts as empty when its SHOUGOU is blank after trimming and both period dates are 0.
// UpdateDataListRecord uses this to drop the members of a slot that was emptied.
bool IsEmptyRow(const TDataListRec& row)
{
    return TrimZenkaku(row.Shougou).empty() && row.Kishu == 0 && row.Kimatu == 0;
}

std::string PeriodTextOf(const TDataListRec& row)
{
    // The texts of a row are held in code page 932, so the period text is converted to match them.
    return ToCp932(PeriodText(row.Kishu, row.Kimatu));
}

// Network folders are kept as they are: their PASNAME is the registered name.
bool IsOnNetworkDrive(const std::string& path)
{
    return UncPath(path) != path;
}

// The columns for an UPDATE or INSERT. The flags passed here must be the ones bindColumns tests,
// or it would set a parameter that the SQL does not have.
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

// Names each parameter after its column: PASNAME and ENTTEXT give
// "PASNAME=:PASNAME,ENTTEXT=:ENTTEXT". bindColumns relies on these names.
std::string SetList(const std::vector<std::string>& columns)
{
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
    // One loop fills both texts, so a column and its value keep the same position.
    for (const auto* list : {&keys, &columns}) {
        for (const std::string& column : *list) {
            names += (names.empty() ? "" : ",") + column;
            values += (values.empty() ? ":" : ",:") + column;
        }
    }
    return "(" + names + ") VALUES (" + values + ")";
}

} // namespace

// How an operation ends when it fails. The transaction it started is rolled back, or committed
// when end says so; the error is then reported under where (a database error logged, and shown
// with the message when there is one; another error shown with the message), dropped, or passed
// on to the caller as it is.
struct DataListFailureRule
{
    enum class End
    {
        RollBack,
        Commit
    };
    enum class Error
    {
        Report,
        Drop,
        PassOn
    };
    const char* where;
    const char16_t* message;
    End end;
    Error error;
};

namespace {

using Rule = DataListFailureRule;
using End = Rule::End;
using Error = Rule::Error;

constexpr const char16_t* kGetMessage = u"データリストの取得に失敗しました。";
constexpr const char16_t* kUpdateMessage = u"データリストの更新に失敗しました。";

// Every operation's failure, in one place.
constexpr Rule kVersionRule{"TDataSentakuListCtl.readVersionFlags", u"", End::RollBack, Error::Drop};
constexpr Rule kExecuteRule{"TDataSentakuListCtl.Execute", kGetMessage, End::RollBack, Error::Report};
constexpr Rule kGetRule{"TDataSentakuListCtl.GetDataListRecord", kGetMessage, End::Commit, Error::Report};
constexpr Rule kInsertRule{"TDataSentakuListCtl.InsertDataListRecord", u"データリストの追加に失敗しました。",
                           End::RollBack, Error::Report};
constexpr Rule kUpdateRule{"TDataSentakuListCtl.UpdateDataListRecord", kUpdateMessage, End::RollBack, Error::Report};
constexpr Rule kDeleteRule{"TDataSentakuListCtl.DeleteDataListRecord", u"データリストの削除に失敗しました。",
                           End::RollBack, Error::Report};
constexpr Rule kGetChildRule{"TDataSentakuListCtl.GetDataListChildRecord", u"(子)データリストの取得に失敗しました。",
                             End::RollBack, Error::Report};
constexpr Rule kUpdateChildRule{"TDataSentakuListCtl.UpdateDataListChildRecord",
                                u"(子)データリストの更新に失敗しました。", End::RollBack, Error::Report};
constexpr Rule kDeleteChildRule{"TDataSentakuListCtl.DeleteDataListChildRecord",
                                u"(子)データリストの削除に失敗しました。", End::RollBack, Error::Report};
constexpr Rule kUpdateServerRule{"TDataSentakuListCtl.UpdateServerDataListRecord", kUpdateMessage, End::RollBack,
                                 Error::Report};
constexpr Rule kFolderNameRule{"TDataSentakuListCtl.GetDataFolderName", u"最大のレコー番号の取得に失敗しました。",
                               End::Commit, Error::Report};
constexpr Rule kTorokuRule{"TDataSentakuListCtl.IsDataPathToroku", u"データリストの登録チェックに失敗しました。",
                           End::Commit, Error::Report};
constexpr Rule kSharePathRule{"TDataSentakuListCtl.ConvLocalPathToSharePath", u"", End::RollBack, Error::Report};
constexpr Rule kLocalPathRule{"TDataSentakuListCtl.GetLocalPathToData", u"", End::RollBack, Error::Report};
// A failed lookup is dropped without a message, and FindRecByPath then answers 0 as for an unknown
// folder.
constexpr Rule kFindRecRule{"TDataSentakuListCtl.FindRecByPath", u"", End::RollBack, Error::Drop};
constexpr Rule kNoNamedRule{"TDataSentakuListCtl.HasNoNamedData", u"", End::RollBack, Error::Report};
// The caller gets the exception itself, after the half-done renumbering has been rolled back.
constexpr Rule kCompactRule{"TDataSentakuListCtl.CompactRecNumbers", u"", End::RollBack, Error::PassOn};

// Handles the error in flight as the rule says; a caller that wants the error gets it.
void HandleFailure(const Rule& rule, bool reportErrors)
{
    // Tested before reportErrors, so a dropped error stays dropped even for a caller that asked
    // for exceptions.
    if (rule.error == Error::Drop) {
        return;
    }
    // The bare throw passes on the exception being handled, so this function may be called from a
    // catch block only.
    if (rule.error == Error::PassOn || !reportErrors) {
        throw;
    }
    const QString message = QString::fromUtf16(rule.message);
    // The error is thrown again to sort it by type: a database error goes to ReportDbError,
    // another std::exception to ShowErrorDetail. Anything else leaves this function and reaches
    // the caller.
    try {
        throw;
    } catch (const EFirebirdError& error) {
        ReportDbError(error, rule.where, message);
    } catch (const std::exception& error) {
        ShowErrorDetail(message, QString::fromUtf8(error.what()), MessageKind::Error);
    }
}

} // namespace

TDataSentakuListCtl::TDataSentakuListCtl() : TDataSentakuListCtl(TDataSession::Current()) {}

// Both statements share one database and one transaction, so a read and a write in the same body
// see the same state. The version flags are read here if the database is already connected,
// otherwise at first need.
TDataSentakuListCtl::TDataSentakuListCtl(TDataSession session)
    : m_query(std::make_unique<FbStatement>(DM().IBDatabaseDEF, DM().IBTransactionDEF)),
      m_sql(std::make_unique<FbStatement>(DM().IBDatabaseDEF, DM().IBTransactionDEF)), m_session(std::move(session))
{
    readVersionFlags();
}

TDataSentakuListCtl::~TDataSentakuListCtl()
{
    m_query->close();
    m_sql->close();
}

bool TDataSentakuListCtl::standAlone() const
{
    return m_session.ConnectionMode == TConnectionMode::StandAlone;
}

// Runs body in a transaction and returns true once it is committed. When body throws, the rule
// decides between commit and rollback, and HandleFailure reports, drops or rethrows the error; in
// the first two cases the result is false. Callers therefore use values set inside body only after
// testing the result.
bool TDataSentakuListCtl::inTransaction(const DataListFailureRule& rule, bool reportErrors,
                                        const std::function<void()>& body)
{
    try {
        TransactionScope scope(DM().IBTransactionDEF);
        try {
            body();
            scope.commit();
            return true;
        } catch (...) {
            // An error may have left the cursor open in the middle of a read; it is closed before
            // the transaction ends.
            m_query->close();
            if (rule.end == End::Commit) {
                scope.commitQuietly();
            }
            throw; // the scope rolls back what is left
        }
    } catch (...) {
        // By now the scope has been destroyed, so no transaction is held open while a message
        // waits for the operator.
        HandleFailure(rule, reportErrors);
    }
    return false;
}

// Sets the SQL and fills the parameters that follow from this object: the group, under the names
// the texts use, and the data place. A caller binds just its own keys and values. Statements are
// reused, so a cursor has to be closed before the next text is set on the same one.
FbStatement& TDataSentakuListCtl::prepared(FbStatement& statement, const std::string& sql) const
{
    statement.setSql(sql);
    for (const char* name : {"GROUPID", "GROUPID1", "GROUPID2"}) {
        if (statement.paramExists(name)) {
            statement.param(name).setInteger(m_session.GroupId);
        }
    }
    if (statement.paramExists("DATAPLACEREC")) {
        statement.param("DATAPLACEREC").setInteger(m_dataPlace);
    }
    return statement;
}

// Ends inside a WHERE clause, so callers narrow it further by appending " AND ..." and then an
// ORDER BY.
std::string TDataSentakuListCtl::fromOwnRows() const
{
    return " FROM " + m_tableName + " WHERE (GROUPID=:GROUPID)" + placeCondition();
}

// Begins with AND and must follow another condition. For place 0 it is empty, and prepared then
// finds no DATAPLACEREC parameter to bind.
std::string TDataSentakuListCtl::placeCondition() const
{
    return m_dataPlace > 0 ? " AND (DATAPLACEREC=:DATAPLACEREC)" : "";
}

// Place and table name change together: a place above 0 means DATALIST_EX with a place condition,
// 0 means DATALIST without one. Stand-alone ignores the argument and uses 0.
void TDataSentakuListCtl::SetDataPlace(int place)
{
    m_dataPlace = standAlone() ? 0 : place;
    m_tableName = m_dataPlace > 0 ? "DATALIST_EX" : "DATALIST";
}

void TDataSentakuListCtl::UseRunsPlace()
{
    // The mode comes first, because SetDataPlace asks standAlone whether the place may be used at
    // all.
    setConnectionMode(Shared().ConnectionMode);
    SetDataPlace(Shared().CurrentDataPlace);
}

bool TDataSentakuListCtl::hasCloudColumn()
{
    readVersionFlags();
    return m_cloudColumn;
}

bool TDataSentakuListCtl::hasReadOnlyColumn()
{
    readVersionFlags();
    return m_readOnlyColumn;
}

// Read once the system database is connected; a database without a version row, or whose
// version cannot be read, has neither column.
void TDataSentakuListCtl::readVersionFlags()
{
    // Without a connection nothing is marked as read, so a later call tries again.
    if (m_versionRead || !DM().IBDatabaseDEF.isConnected()) {
        return;
    }
    // This value stays when the row is missing or the read fails, and it is below both versions
    // tested further down.
    std::string version = "0.0.0";
    inTransaction(kVersionRule, true, [&] {
        FbStatement& versionRow = query("SELECT MAJOR,MINOR1,MINOR2 FROM SYSVERSION WHERE REC=1");
        versionRow.open();
        if (!versionRow.eof()) {
            // Three integers of at most 11 characters, two dots and the end mark need 36 bytes, so
            // 48 are enough.
            char text[48];
            std::snprintf(text, sizeof text, "%d.%d.%d", static_cast<int>(versionRow.field("MAJOR").asInteger()),
                          static_cast<int>(versionRow.field("MINOR1").asInteger()),
                          static_cast<int>(versionRow.field("MINOR2").asInteger()));
            version = text;
        }
        versionRow.close();
    });
    // Version 11.0.5 has CLOUD but no READ_ONLY; 12.0.0 has both.
    m_cloudColumn = VersionAtLeast(version, "11.0.1");
    m_readOnlyColumn = VersionAtLeast(version, "12.0.0");
    // Set after a failed read too, so a version that cannot be read is asked for once and not
    // before every query.
    m_versionRead = true;
}

// The text in first must end with a comma, as "REC," and "REC,ROWNO," do. Where the database lacks
// a column, a constant 0 is selected under its name, so RowColumns finds the same names in every
// version.
std::string TDataSentakuListCtl::selectColumns(const std::string& first)
{
    readVersionFlags();
    return "SELECT " + first + kReadColumns + (m_cloudColumn ? ",CLOUD" : ",0 AS CLOUD") +
           (m_readOnlyColumn ? ",READ_ONLY" : ",0 AS READ_ONLY");
}

// The columns readRow takes (the ones selectColumns names, and ROWNO of a member row), found
// by name once per query so that each row reads them by position.
struct TDataSentakuListCtl::RowColumns
{
    // Each value is an index into kNames and fields; a new column has to be put at the same
    // position in both lists. RowNo stays last, because an ordinary row stops before it.
    enum Column : std::size_t
    {
        Rec,
        DataCode,
        EntText,
        Shougou,
        Nendo,
        Kishu,
        Kimatu,
        NetDrive,
        PasName,
        DataType,
        CodeType,
        DataLock,
        KyoyuLock,
        Tantou,
        VerMajor,
        VerMinor1,
        VerMinor2,
        VerText,
        UpdateLock,
        Gassan,
        DataStatus,
        Yobi1,
        Yobi2,
        Yobi3,
        Cloud,
        ReadOnly,
        RowNo, // member rows only
    };

    // Takes 26 fields for an ordinary row and 27 for a member row, the extra one being ROWNO. An
    // ordinary query does not select ROWNO, so asking for it there would fail.
    RowColumns(FbStatement& query, bool child_) : child(child_)
    {
        static constexpr const char* kNames[] = {
            "REC",       "DATACODE",   "ENTTEXT",    "SHOUGOU",  "NENDO",       "KISHU",     "KIMATU",
            "NETDRIVE",  "PASNAME",    "DATATYPE",   "CODETYPE", "DATALOCK",    "KYOYULOCK", "TANTOU",
            "VER_MAJOR", "VER_MINOR1", "VER_MINOR2", "VER_TEXT", "UPDATE_LOCK", "GASSAN",    "DATA_STATUS",
            "YOBI1",     "YOBI2",      "YOBI3",      "CLOUD",    "READ_ONLY",   "ROWNO"};
        const std::size_t count = child ? RowNo + 1 : RowNo;
        for (std::size_t i = 0; i < count; ++i) {
            fields.push_back(query.field(kNames[i]));
        }
    }
    std::int32_t integer(Column column) const { return static_cast<std::int32_t>(fields[column].asInteger()); }
    std::string text(Column column) const { return fields[column].asText(); }
    TDateTime date(Column column) const { return fields[column].asDate(); }

    bool child;
    std::vector<FbStatement::Field> fields;
};

// Replaces the whole row, so a caller must save beforehand whatever it still needs from it. The
// group comes from the session, as the queries already filter by it. DispName starts as the plain
// name; NumberChildNames puts the number in front for members.
void TDataSentakuListCtl::readRow(const RowColumns& columns, TDataListRec& row)
{
    using C = RowColumns;
    row = TDataListRec{};
    row.Rec = columns.integer(C::Rec);
    row.RowNo = columns.child ? columns.integer(C::RowNo) : 0;
    row.GroupId = m_session.GroupId;
    row.DataCode = columns.text(C::DataCode);
    row.EntText = columns.text(C::EntText);
    row.Shougou = columns.text(C::Shougou);
    row.Nendo = columns.integer(C::Nendo);
    row.Kishu = columns.date(C::Kishu);
    row.Kimatu = columns.date(C::Kimatu);
    row.PeriodText = PeriodTextOf(row);
    row.NetDrive = columns.integer(C::NetDrive);
    row.PasName = columns.text(C::PasName);
    row.DataType = columns.integer(C::DataType);
    row.CodeType = columns.integer(C::CodeType);
    row.DataLock = columns.integer(C::DataLock);
    row.KyoyuLock = columns.integer(C::KyoyuLock);
    row.Tantou = columns.integer(C::Tantou);
    row.VerMajor = columns.integer(C::VerMajor);
    row.VerMinor1 = columns.integer(C::VerMinor1);
    row.VerMinor2 = columns.integer(C::VerMinor2);
    row.VerText = columns.text(C::VerText);
    row.UpdateLock = columns.integer(C::UpdateLock);
    row.Gassan = static_cast<std::uint8_t>(columns.integer(C::Gassan));
    row.DispName = row.EntText;
    row.DataStatus = static_cast<std::uint8_t>(columns.integer(C::DataStatus));
    row.Yobi1 = columns.text(C::Yobi1);
    row.Yobi2 = columns.text(C::Yobi2);
    row.Yobi3 = columns.text(C::Yobi3);
    row.Cloud = static_cast<std::uint8_t>(columns.integer(C::Cloud));
    row.ReadOnly = columns.integer(C::ReadOnly);
    // Comes last, when the folder and the other fields it may depend on are filled in.
    SetLocalPath(row);
}

void TDataSentakuListCtl::ClearResult()
{
    m_result.clear();
    m_childResult.clear();
}

// Appends the query's rows to m_result. Execute can call it twice for one list, so the sort by
// folder starts at first and leaves rows from an earlier call where they are. Free rows skip this
// sort, as their SQL already orders them by PASNAME.
void TDataSentakuListCtl::loadRows(const std::string& sql, bool free, int orderKind, bool descending)
{
    FbStatement& rows = query(sql);
    const std::size_t first = m_result.size();
    rows.open();
    const RowColumns columns(rows, false);
    for (; !rows.eof(); rows.next()) {
        readRow(columns, m_result.emplace_back());
    }
    rows.close();
    if (orderKind == 5 && !free) {
        // By folder in capitals, REC order kept among equal folders (the rows came in REC order).
        std::stable_sort(m_result.begin() + static_cast<std::ptrdiff_t>(first), m_result.end(),
                         [descending](const TDataSentakuRec& a, const TDataSentakuRec& b) {
                             const std::string keyA = UpperAscii(a.PasName);
                             const std::string keyB = UpperAscii(b.PasName);
                             // Descending swaps the operands and does not negate the test, so
                             // equal keys still compare as not less, which stable_sort requires.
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
    // The count only sizes the vector in advance; the read below does not depend on it.
    FbStatement& count = query("SELECT COUNT(REC) AS RECCNT FROM CHILD_DATALIST WHERE (GROUPID=:GROUPID)");
    count.open();
    m_childResult.reserve(static_cast<std::size_t>(std::max<std::int64_t>(0, count.field("RECCNT").asInteger())));
    count.close();

    // Maps REC to the position in m_result, so that each member finds its parent without a search
    // through the list.
    std::unordered_map<std::int32_t, std::size_t> parents;
    for (std::size_t i = 0; i < m_result.size(); ++i) {
        parents.emplace(m_result[i].Rec, i);
    }
    FbStatement& children =
        query(selectColumns("REC,ROWNO,") + " FROM CHILD_DATALIST WHERE (GROUPID=:GROUPID) ORDER BY REC,PASNAME");
    children.open();
    const RowColumns columns(children, true);
    for (; !children.eof(); children.next()) {
        TDataListRec& child = m_childResult.emplace_back();
        readRow(columns, child);
        const auto parent = parents.find(child.Rec);
        // A member whose parent was not loaded stays in m_childResult but is attached to no row.
        if (parent != parents.end()) {
            m_result[parent->second].Children.push_back(child);
        }
    }
    children.close();
    // Numbered after the read, when each list is complete; the numbers follow the PASNAME order of
    // the query.
    for (TDataSentakuRec& parent : m_result) {
        if (!parent.Children.empty()) {
            NumberChildNames(parent);
        }
    }
}

// Loads the whole list in one transaction: the rows, then their members. Kinds 2 to 7 take two
// queries, so that named rows come first and unnamed ones follow in either direction; other kinds
// take one query in a single order. For the server list the result is just emptied.
void TDataSentakuListCtl::Execute(int /*action*/, int orderKind, const std::string& orderBy, bool descending)
{
    ClearResult();
    if (m_serverList) {
        return;
    }
    inTransaction(kExecuteRule, true, [&] {
        FbStatement& count = query("SELECT COUNT(REC) AS RECCNT" + fromOwnRows());
        count.open();
        m_result.reserve(static_cast<std::size_t>(std::max<std::int64_t>(0, count.field("RECCNT").asInteger())));
        count.close();

        const bool namedFirst = orderKind >= 2 && orderKind <= 7;
        const std::string orderText = OrderByOf(orderKind, orderBy, descending);
        loadRows(selectColumns("REC,") + fromOwnRows() + (namedFirst ? " AND (ENTTEXT<>'')" : "") +
                     (orderText.empty() ? "" : " " + orderText),
                 false, orderKind, descending);
        if (namedFirst) {
            // Unnamed rows have no useful name or year to sort by, so they follow REC, or the
            // folder when the list is sorted by folder.
            const std::string freeOrder = orderKind == 5
                                              ? (descending ? "ORDER BY PASNAME DESC,REC DESC" : "ORDER BY PASNAME,REC")
                                              : (descending ? "ORDER BY REC DESC" : "ORDER BY REC");
            loadRows(selectColumns("REC,") + fromOwnRows() + " AND (ENTTEXT='') " + freeOrder, true, orderKind,
                     descending);
        }
        loadChildren();
    });
}

// Compares the folders here with SameDataPath and not in SQL, so the whole list may be read. Top
// rows are searched before members and in REC order: a folder registered twice yields the top row
// with the lowest REC. When nothing matches, the row is left as it was.
bool TDataSentakuListCtl::findByPath(const std::string& path, TDataListRec& row)
{
    FbStatement& rows = query(selectColumns("REC,") + fromOwnRows() + " ORDER BY REC");
    rows.open();
    const RowColumns columns(rows, false);
    for (; !rows.eof(); rows.next()) {
        if (SameDataPath(columns.text(RowColumns::PasName), path)) {
            readRow(columns, row);
            rows.close();
            return true;
        }
    }
    rows.close();
    // Only DATALIST has member rows, so for another place the search ends here.
    if (m_dataPlace > 0) {
        return false;
    }
    FbStatement& members =
        query(selectColumns("REC,ROWNO,") + " FROM CHILD_DATALIST WHERE (GROUPID=:GROUPID) ORDER BY REC,ROWNO");
    members.open();
    const RowColumns memberColumns(members, true);
    for (; !members.eof(); members.next()) {
        if (SameDataPath(memberColumns.text(RowColumns::PasName), path)) {
            readRow(memberColumns, row);
            members.close();
            return true;
        }
    }
    members.close();
    return false;
}

// Takes the key from row.Rec and overwrites the row with what is stored. An unknown REC leaves the
// row untouched and returns false.
bool TDataSentakuListCtl::findByRec(TDataListRec& row)
{
    FbStatement& rows = query(selectColumns("REC,") + " FROM " + m_tableName +
                              " WHERE (REC=:REC) AND (GROUPID=:GROUPID)" + placeCondition());
    rows.param("REC").setInteger(row.Rec);
    rows.open();
    const bool found = !rows.eof();
    if (found) {
        readRow(RowColumns(rows, false), row);
    }
    rows.close();
    return found;
}

// The member's key is its parent's REC together with ROWNO. There is no place condition, because
// the member table is not divided by place.
bool TDataSentakuListCtl::findMember(TDataListRec& row)
{
    FbStatement& member = query(selectColumns("REC,ROWNO,") +
                                " FROM CHILD_DATALIST WHERE (REC=:REC) AND (ROWNO=:ROWNO) AND (GROUPID=:GROUPID)");
    member.param("REC").setInteger(row.Rec);
    member.param("ROWNO").setInteger(row.RowNo);
    member.open();
    const bool found = !member.eof();
    if (found) {
        readRow(RowColumns(member, true), row);
    }
    member.close();
    return found;
}

// Finds by folder, by member key when RowNo is set, or by REC. When nothing is found, Rec and
// RowNo become 0 and the other fields keep what the caller passed, so callers test Rec. For the
// server list the row is not changed at all.
void TDataSentakuListCtl::GetDataListRecord(int kind, TDataListRec& row, bool reportErrors)
{
    if (m_serverList) {
        return;
    }
    inTransaction(kGetRule, reportErrors, [&] {
        // A copy, because readRow clears the row that the path comes from.
        const std::string path = row.PasName;
        const bool found = kind == ByPath ? findByPath(path, row) : row.RowNo > 0 ? findMember(row) : findByRec(row);
        if (!found) {
            row.Rec = 0;
            row.RowNo = 0;
        }
    });
}

// Binds the values but not the keys: REC, ROWNO and DRIVELETTER are left to the caller. The
// version flags must have been read already, and the SQL built with the same flags.
void TDataSentakuListCtl::bindColumns(FbStatement& statement, const TDataListRec& row)
{
    // The shared server list has no NETDRIVE and KYOYULOCK, and is not written by PASNAME.
    if (statement.paramExists("PASNAME")) {
        statement.param("PASNAME").setText(row.PasName);
    }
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
    if (m_cloudColumn) {
        statement.param("CLOUD").setInteger(row.Cloud);
    }
    if (m_readOnlyColumn) {
        statement.param("READ_ONLY").setInteger(row.ReadOnly);
    }
}

// Runs in the caller's transaction, so the members go or stay together with the change to their
// parent. Does nothing for a place above 0, where rows have no members.
void TDataSentakuListCtl::deleteChildren(std::int32_t rec)
{
    if (m_dataPlace > 0) {
        return;
    }
    FbStatement& remove = command("DELETE FROM CHILD_DATALIST WHERE REC=:REC AND GROUPID=:GROUPID");
    remove.param("REC").setInteger(rec);
    remove.execute();
}

// Adds the row under the next REC of the group and place: after a highest REC of 120 it gets 121.
// Stand-alone and for the server list nothing is written and the result is true.
bool TDataSentakuListCtl::InsertDataListRecord(TDataListRec& row, bool reportErrors)
{
    if (m_serverList || standAlone()) {
        return true;
    }
    std::int32_t rec = 0;
    const bool inserted = inTransaction(kInsertRule, reportErrors, [&] {
        readVersionFlags();
        FbStatement& last = query("SELECT MAX(REC) AS RECMAX" + fromOwnRows());
        last.open();
        rec = static_cast<std::int32_t>(last.field("RECMAX").asInteger() + 1);
        last.close();

        std::vector<std::string> keys{"REC", "GROUPID"};
        if (m_dataPlace > 0) {
            // The place becomes part of the key in DATALIST_EX. Its value and the group's are
            // bound by prepared, so just REC is set below.
            keys.insert(keys.begin(), "DATAPLACEREC");
        }
        FbStatement& insert = command("INSERT INTO " + m_tableName + " " +
                                      InsertList(keys, WriteColumns(m_cloudColumn, m_readOnlyColumn)));
        bindColumns(insert, row);
        insert.param("REC").setInteger(rec);
        insert.execute();
    });
    if (inserted) {
        // The caller's row gets its number after the commit; a failed insert leaves Rec as it was.
        row.Rec = rec;
    }
    return inserted;
}

// Writes the row back to its slot. A row without REC or folder is refused with false, and a member
// row goes to UpdateDataListChildRecord.
bool TDataSentakuListCtl::UpdateDataListRecord(TDataListRec& row, int /*unused*/, bool reportErrors)
{
    if (m_serverList) {
        return true;
    }
    if (row.Rec == 0 || TrimZenkaku(row.PasName).empty()) {
        return false;
    }
    if (row.RowNo > 0) {
        return UpdateDataListChildRecord(row, reportErrors);
    }
    return inTransaction(kUpdateRule, reportErrors, [&] {
        readVersionFlags();
        if (!standAlone()) {
            // Another computer may have given the slot to another data set meanwhile.
            FbStatement& stored = query("SELECT PASNAME FROM " + m_tableName + " WHERE (REC=:REC)" + placeCondition());
            stored.param("REC").setInteger(row.Rec);
            stored.open();
            // Compares the stored folder with the row's. On a mismatch, or when the slot is gone,
            // the body ends without writing; the transaction still commits and the call returns
            // true.
            const bool same = !stored.eof() && SameDataPath(stored.field("PASNAME").asText(), row.PasName);
            stored.close();
            if (!same) {
                return;
            }
        }
        FbStatement& update =
            command("UPDATE " + m_tableName + " SET " + SetList(WriteColumns(m_cloudColumn, m_readOnlyColumn)) +
                    " WHERE (REC=:REC)" + placeCondition());
        bindColumns(update, row);
        update.param("REC").setInteger(row.Rec);
        // Two computers closing the same data set refresh its row at the same moment.
        RetryOnWriteConflict([&update] { update.execute(); });
        // An emptied slot must not keep members of the data set it held before, so they are
        // removed in the same transaction.
        if (IsEmptyRow(row)) {
            deleteChildren(row.Rec);
        }
    });
}

// Removes the list entry by folder. Stand-alone, a member row is deleted from the member table
// instead.
bool TDataSentakuListCtl::DeleteDataListRecord(const TDataListRec& row, bool reportErrors)
{
    if (m_serverList) {
        return true;
    }
    if (standAlone() && row.Gassan == TGassanKind::Member) {
        return DeleteDataListChildRecord(row, false, reportErrors);
    }
    return inTransaction(kDeleteRule, reportErrors, [&] {
        FbStatement& remove =
            command("DELETE FROM " + m_tableName + " WHERE (PASNAME=:PASNAME) AND (REC>:REC) AND (GROUPID=:GROUPID)" +
                    placeCondition());
        remove.param("PASNAME").setText(row.PasName);
        // Fixed slots are kept: with a FixedSlotCount of 100 the row with REC 100 stays, and one
        // with 101 can be deleted.
        remove.param("REC").setInteger(Shared().FixedSlotCount);
        remove.execute();
        // A member row's REC is its parent's: its siblings stay.
        if (row.RowNo == 0) {
            deleteChildren(row.Rec);
        }
    });
}

void TDataSentakuListCtl::GetDataListChildRecord(TDataListRec& row, bool reportErrors)
{
    if (m_serverList) {
        return;
    }
    inTransaction(kGetChildRule, reportErrors, [&] {
        if (!findMember(row)) {
            row.Rec = 0;
            row.RowNo = 0;
        }
    });
}

// Updates the member if its key exists and inserts it otherwise. Members are written stand-alone
// only; in the other mode, and for the server list, the call returns true without a write.
bool TDataSentakuListCtl::UpdateDataListChildRecord(const TDataListRec& row, bool reportErrors)
{
    if (m_serverList || !standAlone()) {
        return true;
    }
    return inTransaction(kUpdateChildRule, reportErrors, [&] {
        readVersionFlags();
        const std::string key = " WHERE (REC=:REC) AND (ROWNO=:ROWNO) AND (GROUPID=:GROUPID)";
        FbStatement& count = query("SELECT COUNT(REC) AS RECCNT FROM CHILD_DATALIST" + key);
        count.param("REC").setInteger(row.Rec);
        count.param("ROWNO").setInteger(row.RowNo);
        count.open();
        const bool exists = count.field("RECCNT").asInteger() > 0;
        count.close();
        const std::vector<std::string> columns = WriteColumns(m_cloudColumn, m_readOnlyColumn);
        // Both texts use the parameters REC, ROWNO and GROUPID and the same value columns, so the
        // binding below serves either one.
        FbStatement& write =
            command(exists ? "UPDATE CHILD_DATALIST SET " + SetList(columns) + key
                           : "INSERT INTO CHILD_DATALIST" + InsertList({"REC", "ROWNO", "GROUPID"}, columns));
        bindColumns(write, row);
        write.param("REC").setInteger(row.Rec);
        write.param("ROWNO").setInteger(row.RowNo);
        write.execute();
    });
}

// Deletes one member by REC and ROWNO, or with all every member of the REC; RowNo is not looked at
// then.
bool TDataSentakuListCtl::DeleteDataListChildRecord(const TDataListRec& row, bool all, bool reportErrors)
{
    if (m_serverList) {
        return true;
    }
    return inTransaction(kDeleteChildRule, reportErrors, [&] {
        FbStatement& remove =
            command(std::string("DELETE FROM CHILD_DATALIST WHERE (REC=:REC) AND (GROUPID=:GROUPID)") +
                    (all ? "" : " AND (ROWNO=:ROWNO)"));
        remove.param("REC").setInteger(row.Rec);
        if (!all) {
            remove.param("ROWNO").setInteger(row.RowNo);
        }
        remove.execute();
    });
}

// Copies the row's values to its entry in the shared server list. A row that is not on a network
// drive (NetDrive 1) or has no folder gives false. A folder without an entry there changes nothing
// and still gives true.
bool TDataSentakuListCtl::UpdateServerDataListRecord(const TDataListRec& row, bool reportErrors)
{
    const std::string path = TrimZenkaku(row.PasName);
    if (row.NetDrive != 1 || path.empty()) {
        return false;
    }
    return inTransaction(kUpdateServerRule, reportErrors, [&] {
        readVersionFlags();
        // The drive is the folder's first character, so the folder alone finds the entry.
        FbStatement& entries = query("SELECT DRIVELETTER,REC,PASNAME FROM SERVERDATALIST WHERE (GROUPID=:GROUPID)");
        std::int32_t serverRec = 0;
        std::string drive;
        for (entries.open(); !entries.eof(); entries.next()) {
            if (SameDataPath(entries.field("PASNAME").asText(), path)) {
                // REC and drive letter are remembered together, because the update below needs
                // both to address the entry.
                serverRec = static_cast<std::int32_t>(entries.field("REC").asInteger());
                drive = entries.field("DRIVELETTER").asText();
                break;
            }
        }
        entries.close();
        if (serverRec == 0) {
            return;
        }
        std::vector<std::string> columns;
        for (const std::string& column : WriteColumns(m_cloudColumn, m_readOnlyColumn)) {
            // The same three columns that bindColumns treats as optional; left out here, their
            // parameters do not exist and are not bound.
            if (column != "PASNAME" && column != "NETDRIVE" && column != "KYOYULOCK") {
                columns.push_back(column);
            }
        }
        FbStatement& update = command("UPDATE SERVERDATALIST SET " + SetList(columns) +
                                      " WHERE (GROUPID=:GROUPID) AND (DRIVELETTER=:DRIVELETTER) AND (REC=:REC)");
        bindColumns(update, row);
        update.param("DRIVELETTER").setText(drive);
        update.param("REC").setInteger(serverRec);
        update.execute();
    });
}

// Returns the highest REC of the group and place plus increment: 120 and 1 give 121. The number is
// not reserved. A failed read and the server list give 0.
int TDataSentakuListCtl::GetDataFolderName(int increment)
{
    if (m_serverList) {
        return 0;
    }
    int result = 0;
    const bool read = inTransaction(kFolderNameRule, true, [&] {
        FbStatement& last = query("SELECT MAX(REC) AS RECMAX" + fromOwnRows());
        last.open();
        result = static_cast<int>(last.field("RECMAX").asInteger()) + increment;
        last.close();
    });
    return read ? result : 0;
}

// Tells whether a top row of the current place holds this folder; member rows are not searched. A
// failed check has already been reported and answers false.
bool TDataSentakuListCtl::IsDataPathToroku(const std::string& path)
{
    if (m_serverList) {
        return false;
    }
    bool found = false;
    const bool read = inTransaction(kTorokuRule, true, [&] {
        FbStatement& rows = query("SELECT PASNAME" + fromOwnRows());
        for (rows.open(); !rows.eof() && !found; rows.next()) {
            found = SameDataPath(rows.field("PASNAME").asText(), path);
        }
        rows.close();
    });
    return read && found;
}

// Turns a working copy's folder into the folder registered for its slot. For "DATA/12/ABC" slot 12
// is read, and its PASNAME "//server/books" becomes "//server/books/ABC". When the slot has no
// row, the outputs keep the values the caller set before.
void TDataSentakuListCtl::readWorkingCopySlot(const std::string& localPath, std::string& sharePath,
                                              std::int32_t& kyoyuLock, std::int32_t& netDrive)
{
    // A local working copy: "<data folder>/DATA/<REC>[/<member folder>]" of this installation;
    // a copy elsewhere stands for no slot.
    std::string memberFolder;
    const TDataListKey key = GetDataListKeyInDataFolder(localPath, Shared().SystemDataFolder, &memberFolder);
    FbStatement& slot = query("SELECT REC,PASNAME,NETDRIVE,KYOYULOCK FROM DATALIST WHERE REC=:REC");
    slot.param("REC").setInteger(key.Rec);
    slot.open();
    if (!slot.eof()) {
        sharePath = slot.field("PASNAME").asText();
        // The trailing delimiter is removed first, so that the joined path does not get two.
        if (!memberFolder.empty()) {
            sharePath = WithoutTrailingDelimiter(sharePath) + "/" + memberFolder;
        }
        netDrive = static_cast<std::int32_t>(slot.field("NETDRIVE").asInteger());
        kyoyuLock = static_cast<std::int32_t>(slot.field("KYOYULOCK").asInteger());
    }
    slot.close();
}

// Gives the registered folder, lock and drive kind behind a local path. Returns false for a blank
// path or a failed read, and true when the path simply stands for itself.
bool TDataSentakuListCtl::ConvLocalPathToSharePath(const std::string& localPath, std::string& sharePath,
                                                   std::int32_t& kyoyuLock, std::int32_t& netDrive)
{
    // The defaults come first, so each early return hands back the path itself with no lock and no
    // drive.
    sharePath = localPath;
    kyoyuLock = 0;
    netDrive = 0;
    if (TrimZenkaku(localPath).empty()) {
        return false;
    }
    if (!standAlone() || m_serverList) {
        return true;
    }
    return inTransaction(kSharePathRule, true, [&] {
        // One query covers top rows and members. The group needs two parameter names because it
        // occurs twice; prepared fills both.
        FbStatement& registered = query("SELECT PASNAME FROM DATALIST WHERE (GROUPID=:GROUPID1)"
                                        " UNION ALL SELECT PASNAME FROM CHILD_DATALIST WHERE (GROUPID=:GROUPID2)");
        int count = 0;
        for (registered.open(); !registered.eof(); registered.next()) {
            count += SameDataPath(registered.field("PASNAME").asText(), localPath) ? 1 : 0;
        }
        registered.close();
        // A registered folder is already the answer, and a network folder cannot be a local
        // working copy. Only the remaining paths are looked up by slot number.
        if (count == 0 && !IsOnNetworkDrive(localPath)) {
            readWorkingCopySlot(localPath, sharePath, kyoyuLock, netDrive);
        }
    });
}

// Finds the registered folder from the working copy's own path, which needs at least one
// component. A path ending in "DATA/12" leads to slot 12. For a member, "DATA/12/ABC" leads to the
// members of 12, where the PASNAME ending in ABC is taken, ASCII case ignored. Without a match
// row.PasName stays as it is.
void TDataSentakuListCtl::readWorkingCopyPasName(const std::string& path, TDataListRec& row)
{
    const std::vector<std::string> names = PathComponents(WithoutTrailingDelimiter(path));
    if (row.Gassan != TGassanKind::Member) {
        FbStatement& slot = query("SELECT PASNAME FROM DATALIST WHERE (REC=:REC)");
        slot.param("REC").setInteger(FolderNumber(names.back()));
        slot.open();
        if (!slot.eof()) {
            row.PasName = slot.field("PASNAME").asText();
        }
        slot.close();
        return;
    }
    // A member needs two components, the parent's number and its own folder.
    if (names.size() < 2) {
        return;
    }
    FbStatement& members = query("SELECT PASNAME FROM CHILD_DATALIST WHERE (REC=:REC) ORDER BY ROWNO");
    members.param("REC").setInteger(FolderNumber(names[names.size() - 2]));
    for (members.open(); !members.eof(); members.next()) {
        const std::string pasName = members.field("PASNAME").asText();
        if (SameTextAsciiCase(LastComponent(pasName), names.back())) {
            row.PasName = pasName;
            break;
        }
    }
    members.close();
}

// The caller sets row.Gassan beforehand: it decides whether the member table or DATALIST is
// searched. PasName starts as the given path and is replaced when the path turns out to be a
// working copy. Outside stand-alone and for the server list PasName is all that is set.
bool TDataSentakuListCtl::GetLocalPathToData(const std::string& path, TDataListRec& row)
{
    row.PasName = path;
    if (TrimZenkaku(path).empty()) {
        return false;
    }
    if (!standAlone() || m_serverList) {
        return true;
    }
    const bool read = inTransaction(kLocalPathRule, true, [&] {
        FbStatement& rows =
            query(row.Gassan == TGassanKind::Member ? "SELECT REC,PASNAME FROM CHILD_DATALIST WHERE (GROUPID=:GROUPID)"
                                                    : "SELECT REC,PASNAME FROM DATALIST WHERE (GROUPID=:GROUPID)");
        bool registered = false;
        for (rows.open(); !rows.eof() && !registered; rows.next()) {
            registered = SameDataPath(rows.field("PASNAME").asText(), path);
        }
        rows.close();
        if (!registered && !IsOnNetworkDrive(path)) {
            readWorkingCopyPasName(path, row);
        }
    });
    if (read) {
        // Follows the lookup, because the local path must be worked out from the final PasName.
        SetLocalPath(row);
    }
    return read;
}

// The folder is compared by the database as exact text, without the tolerance of SameDataPath, so
// it must be spelled as stored. Of several rows the lowest REC is returned; 0 means none, a failed
// read or the server list.
int TDataSentakuListCtl::FindRecByPath(const std::string& pasName)
{
    if (m_serverList) {
        return 0;
    }
    int rec = 0;
    const bool read = inTransaction(kFindRecRule, true, [&] {
        FbStatement& rows = query("SELECT REC" + fromOwnRows() + " AND (PASNAME=:PASNAME) ORDER BY REC");
        rows.param("PASNAME").setText(pasName);
        rows.open();
        rec = rows.eof() ? 0 : static_cast<int>(rows.field("REC").asInteger());
        rows.close();
    });
    return read ? rec : 0;
}

// A row counts as named when both ENTTEXT and SHOUGOU are filled. A failed count gives false, so
// an error is not taken for an empty list.
bool TDataSentakuListCtl::HasNoNamedData()
{
    if (m_serverList) {
        return false;
    }
    bool none = false;
    const bool read = inTransaction(kNoNamedRule, true, [&] {
        FbStatement& count = query("SELECT COUNT(REC) AS RECCNT FROM " + m_tableName +
                                   " WHERE (GROUPID=:GROUPID) AND (ENTTEXT<>'') AND (SHOUGOU<>'')" + placeCondition());
        count.open();
        none = count.field("RECCNT").asInteger() == 0;
        count.close();
    });
    return read && none;
}

// Closes the gaps in the numbers above the fixed slots. With a FixedSlotCount of 100, the RECs
// 101, 103 and 106 become 101, 102 and 103. Stand-alone it does nothing. All moves share one
// transaction, so a failure leaves the old numbers.
void TDataSentakuListCtl::CompactRecNumbers()
{
    if (m_serverList || standAlone()) {
        return;
    }
    inTransaction(kCompactRule, true, [&] {
        FbStatement& rows =
            query("SELECT REC FROM " + m_tableName + " WHERE (REC>:REC)" + placeCondition() + " ORDER BY REC");
        rows.param("REC").setInteger(Shared().FixedSlotCount);
        // The numbers are collected and the cursor closed before the first update, so the moves
        // cannot disturb the read.
        std::vector<std::int32_t> recs;
        for (rows.open(); !rows.eof(); rows.next()) {
            recs.push_back(static_cast<std::int32_t>(rows.field("REC").asInteger()));
        }
        rows.close();
        std::int32_t expected = Shared().FixedSlotCount + 1;
        // Ascending order keeps each target free: with distinct numbers expected is never above
        // rec, and the row that held a lower number has already moved. In the example 103 goes to
        // 102 before 106 goes to 103.
        for (const std::int32_t rec : recs) {
            if (rec != expected) {
                FbStatement& move =
                    command("UPDATE " + m_tableName + " SET REC=:NEWREC WHERE (REC=:OLDREC)" + placeCondition());
                move.param("NEWREC").setInteger(expected);
                move.param("OLDREC").setInteger(rec);
                move.execute();
            }
            ++expected;
        }
    });
}

// Clears the row and sets up a slot without data for the given folder, with NENDO starting at 1.
// Rec stays at its default and is left to the caller.
void TDataSentakuListCtl::InitBlankRecord(TDataListRec& row, const std::string& path)
{
    row = TDataListRec{};
    row.GroupId = m_session.GroupId;
    row.Nendo = 1;
    row.PasName = path;
    SetLocalPath(row);
}

// Copies what was read from the data folder into the list row. REC, ROWNO, PASNAME, NETDRIVE and
// the YOBI texts are not touched, so the row keeps its place in the list and can be written back
// afterwards.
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
        row.Gassan = TGassanKind::Member;
    }
    row.DataLock = 0;
    // Multiplied in 64 bits, because a large group number times 10000 would not fit into 32.
    const std::int64_t groupPart = static_cast<std::int64_t>(m_session.GroupId) * 10000;
    // With group 2 the group part is 20000, so operator code 20015 is stored as 15. Group 0 is
    // excluded, since the remainder of a division by 0 is undefined; DataLock then stays 0.
    if (info.Status == TDataStatus::Locked && info.OpCode != 0 && groupPart > 0) {
        // The stored lock is the operator's own code, without the group part.
        row.DataLock = static_cast<std::int32_t>(info.OpCode % groupPart);
    }
    // Sets the lock when this session's operator holds the shared data, but does not clear one
    // that is already in the row.
    if (info.ShareStatus == 2 && info.ShareOpCode == m_session.OperatorCode) {
        row.KyoyuLock = 1;
    }
    const std::string name = TrimZenkaku(row.EntText);
    // A name given in the list wins over the name in the data. It is replaced when it is blank or,
    // on a network drive, when it is one of the two texts for an area without data; these are
    // converted to code page 932 to match the row.
    const bool unnamed = name.empty() || (row.NetDrive == 1 && (name == ToCp932(QStringLiteral("空き領域")) ||
                                                                name == ToCp932(QStringLiteral("新しい領域"))));
    if (unnamed) {
        row.EntText = info.DataListName;
    }
    // This also drops a member's number prefix; NumberChildNames has to run again to restore it.
    row.DispName = row.EntText;
    SetLocalPath(row);
}

// Puts the position in front of each member's name with at least two digits: "01 ", "10 ", "100 ".
// It starts from EntText and not from DispName, so repeated calls do not pile up prefixes.
void TDataSentakuListCtl::NumberChildNames(TDataSentakuRec& parent)
{
    for (std::size_t i = 0; i < parent.Children.size(); ++i) {
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "%.2d ", static_cast<int>(i + 1));
        parent.Children[i].DispName = prefix + parent.Children[i].EntText;
    }
}

// An index outside the list is ignored. The members behind the removed one move up by one but keep
// their old number in DispName until NumberChildNames runs again. The database is not touched.
void TDataSentakuListCtl::RemoveChild(TDataSentakuRec& parent, int index)
{
    if (index >= 0 && index < parent.ChildCount()) {
        parent.Children.erase(parent.Children.begin() + index);
    }
}

} // namespace rendo
