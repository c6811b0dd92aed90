#include "DataSetChecks.h"

#include "DataPaths.h"

#include "AccDatValidation.h"
#include "AccInfo.h"
#include "DbErrorLog.h"
#include "SharedSettings.h"
#include "SysDef.h"
#include "TDM.h"
#include "TDataInfomation.h"
#include "TDataStatus.h"
#include "firebird/FbError.h"
#include "firebird/TransactionScope.h"
#include "util/Cp932.h"
#include "util/InputService.h"
#include "util/MessageService.h"
#include "util/ShiftJisText.h"

namespace rendo {
namespace {

constexpr const char* kLocalHost = "127.0.0.1";
constexpr int kPasswordTries = 3;

void RollbackQuietly(FbTransaction& transaction) noexcept
{
    if (transaction.inTransaction()) {
        try {
            transaction.rollback();
        } catch (...) {
        }
    }
}

// A folder on a database server keeps its own separator.
std::string JoinFolder(const std::string& folder, const std::string& file)
{
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) {
        return folder + file;
    }
    const bool windowsStyle = folder.find('\\') != std::string::npos && folder.find('/') == std::string::npos;
    return folder + (windowsStyle ? '\\' : '/') + file;
}

// Marks the data set damaged (1) or sound (0) in the data list of the system database; nothing
// happens when it has no row there.
void MarkDataListDamaged(TDM& dm, const std::string& dataPath, int mark = 1)
{
    TransactionScope scope(dm.IBTransactionDEF);
    const TDataListKey key = GetDataListKey(dataPath);
    if (key.Rec > 0) {
        FbStatement& sql = dm.IBSQLDEF;
        sql.close();
        sql.clearSql();
        if (key.RowNo == 0) {
            sql.addSql("UPDATE DATALIST SET DATA_STATUS=:MARK");
            sql.addSql("WHERE REC=:REC");
        } else {
            sql.addSql("UPDATE CHILD_DATALIST SET DATA_STATUS=:MARK");
            sql.addSql("WHERE REC=:REC AND ROWNO=:ROWNO");
            sql.param("ROWNO").setInteger(key.RowNo);
        }
        sql.param("MARK").setInteger(mark);
        sql.param("REC").setInteger(key.Rec);
        sql.execute();
        sql.close();
    }
    scope.commit();
}

} // namespace

std::string fnGetDataBaseVer()
{
    TDM& dm = DM();
    const QString message = QStringLiteral("データベースのバージョンの取得に失敗しました。");
    try {
        // Always a fresh transaction, so that the version is the committed one.
        if (dm.IBTransactionDAT.inTransaction()) {
            dm.IBTransactionDAT.commit();
        }
        dm.IBTransactionDAT.start();
        FbStatement& query = dm.IBQACC1;
        query.close();
        query.clearSql();
        query.addSql("SELECT MAJOR,MINOR1,MINOR2 FROM ACCVERSION WHERE REC=1");
        query.open();
        std::string version = "0.0.0";
        if (!query.eof()) {
            version = std::to_string(query.field("MAJOR").asInteger()) + "." +
                      std::to_string(query.field("MINOR1").asInteger()) + "." +
                      std::to_string(query.field("MINOR2").asInteger());
        }
        query.close();
        dm.IBTransactionDAT.commit();
        return version;
    } catch (const EFirebirdError& error) {
        dm.IBQACC1.close();
        ReportDbError(error, "TDM.fnGetDataBaseVer", message);
        RollbackQuietly(dm.IBTransactionDAT);
    } catch (const std::exception& error) {
        dm.IBQACC1.close();
        ShowErrorDetail(message, QString::fromUtf8(error.what()), MessageKind::Error);
        RollbackQuietly(dm.IBTransactionDAT);
    }
    return "0.0.0";
}

DataPasswordAnswer CheckDataPassword()
{
    const std::string& password = AccInfo().DataPassword;
    if (password.empty()) {
        return DataPasswordAnswer::Matched;
    }
    const QString caption = QStringLiteral("パスワードの確認");
    // After the third wrong answer the user is asked whether to choose another data set.
    const QString hint = QStringLiteral("パスワード(英数字8文字以内)を入力し、[OK]ボタンを押して下さい。"
                                        "3回続けて失敗すると、別のデータを選択するかどうかを確認します。");
    for (int attempt = 1; attempt <= kPasswordTries; ++attempt) {
        const InputRequest request =
            attempt == 1
                ? PasswordRequest(caption, QStringLiteral("パスワードを入力して下さい。"), PromptColour::Normal, hint)
                : PasswordRequest(caption, QStringLiteral("正しいパスワードを入力して下さい。"), PromptColour::Red,
                                  hint);
        const InputAnswer answer = AskInput(request);
        if (!answer.accepted) {
            return DataPasswordAnswer::Cancelled;
        }
        bool lossless = true;
        const std::string typed = TrimZenkaku(ToCp932(answer.text, &lossless));
        // A character without a CP932 form would be compared as '?': never a match.
        if (lossless && typed == password) {
            return DataPasswordAnswer::Matched;
        }
    }
    return DataPasswordAnswer::Mismatched;
}

bool DamageCheckEnabled()
{
    const auto& registry = SysDef().Registry;
    const auto it = registry.find("データ破損チェック区");
    return it == registry.end() || it->second.asInteger() != 0;
}

int RunDataCheck(const std::string& host, const std::string& dataPath, int force, int quiet)
{
    if (force != 1 && !DamageCheckEnabled()) {
        return 1;
    }
    const DataCheckHookFn check = TDM::DataCheckHook();
    if (!check) {
        return 1;
    }
    return check(host, dataPath, quiet);
}

int CheckAccDatDamage(const std::string& host, const std::string& dataPath, int quiet)
{
    TDM& dm = DM();
    Shared().DataDamageFound = false;
    const std::string file = JoinFolder(dataPath, Shared().CompanyDbFileName);
    // Over the network only to a database server: a stand-alone data set is on this computer
    // whatever host name the settings still hold.
    const bool remote = Shared().ConnectionMode != TConnectionMode::StandAlone && !host.empty() && host != kLocalHost;
    const AccDatCheckResult check = remote ? CheckAccDatFile(dm, ServiceProtocol::Tcp, host, file)
                                           : CheckAccDatFile(dm, ServiceProtocol::Local, std::string(), file);
    if (check.outcome == AccDatCheckResult::Sound) {
        return 1;
    }
    if (check.outcome == AccDatCheckResult::NotChecked) {
        // No proof of damage: nothing is marked, and the user learns why there is no answer.
        if (quiet != 1) {
            ShowErrorDetail(QStringLiteral("データ検証を実行できませんでした。データの破損は確認されていません。"),
                            check.reason, MessageKind::Warning);
        }
        return -1;
    }
    Shared().DataDamageFound = true;
    if (quiet != 1) {
        ShowMessage(MessageKind::Error,
                    QStringLiteral("データ検証の結果、このデータは破損している恐れがあります。\r"
                                   "データのバックアップを行っている場合は、適正な方法で破損前の状態へ戻して下さい。\r"
                                   "ご不明な点がございましたら、お問い合わせ先をご確認の上ご連絡下さい。"),
                    mbOK);
    }
    // The marks are a courtesy to the data list; the check's answer stands without them.
    try {
        MarkDataListDamaged(dm, dataPath);
    } catch (...) {
        dm.IBSQLDEF.close();
    }
    try {
        TDataInfomation info;
        info.setMode(Shared().ConnectionMode);
        info.SetDataStatus(dataPath, TDataStatus::Damaged);
    } catch (...) {
    }
    return 0;
}

bool ClearDamageMark(const std::string& host, const std::string& dataPath)
{
    if (CheckAccDatDamage(host, dataPath, 0) != 1) {
        return false;
    }
    TDataInfomation info;
    info.setMode(Shared().ConnectionMode);
    if (!info.SetDataStatus(dataPath, TDataStatus::Free)) {
        return false;
    }
    try {
        MarkDataListDamaged(DM(), dataPath, 0);
    } catch (...) {
        // The list's red row is a courtesy; the information file decides.
        DM().IBSQLDEF.close();
    }
    return true;
}

TDataListKey GetDataListKey(const std::string& dataPath)
{
    if (TrimBlanks(dataPath).empty()) {
        return {};
    }
    const int mode = Shared().ConnectionMode;
    if (mode == TConnectionMode::StandAlone) {
        return GetDataListKeyInDataFolder(dataPath, Shared().SystemDataFolder);
    }
    if (!TConnectionMode::ThroughServer(mode)) {
        return {};
    }
    TDM& dm = DM();
    TDataListKey key;
    try {
        TransactionScope scope(dm.IBTransactionDEF);
        // A statement of its own, so that a caller's IBSQLDEF is left alone.
        FbStatement query(dm.IBDatabaseDEF, dm.IBTransactionDEF);
        try {
            query.addSql("SELECT REC,PASNAME FROM DATALIST");
            query.addSql("WHERE (GROUPID=:GROUPID)");
            query.param("GROUPID").setInteger(Shared().GroupId);
            query.open();
            while (!query.eof()) {
                if (SameDataPath(query.field("PASNAME").asText(), dataPath)) {
                    key.Rec = static_cast<std::int32_t>(query.field("REC").asInteger());
                }
                query.next();
            }
            query.close();
            scope.commit();
        } catch (const EFirebirdError&) {
            query.close();
            scope.commitQuietly();
            return {};
        }
    } catch (const EFirebirdError&) {
        // Not even a transaction: no key.
        return {};
    }
    return key;
}

bool DeleteLogonInfo()
{
    TDM& dm = DM();
    const QString message = QStringLiteral("ログイン情報の削除に失敗しました。");
    try {
        TransactionScope scope(dm.IBTransactionDEF);
        try {
            FbStatement& query = dm.QueryDef;
            query.close();
            query.clearSql();
            query.addSql("DELETE FROM LOGONUSERLIST WHERE OPCODE=:OPCODE");
            query.param("OPCODE").setInteger(Shared().OperatorCode);
            query.execute();
            query.close();
            scope.commit();
            return true;
        } catch (...) {
            dm.QueryDef.close();
            scope.rollback();
            throw;
        }
    } catch (const EFirebirdError& error) {
        ReportDbError(error, "TDM.DeleteLogonInfo", message);
    } catch (const std::exception& error) {
        ShowErrorDetail(message, QString::fromUtf8(error.what()), MessageKind::Error);
    }
    return false;
}

} // namespace rendo
