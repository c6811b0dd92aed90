#include "TDataInfomation.h"

#include "AccInfo.h"
#include "AccRegistry.h"
#include "DataPaths.h"
#include "DataSetChecks.h"
#include "DbErrorLog.h"
#include "OperatorRights.h"
#include "RegistryValue.h"
#include "SharedSettings.h"
#include "TDM.h"
#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "firebird/TransactionScope.h"
#include "platform/InfoFileLock.h"
#include "platform/ShellFileOperation.h"
#include "platform/SystemFolders.h"
#include "util/AtomicFileWriter.h"
#include "util/Cp932.h"
#include "util/DateTexts.h"
#include "util/IniFile.h"
#include "util/MessageService.h"
#include "util/ShiftJisText.h"
#include "util/Version.h"

#include <QString>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace rendo {
namespace {

namespace fs = std::filesystem;

// GetDataInfoRec rethrows an error with this code instead of reporting it and returning false, so
// its callers need a catch block that closes their connection.
constexpr long long kDynamicSqlError = 335544569;
constexpr const char* kDataSts = "DATASTS";
constexpr const char* kDataInfo = "DATAINFO";
// Name of the company database in the data list's layout: 40 bytes of Shift_JIS.
constexpr int kDataNameBytes = 40;

// Packs the three parts into one number that compares in version order as long as both minor parts
// stay within 0 to 255: 11.0.0 gives 720896, 11.0.1 gives 720897 and 12.0.0 gives 786432. The
// 64-bit type keeps the product from overflowing for any 32-bit major part.
std::int64_t VersionNumber(std::int64_t major, std::int64_t minor1, std::int64_t minor2)
{
    return major * 65536 + minor1 * 256 + minor2;
}

// A decimal integer with an optional sign and surrounding blanks; nothing otherwise.
std::optional<long long> DecimalNumber(const std::string& text)
{
    const std::string trimmed = TrimBlanks(text); // the view below must not outlive it
    std::string_view digits = trimmed;
    // std::from_chars takes a leading minus but no plus, so the plus is removed by hand. The
    // second test is needed because "+-5" would otherwise be left as "-5" and pass as a number.
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
        if (!digits.empty() && digits.front() == '-') {
            return std::nullopt;
        }
    }
    long long value = 0;
    const char* end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
    // The conversion stops quietly at the first character that is not a digit, so "12a" would give
    // 12 without the comparison of ptr with end. A value too large for long long is rejected
    // through ec.
    if (digits.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

// A path counts as a network path when UncPath turns it into a different text. One that comes back
// unchanged, or for which UncPath throws a standard exception, is treated as local.
bool IsNetworkPath(const std::string& path)
{
    try {
        return UncPath(path) != path;
    } catch (const std::exception&) {
        return false;
    }
}

// The static text is converted once and lives until the program ends, so the returned reference
// stays valid.
const std::string& GroupKihon()
{
    static const std::string text = ToCp932(QStringLiteral("基本設定"));
    return text;
}

std::int64_t RegInteger(const char16_t* key)
{
    return GetAccReg(GroupKihon(), ToCp932(QString::fromUtf16(key)), RegTypeInteger(), "0").asInteger();
}

// Whatever goes wrong while reading this setting counts as 0, so it cannot make GetDataInfoRec
// fail.
std::int64_t GassanKbn()
{
    try {
        return RegInteger(u"合算データ区分");
    } catch (...) {
        return 0;
    }
}

// The keys of one section, looked up as the profile functions do (first of duplicates,
// without regard to ASCII case).
class SectionValues
{
public:
    // The section is read once here; the lookups below work on that copy and do not see later
    // changes to the file.
    SectionValues(const IniFile& ini, const char* section) : m_values(ini.readSection(section)) {}

    // A missing key and a key with an empty value look the same to the caller: both give an empty
    // string.
    std::string text(std::string_view key) const
    {
        for (const auto& [name, value] : m_values) {
            if (SameTextAsciiCase(name, key)) {
                return value;
            }
        }
        return std::string();
    }
    // A missing, malformed or out-of-range value gives the default and is never cut to fit.
    // STATUS=300 read as an 8-bit number yields the default 1, where a plain cast would have made
    // it 44.
    template <class T>
    T number(std::string_view key, T defaultValue) const
    {
        const std::optional<long long> value = DecimalNumber(text(key));
        if (!value || *value < std::numeric_limits<T>::min() || *value > std::numeric_limits<T>::max()) {
            return defaultValue;
        }
        return static_cast<T>(*value);
    }

private:
    std::vector<IniFile::KeyValue> m_values;
};

// The operator's code and name are listed only for a code other than 0. WriteIniFile erases the
// section before it writes these keys, so leaving them out also removes an earlier operator from
// the file.
std::vector<IniFile::KeyValue> DataStsKeys(const TDataInfomationRec& rec)
{
    std::vector<IniFile::KeyValue> keys;
    keys.emplace_back("STATUS", std::to_string(rec.Status));
    if (rec.OpCode != 0) {
        keys.emplace_back("OPCODE", std::to_string(rec.OpCode));
        keys.emplace_back("OPERATOR", rec.OpName);
    }
    keys.emplace_back("SHARE_STATUS", std::to_string(rec.ShareStatus));
    if (rec.ShareOpCode != 0) {
        keys.emplace_back("SHARE_OPCODE", std::to_string(rec.ShareOpCode));
        keys.emplace_back("SHARE_OPERATOR", rec.ShareOpName);
    }
    keys.emplace_back("UPDATE_LOCK", std::to_string(rec.UpdateLock));
    keys.emplace_back("READ_ONLY", std::to_string(rec.ReadOnly));
    return keys;
}

// Unlike the status keys, these are listed even when empty or 0. readFromFile looks up the same
// key names, so a renamed key must change in both places. VERSION1 joins the three version numbers
// with dots, as in "12.0.3", and is split again on reading.
std::vector<IniFile::KeyValue> DataInfoKeys(const TDataInfomationRec& rec)
{
    return {
        {"DATALISTNAME", rec.DataListName},
        {"CODE", rec.Code},
        {"DATAKBN", std::to_string(rec.DataKbn)},
        {"CODEKBN", std::to_string(rec.CodeKbn)},
        {"SHOUGOU", rec.Shougou},
        {"KANA", rec.Kana},
        {"NENDO", std::to_string(rec.Nendo)},
        {"KISHU", rec.Kishu},
        {"KIMATU", rec.Kimatu},
        {"TANTO", std::to_string(rec.Tanto)},
        {"SITEN", std::to_string(rec.Siten)},
        {"SITENCNT", std::to_string(rec.SitenCnt)},
        {"BUMON", std::to_string(rec.Bumon)},
        {"BUMONCNT", std::to_string(rec.BumonCnt)},
        {"SIWAKE", std::to_string(rec.Siwake)},
        {"TOTALSIWAKE", std::to_string(rec.TotalSiwake)},
        {"VERSION1",
         std::to_string(rec.VerMajor) + "." + std::to_string(rec.VerMinor1) + "." + std::to_string(rec.VerMinor2)},
        {"VERSION2", rec.VerName},
        {"GASSANKBN", std::to_string(rec.GassanKbn)},
        {"USEMYNUMBER", std::to_string(rec.UseMyNumber)},
        {"CLOUD_SHARE", std::to_string(rec.CloudShare)},
    };
}

// A part that is missing, not a number or outside 32 bits counts as 0, so the text "12" reads as
// version 12.0.0.
std::int32_t VersionPart(const std::vector<std::string>& parts, std::size_t index)
{
    if (index >= parts.size()) {
        return 0;
    }
    const std::optional<long long> value = DecimalNumber(parts[index]);
    return value && *value >= std::numeric_limits<std::int32_t>::min() &&
                   *value <= std::numeric_limits<std::int32_t>::max()
               ? static_cast<std::int32_t>(*value)
               : 0;
}

void ShowUnlessQuiet(bool quiet, MessageKind kind, const QString& text)
{
    if (!quiet) {
        ShowMessage(kind, text);
    }
}

QString ServerGoneText()
{
    return QStringLiteral("共有サーバーが起動していない、接続が切断されている \rまたは "
                          "共有サーバー上のデータ領域が削除された可能性があります。\r処理を中止します。");
}

// The lock file of a data folder's information file, beside it.
std::string InfoLockPath(const std::string& folder)
{
    return JoinDataPath(folder, std::string(".") + TDataInfomation::kIniFileName + ".lock");
}

} // namespace

TDataInfomation::TDataInfomation() : TDataInfomation(TDataSession::Current()) {}

TDataInfomation::TDataInfomation(TSeihinVersionList versions)
    : TDataInfomation(TDataSession::Current(), std::move(versions))
{
}

TDataInfomation::TDataInfomation(TDataSession session)
    : TDataInfomation(std::move(session),
                      TSeihinVersionList(Shared().EditionKind, ParseVersion(Shared().AppVersion).Major, std::string(),
                                         std::string()))
{
}

TDataInfomation::TDataInfomation(TDataSession session, TSeihinVersionList versions)
    : m_session(std::move(session)), m_versions(std::move(versions))
{
}

namespace {

// The branch, department and journal counts.
void ReadCounts(FbStatement& query, TDataInfomationRec& rec)
{
    const auto count = [&query](const char* sql, const char* where) {
        query.clearSql();
        query.addSql(sql);
        query.addSql(where);
        query.open();
        const std::int64_t value = query.eof() ? 0 : query.fieldAt(0).asInteger();
        query.close();
        return static_cast<std::int32_t>(value);
    };
    if (rec.Siten > 0) {
        rec.SitenCnt = count("SELECT COUNT(SCODE) AS RECCNT FROM SISETUMST", "WHERE SCODE <> ''");
    }
    if (rec.Bumon > 0) {
        rec.BumonCnt = count("SELECT COUNT(BCODE) AS RECCNT FROM BUMONMST", "WHERE BCODE <> ''");
    }
    rec.Siwake = count("SELECT SUM(SIWAKECOUNT) AS SWKCNT FROM SISETUMST", "");
    rec.TotalSiwake =
        rec.Siwake + count("SELECT COUNT(REC) AS SWKCNT FROM SIWAKE", "WHERE (DELFLG IN (1,2) AND TAISHAKU=1)");
}

} // namespace

// The summary of the company database in the order of the record: ACCDEF1, the consolidated
// kind and the version; the counts; the later registry values and the optional columns.
void TDataInfomation::readSummary(TDataInfomationRec& rec)
{
    TDM& dm = DM();
    FbStatement query(dm.IBDatabaseDAT, dm.IBTransactionDAT);
    readBasics(query, rec);
    ReadCounts(query, rec);
    readOptions(query, rec);
}

void TDataInfomation::readBasics(FbStatement& query, TDataInfomationRec& rec)
{
    query.addSql("SELECT ENTTEXT,DATATYPE,CODETYPE,SCODE1,SKANA,SHOUGOU,TANTOU,NENDO,KISHU,KIMATU,SITEN,"
                 "BUMON,DATALOCK");
    query.addSql("FROM ACCDEF1");
    query.addSql("WHERE REC=1");
    query.open();
    if (!query.eof()) {
        rec.DataListName = query.field("ENTTEXT").asText();
        rec.DataKbn = static_cast<std::int32_t>(query.field("DATATYPE").asInteger());
        rec.CodeKbn = static_cast<std::int32_t>(query.field("CODETYPE").asInteger());
        rec.Code = query.field("SCODE1").asText();
        rec.Kana = query.field("SKANA").asText();
        rec.Shougou = query.field("SHOUGOU").asText();
        rec.Tanto = static_cast<std::int32_t>(query.field("TANTOU").asInteger());
        rec.Nendo = static_cast<std::int32_t>(query.field("NENDO").asInteger());
        rec.Kishu = DateText(4, query.field("KISHU").asDate());
        rec.Kimatu = DateText(4, query.field("KIMATU").asDate());
        rec.Siten = static_cast<std::int32_t>(query.field("SITEN").asInteger());
        rec.Bumon = static_cast<std::int32_t>(query.field("BUMON").asInteger());
        rec.UpdateLock = static_cast<std::int32_t>(query.field("DATALOCK").asInteger());
    }
    rec.SitenCnt = 0;
    rec.BumonCnt = 0;
    rec.Siwake = 0;
    rec.TotalSiwake = 0;
    rec.CloudShare = 0;
    rec.ReadOnly = 0;
    query.close();

    rec.GassanKbn = static_cast<std::uint8_t>(GassanKbn());

    query.clearSql();
    query.addSql("SELECT MAJOR,MINOR1,MINOR2 FROM ACCVERSION");
    query.addSql("WHERE REC=1");
    query.addSql("ORDER BY MAJOR,MINOR1,MINOR2");
    query.open();
    if (!query.eof()) {
        rec.VerMajor = static_cast<std::int32_t>(query.field("MAJOR").asInteger());
        rec.VerMinor1 = static_cast<std::int32_t>(query.field("MINOR1").asInteger());
        rec.VerMinor2 = static_cast<std::int32_t>(query.field("MINOR2").asInteger());
    }
    query.close();
    rec.VerName = GetSeihinVersionName(rec.VerMajor, rec.VerMinor1);
}

void TDataInfomation::readOptions(FbStatement& query, TDataInfomationRec& rec)
{
    rec.GassanKbn = static_cast<std::uint8_t>(GassanKbn());
    rec.UseMyNumber = static_cast<std::int32_t>(RegInteger(u"＃USE"));

    const std::int64_t version = VersionNumber(rec.VerMajor, rec.VerMinor1, rec.VerMinor2);
    const bool cloudAvailable = Shared().EditionKind == 0 && m_session.ConnectionMode != TConnectionMode::Third;
    if (cloudAvailable && version > VersionNumber(11, 0, 0)) {
        query.clearSql();
        query.addSql("SELECT CLOUD_LINE");
        query.addSql("FROM ACCDEF1");
        query.addSql("WHERE REC=1");
        query.open();
        rec.CloudShare = !query.eof() && query.field("CLOUD_LINE").asInteger() > 0 ? 1 : 0;
        query.close();
    }
    if (version >= VersionNumber(12, 0, 0)) {
        query.clearSql();
        query.addSql("SELECT READ_ONLY");
        query.addSql("FROM ACCDEF1");
        query.addSql("WHERE REC=1");
        query.open();
        rec.ReadOnly = query.eof() ? 0 : static_cast<std::int32_t>(query.field("READ_ONLY").asInteger());
        query.close();
    }
}

bool TDataInfomation::GetDataInfoRec(TDataInfomationRec& rec)
{
    InitDataInfoRec(rec);
    TDM& dm = DM();
    const QString message = QStringLiteral("基本情報の取得に失敗しました。\r(iniファイル)");
    bool connectedHere = false;
    const auto disconnectIfConnectedHere = [&] {
        if (connectedHere) {
            try {
                dm.IBDatabaseDAT.detach();
            } catch (const EFirebirdError&) {
                // Detached all the same.
            }
        }
    };
    try {
        if (!dm.IBDatabaseDAT.isConnected()) {
            dm.IBDatabaseDAT.attach(dm.IBDatabaseDAT.databaseName(), TDM::DataSetConnectOptions());
            connectedHere = true;
        }
        TransactionScope scope(dm.IBTransactionDAT);
        try {
            readSummary(rec);
            scope.commit();
        } catch (...) {
            scope.commitQuietly();
            throw;
        }
    } catch (const EFirebirdError& error) {
        disconnectIfConnectedHere();
        if (error.errorCode() == kDynamicSqlError) {
            throw;
        }
        ReportDbError(error, "TDataInfomation.GetDataInfoRec", message);
        return false;
    } catch (const std::exception& error) {
        disconnectIfConnectedHere();
        ShowErrorDetail(message, QString::fromUtf8(error.what()), MessageKind::Error);
        return false;
    }
    disconnectIfConnectedHere();
    return true;
}

bool TDataInfomation::ReadDataInfo(const std::string& path, TDataInfomationRec& rec)
{
    TDM& dm = DM();
    if (!dm.DataFileExists(JoinDataPath(path, Shared().CompanyDbFileName), m_mode)) {
        return false;
    }
    bool result = false;
    if (dm.fnAccDatConnected(m_session.DatabaseHost, path, 0)) {
        try {
            result = GetDataInfoRec(rec);
        } catch (...) {
            dm.fnAccDatClose(path, 0, 0);
            throw;
        }
    }
    dm.fnAccDatClose(path, 0, 0);
    return result;
}

int TDataInfomation::ReadIniFile(const std::string& host, const std::string& path, TDataInfomationRec& rec)
{
    InitDataInfoRec(rec);
    if (path.empty()) {
        return 1;
    }
    if (TConnectionMode::ThroughServer(m_mode)) {
        return readFromDataList(host, path, rec);
    }
    if (m_mode == TConnectionMode::StandAlone) {
        return readFromFile(host, path, rec);
    }
    return 1;
}

// The data list's row of a locked data set at path, into rec (status 3 with the locking
// operator); false when the data set is not locked.
bool TDataInfomation::readLock(const std::string& table, const std::string& path, TDataInfomationRec& rec)
{
    TDM& dm = DM();
    FbStatement query(dm.IBDatabaseDEF, dm.IBTransactionDEF);
    query.addSql("SELECT D.DATALOCK,O.OPCODE,O.OPNAME,");
    query.addSql("D.ENTTEXT,D.DATACODE,D.DATATYPE,D.CODETYPE,D.SHOUGOU,D.NENDO,D.KISHU,D.KIMATU,D.TANTOU,"
                 "D.UPDATE_LOCK,D.VER_TEXT");
    query.addSql(",D.VER_MAJOR,D.VER_MINOR1,D.VER_MINOR2");
    query.addSql(",D.CLOUD");
    query.addSql(",D.READ_ONLY");
    query.addSql(",D.PASNAME");
    query.addSql("FROM " + table + " D");
    query.addSql("LEFT JOIN OPERATOR O ON(D.GROUPID=O.GROUPID AND D.DATALOCK=O.OPCODE)");
    query.addSql("WHERE (D.DATALOCK<>0)AND(D.GROUPID=:GROUPID)");
    query.param("GROUPID").setInteger(m_session.GroupId);
    query.open();
    while (!query.eof() && !SameDataPath(query.field("PASNAME").asText(), path)) {
        query.next();
    }
    const bool locked = !query.eof();
    if (locked) {
        rec.Status = 3;
        rec.OpCode = static_cast<std::int32_t>(query.field("OPCODE").asInteger() +
                                               static_cast<std::int64_t>(m_session.GroupId) * 10000);
        rec.OpName = query.field("OPNAME").asText();
        rec.DataListName = query.field("ENTTEXT").asText();
        rec.Code = query.field("DATACODE").asText();
        rec.DataKbn = static_cast<std::int32_t>(query.field("DATATYPE").asInteger());
        rec.CodeKbn = static_cast<std::int32_t>(query.field("CODETYPE").asInteger());
        rec.Shougou = query.field("SHOUGOU").asText();
        rec.Nendo = static_cast<std::int32_t>(query.field("NENDO").asInteger());
        rec.Kishu = DateText(4, query.field("KISHU").asDate());
        rec.Kimatu = DateText(4, query.field("KIMATU").asDate());
        rec.Tanto = static_cast<std::int32_t>(query.field("TANTOU").asInteger());
        rec.UpdateLock = static_cast<std::int32_t>(query.field("UPDATE_LOCK").asInteger());
        rec.VerMajor = static_cast<std::int32_t>(query.field("VER_MAJOR").asInteger());
        rec.VerMinor1 = static_cast<std::int32_t>(query.field("VER_MINOR1").asInteger());
        rec.VerMinor2 = static_cast<std::int32_t>(query.field("VER_MINOR2").asInteger());
        rec.VerName = query.field("VER_TEXT").asText();
        rec.CloudShare = static_cast<std::uint8_t>(query.field("CLOUD").asInteger());
        rec.ReadOnly = static_cast<std::int32_t>(query.field("READ_ONLY").asInteger());
    }
    query.close();
    return locked;
}

int TDataInfomation::readFromDataList(const std::string& host, const std::string& path, TDataInfomationRec& rec)
{
    TDM& dm = DM();
    const std::string upperPath = UpperAscii(path);
    // Slots of the standard place live under a "DATA" folder; others are in the extra places.
    const bool standardPlace =
        upperPath.find("\\DATA\\") != std::string::npos || upperPath.find("/DATA/") != std::string::npos;
    const std::string table = standardPlace ? "DATALIST" : "DATALIST_EX";

    bool locked = false;
    const bool connectedHere = !dm.IBDatabaseDEF.isConnected() && dm.fnAccDefConnected(m_session.DatabaseHost, 1);
    if (dm.IBDatabaseDEF.isConnected()) {
        try {
            TransactionScope scope(dm.IBTransactionDEF);
            try {
                locked = readLock(table, path, rec);
                scope.commit();
            } catch (...) {
                scope.commitQuietly();
                throw;
            }
        } catch (const EFirebirdError& error) {
            ReportDbError(error, "TDataInfomation.ReadIniFile", QStringLiteral("ロック情報の取得に失敗しました。"));
            InitDataInfoRec(rec);
            locked = false;
        }
    }
    if (connectedHere) {
        try {
            dm.IBDatabaseDEF.detach();
        } catch (const EFirebirdError&) {
            // Detached all the same.
        }
    }
    if (locked) {
        return 1;
    }

    if (!dm.fnAccDatConnected(host, path, 0)) {
        rec.Status = 0;
        return 1;
    }
    try {
        GetDataInfoRec(rec);
    } catch (...) {
        dm.fnAccDatClose(path, 0, 0);
        throw;
    }
    dm.fnAccDatClose(path, 0, 0);
    // Our own attachment is gone: another one means somebody else has the data set open.
    rec.Status = dm.AccDatInConnection(1, host, 0, path) ? 2 : 1;
    return 1;
}

int TDataInfomation::readFromFile(const std::string& host, const std::string& path, TDataInfomationRec& rec)
{
    TDM& dm = DM();
    const std::string iniPath = JoinDataPath(path, kIniFileName);
    // Neither file is looked at through a link: a link or special file planted in a data
    // folder is no data of ours.
    std::error_code ec;
    const bool iniExists = fs::is_regular_file(fs::symlink_status(iniPath, ec));
    const bool dbExists = fs::is_regular_file(fs::symlink_status(JoinDataPath(path, Shared().CompanyDbFileName), ec));
    if (!iniExists && !dbExists) {
        return 0;
    }
    if (dbExists && !iniExists && !IsNetworkPath(path)) {
        // The opening writes the file with status 2, the closing rewrites it with status 1.
        if (!dm.fnAccDatConnected(host, path, 1)) {
            rec.Status = 0;
            return 1;
        }
        dm.fnAccDatClose(path, 1, 0);
    }

    IniFile ini(iniPath);
    ini.setFollowLinks(false);
    ini.holdContent();
    const SectionValues sts(ini, kDataSts);
    rec.Status = sts.number<std::uint8_t>("STATUS", 1);
    rec.OpCode = sts.number<std::int32_t>("OPCODE", 0);
    rec.OpName = sts.text("OPERATOR");
    rec.ShareStatus = sts.number<std::uint8_t>("SHARE_STATUS", 1);
    rec.ShareOpCode = sts.number<std::int32_t>("SHARE_OPCODE", 0);
    rec.ShareOpName = sts.text("SHARE_OPERATOR");
    rec.UpdateLock = sts.number<std::int32_t>("UPDATE_LOCK", 0);
    rec.ReadOnly = sts.number<std::int32_t>("READ_ONLY", 0);

    const SectionValues info(ini, kDataInfo);
    rec.DataListName = info.text("DATALISTNAME");
    rec.Code = info.text("CODE");
    rec.DataKbn = info.number<std::int32_t>("DATAKBN", 0);
    rec.CodeKbn = info.number<std::int32_t>("CODEKBN", 0);
    rec.Shougou = info.text("SHOUGOU");
    rec.Kana = info.text("KANA");
    rec.Nendo = info.number<std::int32_t>("NENDO", 0);
    rec.Kishu = info.text("KISHU");
    rec.Kimatu = info.text("KIMATU");
    rec.Tanto = info.number<std::int32_t>("TANTO", 0);
    rec.Siten = info.number<std::int32_t>("SITEN", 0);
    rec.SitenCnt = info.number<std::int32_t>("SITENCNT", 0);
    rec.Bumon = info.number<std::int32_t>("BUMON", 0);
    rec.BumonCnt = info.number<std::int32_t>("BUMONCNT", 0);
    rec.Siwake = info.number<std::int32_t>("SIWAKE", 0);
    rec.TotalSiwake = info.number<std::int32_t>("TOTALSIWAKE", 0);
    std::vector<std::string> parts;
    std::string part;
    for (const char c : info.text("VERSION1")) {
        if (c == '.') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    rec.VerMajor = VersionPart(parts, 0);
    rec.VerMinor1 = VersionPart(parts, 1);
    rec.VerMinor2 = VersionPart(parts, 2);
    rec.VerName = info.text("VERSION2");
    rec.GassanKbn = info.number<std::uint8_t>("GASSANKBN", 0);
    rec.UseMyNumber = info.number<std::int32_t>("USEMYNUMBER", 0);
    rec.CloudShare = info.number<std::uint8_t>("CLOUD_SHARE", 0);
    if (rec.DataListName.empty()) {
        rec.DataListName = rec.Shougou;
    }
    return 1;
}

bool TDataInfomation::editIniFile(const std::string& path, const std::vector<IniFile::Change>& changes)
{
    // Under the folder's lock, so that operators editing the same file at the same time
    // each keep their keys; the edit is one replacement of the file, and a link or special
    // file planted in its place is replaced, never written through.
    const InfoFileLock lock(InfoLockPath(path));
    if (!lock.held()) {
        return false;
    }
    IniFile ini(JoinDataPath(path, kIniFileName));
    ini.setFollowLinks(false);
    return ini.edit(changes);
}

// An empty section stands for both sections. An unknown section name writes nothing and still
// returns true, whereas false means that this object does not write files or that the edit failed.
bool TDataInfomation::WriteIniFile(const std::string& path, const std::string& section, const TDataInfomationRec& rec)
{
    if (!writesFile()) {
        return false;
    }
    // Kept before the file is touched, so m_rec holds the last record passed in even when the edit
    // fails.
    m_rec = rec;
    const bool writeSts = section.empty() || SameTextAsciiCase(section, kDataSts);
    const bool writeInfo = section.empty() || SameTextAsciiCase(section, kDataInfo);
    if (!writeSts && !writeInfo) {
        return true;
    }
    // Both sections are collected into one list, so that they go into the file in a single edit
    // under a single lock.
    std::vector<IniFile::Change> changes;
    const auto replaceSection = [&changes](const char* section, const std::vector<IniFile::KeyValue>& keys) {
        // The erase is listed ahead of the values so that keys missing from the new set, such as
        // OPCODE for code 0, do not linger in the file.
        changes.push_back({IniFile::Change::EraseSection, section, {}, {}});
        for (const auto& [key, value] : keys) {
            changes.push_back({IniFile::Change::WriteValue, section, key, value});
        }
    };
    if (writeSts) {
        replaceSection(kDataSts, DataStsKeys(rec));
    }
    if (writeInfo) {
        replaceSection(kDataInfo, DataInfoKeys(rec));
    }
    return editIniFile(path, changes);
}

// Changes one key and leaves the rest to the edit. With deleteKey set, the value passed in is
// ignored; the section and key names are used as given, without a check against the known ones.
bool TDataInfomation::WriteIniValue(const std::string& path, const std::string& section, bool deleteKey,
                                    const std::string& value, const std::string& key)
{
    if (!writesFile()) {
        return false;
    }
    return editIniFile(path, {{deleteKey ? IniFile::Change::DeleteKey : IniFile::Change::WriteValue, section, key,
                               deleteKey ? std::string() : value}});
}

bool TDataInfomation::setStatusKeys(const std::string& path, int status, const char* statusKey, const char* codeKey,
                                    const char* nameKey)
{
    if (!writesFile()) {
        return false;
    }
    std::vector<IniFile::Change> changes = {{IniFile::Change::WriteValue, kDataSts, statusKey, std::to_string(status)}};
    if (status == 1) {
        changes.push_back({IniFile::Change::DeleteKey, kDataSts, codeKey, {}});
        changes.push_back({IniFile::Change::DeleteKey, kDataSts, nameKey, {}});
    } else {
        changes.push_back({IniFile::Change::WriteValue, kDataSts, codeKey, std::to_string(m_session.OperatorCode)});
        changes.push_back({IniFile::Change::WriteValue, kDataSts, nameKey, m_session.OperatorName});
    }
    return editIniFile(path, changes);
}

bool TDataInfomation::SetDataStatus(const std::string& path, int status)
{
    return setStatusKeys(path, status, "STATUS", "OPCODE", "OPERATOR");
}

bool TDataInfomation::SetShareStatus(const std::string& path, int status)
{
    return setStatusKeys(path, status, "SHARE_STATUS", "SHARE_OPCODE", "SHARE_OPERATOR");
}

bool TDataInfomation::SetShareState(const std::string& path, int shareStatus)
{
    TDataInfomationRec rec;
    ReadIniFile(m_session.DatabaseHost, path, rec);
    if (rec.ShareStatus == shareStatus) {
        return false;
    }
    SetShareStatus(path, shareStatus);
    return true;
}

void TDataInfomation::RefreshDataInfo(const std::string& path, const std::string& section)
{
    if (!writesFile()) {
        return;
    }
    TDM& dm = DM();
    if (!section.empty()) {
        TDataInfomationRec rec;
        if (SameTextAsciiCase(section, kDataInfo)) {
            if (dm.fnAccDatConnected(m_session.DatabaseHost, path, 0)) {
                try {
                    GetDataInfoRec(rec);
                } catch (...) {
                    dm.fnAccDatClose(path, 0, 0);
                    throw;
                }
            }
            dm.fnAccDatClose(path, 0, 0);
        }
        WriteIniFile(path, section, rec);
        return;
    }
    if (!IsNetworkPath(path) && dm.fnAccDatConnected(m_session.DatabaseHost, path, 1)) {
        dm.fnAccDatClose(path, 1, 0);
    }
}

// Stores the list name, the update lock and, where the database has it, the read-only flag in
// ACCDEF1. There is no result: failures inside the transaction are shown to the operator and end
// here.
void TDataInfomation::UpdateDataInfomation(const std::string& host, const std::string& path,
                                           const TDataInfomationRec& rec)
{
    TDM& dm = DM();
    const QString message = QStringLiteral("データ情報の更新に失敗しました。");
    if (dm.fnAccDatConnected(host, path, 0)) {
        try {
            TransactionScope scope(dm.IBTransactionDAT);
            try {
                FbStatement query(dm.IBDatabaseDAT, dm.IBTransactionDAT);
                std::string name = rec.DataListName;
                // A name of nothing but blanks is replaced by the one already stored, so the
                // UPDATE below cannot wipe it out.
                if (TrimZenkaku(name).empty()) {
                    query.setSql("SELECT ENTTEXT FROM ACCDEF1");
                    query.open();
                    if (!query.eof()) {
                        name = query.field("ENTTEXT").asText();
                    }
                    query.close();
                }
                // The cut comes first, so blanks that land at the new end are trimmed as well. 40
                // bytes hold 20 double-byte characters.
                name = TrimZenkaku(CutFixed(name, kDataNameBytes));

                // Stays 0 when ACCVERSION has no row, which leaves READ_ONLY out of the UPDATE.
                std::int64_t version = 0;
                query.setSql("SELECT MAJOR,MINOR1,MINOR2 FROM ACCVERSION");
                query.open();
                while (!query.eof()) {
                    version = VersionNumber(query.field("MAJOR").asInteger(), query.field("MINOR1").asInteger(),
                                            query.field("MINOR2").asInteger());
                    query.next();
                }
                query.close();

                const bool withReadOnly = version >= VersionNumber(12, 0, 0);
                query.clearSql();
                query.addSql("UPDATE ACCDEF1 SET ENTTEXT=:ENTTEXT,DATALOCK=:DATALOCK");
                // The column and its parameter must appear or be absent together, hence the same
                // test here and at the binding below.
                if (withReadOnly) {
                    query.addSql(",READ_ONLY=:READ_ONLY");
                }
                query.addSql("WHERE REC=1");
                query.param("ENTTEXT").setText(name);
                query.param("DATALOCK").setInteger(rec.UpdateLock);
                if (withReadOnly) {
                    query.param("READ_ONLY").setInteger(rec.ReadOnly);
                }
                query.execute();
                scope.commit();
            } catch (...) {
                // The UPDATE is the one statement here that writes, and a statement that fails in
                // Firebird leaves no partial change, so there is nothing half done to commit.
                scope.commitQuietly();
                throw;
            }
        } catch (const EFirebirdError& error) {
            ReportDbError(error, "TDM.UpdateDataInfomation", message);
        } catch (const std::exception& error) {
            ShowErrorDetail(message, QString::fromUtf8(error.what()), MessageKind::Error);
        }
    }
    dm.fnAccDatClose(path, 0, 0);
}

bool TDataInfomation::IsDataSiyouKengen(const std::string& path)
{
    if (path.empty()) {
        return false;
    }
    TDM& dm = DM();
    if (!dm.DataFileExists(JoinDataPath(path, Shared().CompanyDbFileName), m_mode) || IsUnrestrictedOperator()) {
        return true;
    }
    bool allowed = false;
    if (dm.fnAccDatConnected(m_session.DatabaseHost, path, 0)) {
        try {
            TransactionScope scope(dm.IBTransactionDAT);
            try {
                allowed = fnGetExistsOpeDefSisetu(m_session.OperatorCode) && fnGetAccInfo() &&
                          HasAllSitenRights(m_session.OperatorCode);
                scope.commit();
            } catch (const EFirebirdError& error) {
                if (scope.startedHere()) {
                    ReportDbError(error, "TDataInfomation.IsDataSiyouKengen",
                                  QStringLiteral("データ使用権限の問い合わせに失敗しました。"));
                }
                scope.commitQuietly();
                allowed = false;
            }
        } catch (const std::exception& error) {
            ShowErrorDetail(QStringLiteral("データ使用権限の問い合わせに失敗しました。"),
                            QString::fromUtf8(error.what()), MessageKind::Error);
            allowed = false;
        }
        if (!allowed) {
            ShowMessage(
                MessageKind::Information,
                QStringLiteral("このデータを扱う権限がありません、他のデータを選択して下さい。\r"
                               "権限を付与するには管理者でログインし、「オペレータ登録」より[選択中のデータを処理"
                               "します]にチェックを入れて下さい。"));
        }
    }
    dm.fnAccDatClose(path, 0, 0);
    return allowed;
}

bool TDataInfomation::IsDataPasswordAuth(const std::string& path)
{
    if (path.empty()) {
        return false;
    }
    TDM& dm = DM();
    if (!dm.DataFileExists(JoinDataPath(path, Shared().CompanyDbFileName), m_mode)) {
        return true;
    }
    bool allowed = false;
    if (dm.fnAccDatConnected(m_session.DatabaseHost, path, 0)) {
        try {
            // A failed read of the company record has been reported by the read itself.
            if (fnGetAccInfo()) {
                const DataPasswordAnswer answer = CheckDataPassword();
                allowed = answer == DataPasswordAnswer::Matched;
                if (!allowed) {
                    const QString first =
                        answer == DataPasswordAnswer::Cancelled
                            ? QStringLiteral("パスワードの入力がキャンセルされました。\r")
                            : QStringLiteral("このデータに設定されている「パスワード」と一致しませんでした。\r");
                    ShowMessage(MessageKind::Information, first + QStringLiteral("他のデータを選択して下さい。"));
                }
            }
        } catch (const EFirebirdError& error) {
            ReportDbError(error, "TDataInfomation.IsDataPasswordAuth",
                          QStringLiteral("データのパスワード認証に失敗しました。"));
            allowed = false;
        } catch (const std::exception& error) {
            ShowErrorDetail(QStringLiteral("データのパスワード認証に失敗しました。"), QString::fromUtf8(error.what()),
                            MessageKind::Error);
            allowed = false;
        }
    }
    dm.fnAccDatClose(path, 0, 0);
    return allowed;
}

bool TDataInfomation::copyDatabaseFiles(const std::string& fromFolder, const std::string& toFolder)
{
    // Every file of the database's name with any extension ("vxacc.*").
    const std::string& dbFile = Shared().CompanyDbFileName;
    const std::size_t dot = dbFile.rfind('.');
    const std::string stem = (dot == std::string::npos ? dbFile : dbFile.substr(0, dot)) + ".";
    std::error_code ec;
    fs::directory_iterator it(fromFolder, ec);
    if (ec) {
        return false;
    }
    // The information file matches the pattern as well; without the database itself there
    // is no data to copy, and that must not pass for a success.
    bool copiedDatabase = false;
    for (const fs::directory_entry& entry : it) {
        const std::string name = entry.path().filename().string();
        // Links are not followed: one planted in a data folder would copy a file that is
        // not ours.
        if (name.size() < stem.size() || !SameTextAsciiCase(name.substr(0, stem.size()), stem) ||
            !fs::is_regular_file(entry.symlink_status(ec))) {
            continue;
        }
        const std::string destination = (fs::path(toFolder) / name).string();
        bool copied = false;
        if (SameTextAsciiCase(name, kIniFileName)) {
            // Replaces the information file there, so under that folder's lock.
            const InfoFileLock lock(InfoLockPath(toFolder));
            copied = lock.held() && CopyOneFile(entry.path().string(), destination, nullptr);
        } else {
            copied = CopyOneFile(entry.path().string(), destination, nullptr);
        }
        if (!copied) {
            return false;
        }
        copiedDatabase = copiedDatabase || SameTextAsciiCase(name, dbFile);
    }
    // The copies are flushed by the copy itself; this makes their names durable too.
    AtomicFileWriter::flushFolder(toFolder);
    return copiedDatabase;
}

int TDataInfomation::CopyDataFromShare(const std::string& sharedFolder, const std::string& workFolder, bool quiet)
{
    if (sharedFolder.empty() || workFolder.empty()) {
        return 0;
    }
    if (!EnsureFolder(workFolder)) {
        ShowUnlessQuiet(quiet, MessageKind::Warning,
                        QStringLiteral("\"%1\"の作成に失敗しました。").arg(QString::fromStdString(workFolder)));
        return 0;
    }
    TDataInfomationRec shared;
    ReadIniFile(m_session.DatabaseHost, sharedFolder, shared);
    if (shared.Status == 10) {
        if (quiet) {
            return 255;
        }
        ShowMessage(MessageKind::Error,
                    QStringLiteral("共有サーバー上のデータが破損しているため、共有データの取得を中止します。\r"
                                   "データのバックアップを行っている場合は、適正な方法で破損前の状態へ戻して下さい。"));
        return 0;
    }
    std::error_code ec;
    const bool sharedExists = fs::is_directory(sharedFolder, ec);
    if (!sharedExists) {
        ShowUnlessQuiet(quiet, MessageKind::Error, ServerGoneText());
        return 0;
    }
    if (shared.ShareStatus == 2) {
        // Taken out already: only the working copy is brought up to date, and one that
        // could not be is a failure, not "nothing to do".
        return copyDatabaseFiles(sharedFolder, workFolder) ? 255 : 0;
    }
    SetDataStatus(sharedFolder, 7);
    const bool copied = copyDatabaseFiles(sharedFolder, workFolder);
    SetDataStatus(workFolder, 1);
    SetDataStatus(sharedFolder, 1);
    // Only a complete copy counts as taken out.
    if (copied) {
        SetShareStatus(workFolder, 2);
        SetShareState(sharedFolder, 2);
    }
    return copied ? 1 : 0;
}

// The way back for CopyDataFromShare, with 1 for a complete copy and 0 for anything else. A shared
// folder that has disappeared is no reason to stop: it is created anew and filled from the working
// copy.
int TDataInfomation::CopyDataToShare(const std::string& sharedFolder, const std::string& workFolder, bool quiet)
{
    if (sharedFolder.empty() || workFolder.empty()) {
        return 0;
    }
    // Also serves as the test whether the shared folder is still there. In a missing folder the
    // lock file cannot be made, and InfoFileLock gives up at once without using its waiting time.
    if (!SetDataStatus(sharedFolder, 7)) {
        ShowUnlessQuiet(quiet, MessageKind::Warning,
                        QStringLiteral("共有サーバー上のデータ領域が削除された可能性があります。\r"
                                       "現在の領域設定情報でデータ領域を作成します。"));
    }
    // The copy is not tried unless the folder exists or could be made.
    const bool copied = EnsureFolder(sharedFolder) && copyDatabaseFiles(workFolder, sharedFolder);
    SetDataStatus(workFolder, 1);
    SetDataStatus(sharedFolder, 1);
    // Only a complete copy brings the data back; after a failed one it stays out.
    if (copied) {
        // Must come after the copy, because the information file from the working folder brings
        // its own SHARE_STATUS, normally 2, into the shared folder.
        SetShareState(sharedFolder, 1);
        SetShareStatus(workFolder, 1);
    }
    return copied ? 1 : 0;
}

// Major 0 with a positive first minor number is named as the evaluation edition before the table
// is searched. Otherwise the first matching row gives the name, and a version not in the table is
// shown by its numbers, such as "12.1". The third version number plays no part.
std::string TDataInfomation::GetSeihinVersionName(std::int32_t major, std::int32_t minor1) const
{
    if (major == 0 && minor1 > 0) {
        return ToCp932(QStringLiteral("評価版"));
    }
    for (const TDataVersionRec& row : m_versions.rows()) {
        if (row.Major == major && row.Minor1 == minor1) {
            return row.Name;
        }
    }
    return std::to_string(major) + "." + std::to_string(minor1);
}

} // namespace rendo
