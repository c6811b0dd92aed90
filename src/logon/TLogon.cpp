#include "TLogon.h"

#include "AppIniCreate.h"
#include "ServerFileProcedures.h"
#include "data/DbErrorLog.h"
#include "data/FbErrorText.h"
#include "data/SharedSettings.h"
#include "data/TDM.h"
#include "data/firebird/FbError.h"
#include "data/firebird/TransactionScope.h"
#include "shell/SettingsText.h"
#include "util/Cp932.h"
#include "util/ShiftJisText.h"
#include "util/TMessage2InfoRec.h"

#include <QStringList>
#include <climits>
#include <stdexcept>

namespace rendo {

namespace {

constexpr long long kIoError = 335544344;
constexpr long long kNetworkError = 335544721;
constexpr int kAppVersion = 2;
// Codes up to 9 are no operator's: refused without asking the database.
constexpr int kLowestOperatorCode = 10;
// The results of LOGONUSERTEST that refuse with a message; 0 and 1 log on (LogsOn).
constexpr int kWrongCodeOrPassword = -1;
constexpr int kAlreadyLoggedOn = -3;
// LOGONUSERTEST gives no such result; it stands for "no row".
constexpr int kNoResult = INT_MIN;
// The structured message box's kind for a connection failure.
constexpr int kInformation = 2;

const char* const kWhere = "TLogonBox.OKBtnClick";

bool LogsOn(int result)
{
    return result == 0 || result == 1;
}

QString WrongCodeMessage()
{
    return QStringLiteral("コードまたはパスワードが違います。\r正しいコードまたはパスワードを入力して下さい。");
}

QString LogonFailedMessage()
{
    return QStringLiteral("ログイン処理に失敗しました。\r%1を終了します。").arg(FromCp932(Shared().ProgramName));
}

// The lines of a connection failure in the structured message box (information, OK).
void ShowLines(const QStringList& lines)
{
    TMessage2InfoRec info;
    InitMessage2Info(kInformation, info);
    for (int i = 0; i < lines.size() && i < static_cast<int>(info.Lines.size()); ++i) {
        info.Lines[static_cast<std::size_t>(i)].Text = lines[i];
    }
    ShowMessage2(info);
}

QStringList ConnectionFailureLines(const EFirebirdError& error, bool clientServer)
{
    const long long code = error.errorCode();
    if (code == kIoError || code == kNetworkError) {
        QStringList lines{QStringLiteral("ログイン処理に失敗しました。以下の理由が考えられます。")};
        if (clientServer) {
            lines << QStringLiteral("１）サーバー上でFireBirdサービスが起動しているか確認して下さい。")
                  << QStringLiteral(
                         "２）ログイン画面の[サーバー設定]ボタンを押して正しい情報が設定されているか確認して下さい。")
                  // The firewall of this computer, whichever it is, named in general words.
                  << QStringLiteral(
                         "３）ファイアウォール(市販のセキュリティソフト含む)が有効の場合は、このアプリケーション"
                         "がサーバーと通信できる状態か確認して下さい。");
        } else {
            lines << QStringLiteral("１）データファイルが見つからない。")
                  << QStringLiteral("２）別のプロセスがデータファイルを使用中。");
        }
        return lines;
    }
    return {QStringLiteral("財務システムデータベースの接続処理に失敗しました。"), QStringLiteral("[例外内容]"),
            QStringLiteral("(IBXエラーコード:%1) %2").arg(code).arg(GetFbErrorText(code, error.sqlCode()))};
}

} // namespace

TLogon::TLogon(TAppIniSettings& settings) : m_settings(settings) {}

bool TLogon::LastModeWasClientServer() const
{
    return m_settings.ReadLastConnectionMode() != TConnectionMode::StandAlone;
}

void TLogon::ChooseMode(bool clientServer)
{
    Shared().ConnectionMode = clientServer ? TConnectionMode::ClientServer : TConnectionMode::StandAlone;
}

bool TLogon::connectSystemDatabase(bool clientServer)
{
    try {
        if (!HasDM()) {
            throw std::logic_error("the data module does not exist");
        }
        TDM& dm = DM();
        try {
            dm.IBDatabaseDEF.detach();
        } catch (const EFirebirdError&) {
            // Detached all the same.
        }
        if (dm.fnAccDefConnected(Shared().DatabaseHost, 0)) {
            return true;
        }
        throw std::runtime_error("the system database did not connect");
    } catch (const EFirebirdError& error) {
        ShowLines(ConnectionFailureLines(error, clientServer));
    } catch (const std::exception& error) {
        ShowLines({QStringLiteral("財務システムデータベースの接続処理に失敗しました。"), QStringLiteral("[例外内容]"),
                   QString::fromUtf8(error.what())});
    }
    return false;
}

bool TLogon::serverFileProceduresWork()
{
    // A client asks the server for every file operation on the server's folders. A server
    // without the procedures, or whose engine cannot load their module, would fail each of
    // them in turn, and the data sets would look missing: one look now, one clear report.
    TDM& dm = DM();
    try {
        TransactionScope scope(dm.IBTransactionDEF);
        for (const ServerFileProcedure& procedure : ServerFileProcedures()) {
            CallServerFileProcedure(dm.IBDatabaseDEF, dm.IBTransactionDEF, procedure, Shared().SystemDataFolder);
        }
        scope.commit();
        return true;
    } catch (const EFirebirdError& error) {
        ReportDbError(
            error, "TLogonBox.CheckServerProcedures",
            QStringLiteral("データベースサーバーのファイル操作（DIRECTORYTEST, FILEOPERATION, "
                           "LONGTOSHORTFILENAME）を利用できません。\r"
                           "サーバーのシステムデータベースにこれらのプロシージャがないか、サーバーが呼び出しを"
                           "拒否しました。サーバーの設定を確認して下さい。"));
    }
    try {
        dm.IBDatabaseDEF.detach();
    } catch (const EFirebirdError&) {
    }
    return false;
}

bool TLogon::serverSettingsComplete()
{
    const TSharedSettings& shared = Shared();
    const QString hint = QStringLiteral("[サーバー設定]ボタンを押して正しい情報を入力して下さい。");
    if (TrimBlanks(shared.DatabaseHost).empty()) {
        ShowMessage(MessageKind::Error,
                    QStringLiteral("データベースサーバーのコンピュータ名が設定されていません。\r") + hint, mbOK);
        return false;
    }
    if (TrimBlanks(shared.SystemDataFolder).empty()) {
        ShowMessage(MessageKind::Error, QStringLiteral("データサーバー上のデータパスが設定されていません。\r") + hint,
                    mbOK);
        return false;
    }
    return true;
}

bool TLogon::runLogonTest(int code, const QString& password, LogonTestRow& row)
{
    TSharedSettings& shared = Shared();
    TDM& dm = DM();
    row = LogonTestRow{kNoResult, 0, 0};
    try {
        TransactionScope scope(dm.IBTransactionDEF);
        try {
            shared.OperatorCode = 0;
            FbStatement& query = dm.QueryDef;
            query.close();
            query.setSql(
                "SELECT NUM,LOGINCODE,JOBLEVEL FROM LOGONUSERTEST(:PCNAME,:GROUPID,:OPCODE,:APPVERSION,:PASWORD)");
            query.param("PCNAME").setText(shared.ComputerName);
            query.param("GROUPID").setInteger(shared.GroupId);
            query.param("OPCODE").setInteger(code);
            query.param("APPVERSION").setInteger(kAppVersion);
            query.param("PASWORD").setText(ToCp932(password));
            query.open();
            if (!query.eof()) {
                row.result = static_cast<int>(query.field("NUM").asInteger());
                row.loginCode = static_cast<int>(query.field("LOGINCODE").asInteger());
                row.jobLevel = static_cast<int>(query.field("JOBLEVEL").asInteger());
            }
            query.close();
            scope.commit();
        } catch (...) {
            dm.QueryDef.close();
            throw;
        }
    } catch (const EFirebirdError& error) {
        ReportDbError(error, kWhere, LogonFailedMessage());
        return false;
    } catch (const std::exception& error) {
        ShowErrorDetail(LogonFailedMessage(), QString::fromUtf8(error.what()), MessageKind::Error);
        return false;
    }
    return true;
}

TLogon::Outcome TLogon::OKBtnClick(bool clientServer, const QString& codeText, const QString& password)
{
    const int mode = clientServer ? TConnectionMode::ClientServer : TConnectionMode::StandAlone;
    Shared().ConnectionMode = mode;
    if (!m_settings.ReadConnectionSection(mode)) {
        ShowMessage(MessageKind::Error, QStringLiteral("iniファイルよりデータベース情報の取得に失敗しました。"), mbOK);
        return {};
    }

    bool isNumber = false;
    int code = codeText.toInt(&isNumber);
    if (!isNumber) {
        code = 0;
    }
    if (code < kLowestOperatorCode) {
        ShowMessage(MessageKind::Error, WrongCodeMessage(), mbOK);
        return {mrNone, true};
    }
    if (clientServer && !serverSettingsComplete()) {
        return {};
    }
    if (!connectSystemDatabase(clientServer)) {
        return {};
    }
    if (clientServer && !serverFileProceduresWork()) {
        return {};
    }

    LogonTestRow row;
    if (!runLogonTest(code, password, row)) {
        return {mrCancel, false};
    }
    if (row.result == kAlreadyLoggedOn) {
        ShowMessage(MessageKind::Error,
                    QStringLiteral("指定したユーザーは既にシステムへログインしているため、ログインできませんでした。"),
                    mbOK);
        return {};
    }
    if (row.result == kWrongCodeOrPassword) {
        ShowMessage(MessageKind::Error, WrongCodeMessage(), mbOK);
        return {mrNone, true};
    }
    if (!LogsOn(row.result)) {
        return {};
    }
    completeLogon(mode, row);
    return {mrOk, false};
}

void TLogon::completeLogon(int mode, const LogonTestRow& row)
{
    TSharedSettings& shared = Shared();
    shared.OperatorCode = static_cast<std::int32_t>(static_cast<long long>(shared.GroupId) * 10000 + row.loginCode);
    readOperator(row.loginCode);
    shared.OperatorJobLevel = row.jobLevel;
    shared.OperatorPlainCode = row.loginCode;
    shared.ServerTempFolder = mode == TConnectionMode::ClientServer
                                  ? DriveOf(shared.SystemDataFolder) + shared.ServerTempDirName
                                  : std::string();
    // The log-on stands even if the choice cannot be remembered for the next start.
    m_settings.WriteLastConnectionMode(mode);
}

void TLogon::readOperator(int loginCode)
{
    TSharedSettings& shared = Shared();
    TDM& dm = DM();
    FbStatement& query = dm.QueryDef;

    shared.OperatorName.clear();
    shared.OperatorJimusho = false;
    shared.OperatorOkiniiri = 0;
    try {
        TransactionScope scope(dm.IBTransactionDEF);
        query.close();
        query.setSql("SELECT OPNAME,JIMUSHO,OKINIIRI FROM OPERATOR WHERE GROUPID=:GROUPID AND OPCODE=:OPCODE");
        query.param("GROUPID").setInteger(shared.GroupId);
        query.param("OPCODE").setInteger(loginCode);
        std::string name;
        bool jimusho = false;
        int okiniiri = 0;
        for (query.open(); !query.eof(); query.next()) {
            name = query.field("OPNAME").asText();
            jimusho = query.field("JIMUSHO").asInteger() == 1;
            okiniiri = static_cast<int>(query.field("OKINIIRI").asInteger());
        }
        query.close();
        scope.commit();
        shared.OperatorName = name;
        shared.OperatorJimusho = jimusho;
        shared.OperatorOkiniiri = okiniiri;
    } catch (const std::exception&) {
        // Rolled back; the values stay empty.
        query.close();
    }

    shared.OperatorMyNumberAdmin = false;
    shared.OperatorShonin = false;
    try {
        TransactionScope scope(dm.IBTransactionDEF);
        query.close();
        query.setSql("SELECT MYNUMBER_ADM,SHONIN FROM OPERATOR WHERE (GROUPID=:GROUPID) AND (OPCODE=:OPCODE)");
        query.param("GROUPID").setInteger(shared.GroupId);
        query.param("OPCODE").setInteger(loginCode);
        bool myNumberAdmin = false;
        bool shonin = false;
        for (query.open(); !query.eof(); query.next()) {
            myNumberAdmin = query.field("MYNUMBER_ADM").asInteger() == 1;
            shonin = query.field("SHONIN").asInteger() == 1;
        }
        query.close();
        scope.commit();
        shared.OperatorMyNumberAdmin = myNumberAdmin;
        shared.OperatorShonin = shonin;
    } catch (const std::exception&) {
        // Databases without these columns: both flags stay false.
        query.close();
    }
}

} // namespace rendo
