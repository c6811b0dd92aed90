#include "TDM.h"

#include "DataPaths.h"
#include "DataSetChecks.h"
#include "DbErrorLog.h"
#include "SharedSettings.h"
#include "firebird/FbEnvironment.h"
#include "firebird/FbError.h"
#include "firebird/FbServiceManager.h"
#include "firebird/TransactionScope.h"
#include "platform/ProtectedFileOps.h"
#include "platform/SystemFolders.h"
#include "util/ShiftJisText.h"

#include <QMetaObject>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>

namespace rendo {
namespace {

constexpr const char* kLocalHost = "127.0.0.1";
constexpr const char* kFileManFile = "vxfileman.fdb";
constexpr long long kIoError = 335544344;
// The company data set's cache: 2 MB of 8 KB pages.
constexpr int kDataSetCachePages = 256;

TDM* g_dm = nullptr;
std::mutex g_hookMutex;
DataCheckHookFn g_dataCheckHook;
SyoriKidouHookFn g_syoriKidouHook;

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool IsBlank(const std::string& text)
{
    return TrimBlanks(text).empty();
}

std::string JoinLocalPath(const std::string& folder, const std::string& file)
{
    if (!folder.empty() && folder.back() == '/') {
        return folder + file;
    }
    return folder + "/" + file;
}

void Show(const std::exception& error, const QString& message)
{
    ShowErrorDetail(message, QString::fromUtf8(error.what()), MessageKind::Error);
}

} // namespace

TDM::TDM()
    : IBTransactionDEF(IBDatabaseDEF, FbTransaction::Kind::ReadCommitted),
      IBQSysDefGet(IBDatabaseDEF, IBTransactionDEF), IBQSysDefPut(IBDatabaseDEF, IBTransactionDEF),
      QueryDef(IBDatabaseDEF, IBTransactionDEF), IBSQLDEF(IBDatabaseDEF, IBTransactionDEF),
      IBTransactionDAT(IBDatabaseDAT, FbTransaction::Kind::ReadCommitted),
      IBTransactionDATSS(IBDatabaseDAT, FbTransaction::Kind::Concurrency), IBQACC1(IBDatabaseDAT, IBTransactionDAT),
      IBQACC2(IBDatabaseDAT, IBTransactionDAT), IBTransFileMan(IBFileMan, FbTransaction::Kind::ReadCommitted),
      IBQueryFileMan(IBFileMan, IBTransFileMan), IBSQLFileMan(IBFileMan, IBTransFileMan)
{
    FbEnvironment::initialize();
    TimerFormClose.setInterval(100);
    TimerSyoriKidou.setInterval(100);
    QObject::connect(&TimerFormClose, &QTimer::timeout, this, [this] { TimerFormCloseTimer(); });
    QObject::connect(&TimerSyoriKidou, &QTimer::timeout, this, [this] { TimerSyoriKidouTimer(); });
    SetCompanyDatabaseNameSource(
        [this] { return IBDatabaseDAT.isConnected() ? IBDatabaseDAT.databaseName() : std::string(); });
}

TDM::~TDM()
{
    SetCompanyDatabaseNameSource(nullptr);
}

std::string TDM::DatabaseName(const std::string& host, const std::string& folder, const std::string& file,
                              bool dropVariant)
{
    const bool clientServer = Shared().ConnectionMode != TConnectionMode::StandAlone;
    const bool remote = clientServer && !host.empty() && (dropVariant || host != kLocalHost);
    if (remote) {
        return host + ":" + JoinDataPath(folder, file);
    }
    return JoinLocalPath(folder, file);
}

std::string TDM::serviceHost(const std::string& host) const
{
    return Shared().ConnectionMode != TConnectionMode::StandAlone && host != kLocalHost ? host : std::string();
}

bool TDM::connectDatabase(FbAttachment& database, const std::string& host, const std::string& folder,
                          const std::string& file, const FbConnectOptions& options)
{
    if (database.isConnected()) {
        database.detach();
    }
    database.attach(DatabaseName(host, folder, file), options);
    return database.isConnected();
}

FbConnectOptions TDM::ConnectOptions()
{
    FbConnectOptions options;
    options.user = Shared().DatabaseUser;
    options.password = Shared().DatabasePassword;
    options.charset = "SJIS_0208";
    return options;
}

FbConnectOptions TDM::DataSetConnectOptions()
{
    FbConnectOptions options = ConnectOptions();
    options.cachePages = kDataSetCachePages;
    return options;
}

bool TDM::fnAccDefConnected(const std::string& host, int reportErrors)
{
    if (IBDatabaseDEF.isConnected()) {
        return true;
    }
    const QString message = QStringLiteral("システムデータベースの接続処理に失敗しました。");
    try {
        return connectDatabase(IBDatabaseDEF, host.empty() ? Shared().DatabaseHost : host, Shared().SystemDataFolder,
                               Shared().SystemDbFileName);
    } catch (const EFirebirdError& error) {
        if (reportErrors != 1) {
            throw;
        }
        ReportDbError(error, "TDM.fnAccDefConnected", message);
    } catch (const std::exception& error) {
        if (reportErrors != 1) {
            throw;
        }
        Show(error, message);
    }
    return false;
}

bool TDM::fnAccDatConnected(const std::string& host, const std::string& dataPath, int updateInformation)
{
    const std::string useHost = host.empty() ? Shared().DatabaseHost : host;
    const std::string path = dataPath.empty() ? Shared().CurrentDataPath : dataPath;
    try {
        IBDatabaseDAT.detach();
    } catch (const EFirebirdError&) {
        // A connection that cannot end cleanly is gone all the same.
    }
    m_dataSetOpen = false;
    try {
        connectDatabase(IBDatabaseDAT, useHost, path, Shared().CompanyDbFileName, DataSetConnectOptions());
        m_dataSetOpen = true;
        if (updateInformation == 1 && m_bookkeeping) {
            m_bookkeeping->afterConnect(path);
        }
    } catch (const EFirebirdError& error) {
        ReportDbError(error, "TDM.fnAccDatConnected",
                      QStringLiteral("ユーザーデータベースの接続処理に失敗しました。\rDBファイルが削除、破損 または "
                                     "使用中の可能性がありますので接続パスを確認して下さい。"));
        if (error.errorCode() != kIoError) {
            // Quietly, and only when the damage-check setting allows it.
            RunDataCheck(useHost, path, 0, 1);
        }
    } catch (const std::exception& error) {
        Show(error, QStringLiteral("ユーザーデータベースの接続処理に失敗しました。"));
    }
    if (!IBDatabaseDAT.isConnected()) {
        m_dataSetOpen = false;
    }
    return IBDatabaseDAT.isConnected();
}

bool TDM::fnAccDatClose(const std::string& dataPath, int updateInformation, int refreshList)
{
    const std::string path = dataPath.empty() ? Shared().CurrentDataPath : dataPath;
    if (m_bookkeeping) {
        m_bookkeeping->beforeClose(path, updateInformation, refreshList);
    }
    try {
        IBDatabaseDAT.detach();
    } catch (const EFirebirdError&) {
        // Detached all the same; nothing is left to clean up.
    }
    m_dataSetOpen = false;
    return true;
}

bool TDM::fnFileManConnected(const std::string& host)
{
    try {
        if (!DataFileExists(JoinDataPath(Shared().SystemDataFolder, kFileManFile), Shared().ConnectionMode)) {
            return false;
        }
        if (IBFileMan.isConnected()) {
            return true;
        }
        return connectDatabase(IBFileMan, host.empty() ? Shared().DatabaseHost : host, Shared().SystemDataFolder,
                               kFileManFile);
    } catch (...) {
        return false;
    }
}

bool TDM::AccDatInConnection(int kind, const std::string& host, int keepOwnConnection, const std::string& folder)
{
    if (IsBlank(folder)) {
        return false;
    }
    const std::string useHost = host.empty() ? Shared().DatabaseHost : host;
    const std::string file = kind == 0 ? Shared().SystemDbFileName : Shared().CompanyDbFileName;
    // Names compare in their short form without regard to case. The short form is taken
    // before lower-casing (a lower-cased name does not exist on a case-sensitive system),
    // and a name that cannot be converted stays as it is: two failed conversions must not
    // compare equal.
    const auto comparable = [this](const std::string& path) {
        const std::string shortName = DataShortFileName(path, Shared().ConnectionMode);
        return Lower(shortName.empty() ? path : shortName);
    };
    const std::string target = comparable(JoinDataPath(folder, file));
    FbAttachment& own = kind == 0 ? IBDatabaseDEF : IBDatabaseDAT;
    const bool ownWasConnected = own.isConnected();
    const std::string ownName = own.databaseName();
    const bool letGo = keepOwnConnection == 0 && ownWasConnected;

    bool found = false;
    try {
        FbServiceManager service;
        service.attach(serviceHost(useHost), Shared().DatabaseUser, Shared().DatabasePassword);
        if (letGo) {
            own.detach();
        }
        for (const std::string& name : service.attachedDatabases().names) {
            if (comparable(name) == target) {
                found = true;
            }
        }
        service.detach();
    } catch (const EFirebirdError& error) {
        ReportDbError(error, "TDM.AccDatInConnection", QStringLiteral("データベースの使用情報の取得に失敗しました。"));
        found = false;
    } catch (const std::exception& error) {
        Show(error, QStringLiteral("データベースの使用情報の取得に失敗しました。"));
        found = false;
    }
    if (letGo && !own.isConnected()) {
        try {
            own.attach(ownName, kind == 0 ? TDM::ConnectOptions() : TDM::DataSetConnectOptions());
        } catch (const EFirebirdError& error) {
            ReportDbError(error, "TDM.AccDatInConnection",
                          QStringLiteral("データベースの使用情報の取得に失敗しました。"));
        }
    }
    return found;
}

bool TDM::AccDatDropDatabase(const std::string& host, const std::string& dataPath)
{
    if (dataPath.empty()) {
        return false;
    }
    const QString message =
        QStringLiteral("ユーザーデータベースの削除処理に失敗しました。\r接続パスを確認して下さい。");
    try {
        FbAttachment database;
        database.attach(
            DatabaseName(host.empty() ? Shared().DatabaseHost : host, dataPath, Shared().CompanyDbFileName, true),
            TDM::ConnectOptions());
        database.drop();
        return true;
    } catch (const EFirebirdError& error) {
        ReportDbError(error, "TDM.AccDatDropDatabase", message);
    } catch (const std::exception& error) {
        Show(error, message);
    }
    return false;
}

bool TDM::countsAnyColumn(const std::string& sql, const std::vector<std::pair<const char*, std::string>>& params,
                          const char* where, const QString& message)
{
    TransactionScope scope(IBTransactionDAT);
    bool result = false;
    try {
        IBQACC1.close();
        IBQACC1.clearSql();
        IBQACC1.addSql(sql);
        for (const auto& [name, value] : params) {
            IBQACC1.param(name).setText(value);
        }
        IBQACC1.open();
        result = !IBQACC1.eof() && IBQACC1.fieldAt(0).asInteger() > 0;
        IBQACC1.close();
        scope.commit();
    } catch (const EFirebirdError& error) {
        IBQACC1.close();
        ReportDbError(error, where, message);
        scope.commitQuietly();
        return false;
    } catch (...) {
        IBQACC1.close();
        throw;
    }
    return result;
}

bool TDM::fnExistence_Table(const std::string& table)
{
    return countsAnyColumn("SELECT Count(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME=:Table_NAME",
                           {{"Table_NAME", table}}, "TDM.fnExistence_Table",
                           QStringLiteral("テーブルの存在情報の取得に失敗しました。"));
}

bool TDM::fnExistence_Field(const std::string& table, const std::string& column)
{
    return countsAnyColumn("SELECT count(*) FROM RDB$RELATION_FIELDS WHERE (RDB$RELATION_NAME=:TABLE_NAME) AND "
                           "(RDB$FIELD_NAME=:FIELD_NAME )",
                           {{"TABLE_NAME", table}, {"FIELD_NAME", column}}, "TDM.fnExistence_Field",
                           QStringLiteral("テーブル項目の存在情報の取得に失敗しました。"));
}

bool TDM::runOnSystemDatabase(const char* where, const QString& message, const std::function<void()>& work)
{
    bool connectedHere = false;
    if (!IBDatabaseDEF.isConnected()) {
        if (!fnAccDefConnected(Shared().DatabaseHost, 1)) {
            return false;
        }
        connectedHere = true;
    }
    bool done = false;
    try {
        TransactionScope scope(IBTransactionDEF);
        try {
            work();
            IBSQLDEF.close();
            scope.commit();
            done = true;
        } catch (const EFirebirdError& error) {
            IBSQLDEF.close();
            ReportDbError(error, where, message);
        }
    } catch (const EFirebirdError& error) {
        // The transaction could not even start.
        ReportDbError(error, where, message);
    }
    if (connectedHere) {
        try {
            IBDatabaseDEF.detach();
        } catch (const EFirebirdError&) {
        }
    }
    return done;
}

bool TDM::ServerFileOperation(const std::string& word, const std::string& path1, const std::string& path2)
{
    const std::string mode = Upper(word);
    const bool directoryWord = mode == "DEXIST" || mode == "MKDIR" || mode == "RMDIR";
    const bool fileWord = mode == "FEXIST" || mode == "FCOPY" || mode == "FDEL";
    if ((!directoryWord && !fileWord) || IsBlank(path1) || (mode == "FCOPY" && IsBlank(path2))) {
        return false;
    }
    bool result = false;
    const bool done = runOnSystemDatabase(
        "TDM.ServerFileOperation",
        QStringLiteral("サーバーへのファイル操作(%1)に失敗しました。").arg(QString::fromStdString(word)), [&] {
            IBSQLDEF.close();
            IBSQLDEF.clearSql();
            if (directoryWord) {
                IBSQLDEF.addSql("SELECT WBOOL FROM DIRECTORYTEST(:MODE,:FILEPATH1)");
            } else {
                IBSQLDEF.addSql("SELECT WBOOL FROM FILEOPERATION(:MODE,:FILEPATH1,:FILEPATH2)");
                IBSQLDEF.param("FILEPATH2").setText(path2);
            }
            IBSQLDEF.param("MODE").setText(mode);
            IBSQLDEF.param("FILEPATH1").setText(path1);
            IBSQLDEF.open();
            result = !IBSQLDEF.eof() && IBSQLDEF.field("WBOOL").asInteger() == 1;
        });
    return done && result;
}

std::string TDM::ServerLongToShortFileName(const std::string& longPath)
{
    if (IsBlank(longPath)) {
        return std::string();
    }
    std::string result;
    const bool done =
        runOnSystemDatabase("TDM.ServerLongToShortFileName",
                            QStringLiteral("サーバーからのファイル名の変換(LongToShort)に失敗しました。"), [&] {
                                IBSQLDEF.close();
                                IBSQLDEF.clearSql();
                                IBSQLDEF.addSql("SELECT SHORTNAME FROM LONGTOSHORTFILENAME(:LONGNAME)");
                                IBSQLDEF.param("LONGNAME").setText(longPath);
                                IBSQLDEF.open();
                                if (!IBSQLDEF.eof()) {
                                    result = IBSQLDEF.field("SHORTNAME").asText();
                                }
                            });
    return done ? result : std::string();
}

bool TDM::DataFileExists(const std::string& path, int mode)
{
    if (mode == TConnectionMode::StandAlone) {
        std::error_code ec;
        return std::filesystem::is_regular_file(path, ec);
    }
    return TConnectionMode::ThroughServer(mode) && ServerFileOperation("FExist", path, "");
}

bool TDM::DataDirExists(const std::string& path, int mode)
{
    if (mode == TConnectionMode::StandAlone) {
        std::error_code ec;
        return std::filesystem::is_directory(path, ec);
    }
    return TConnectionMode::ThroughServer(mode) && ServerFileOperation("DExist", path, "");
}

bool TDM::DataForceDir(const std::string& path, int mode)
{
    if (mode == TConnectionMode::StandAlone) {
        return EnsureFolder(path);
    }
    return TConnectionMode::ThroughServer(mode) && ServerFileOperation("MkDir", path, "");
}

bool TDM::DataRemoveDir(const std::string& path, int mode, bool toRecycleBin)
{
    if (mode == TConnectionMode::StandAlone) {
        return ProtectedDelete(path, toRecycleBin, true);
    }
    return TConnectionMode::ThroughServer(mode) && ServerFileOperation("RmDir", path, "");
}

bool TDM::DataDeleteFile(const std::string& path, int mode, bool toRecycleBin)
{
    if (mode == TConnectionMode::StandAlone) {
        return ProtectedDelete(path, toRecycleBin, true);
    }
    return TConnectionMode::ThroughServer(mode) && ServerFileOperation("FDel", path, "");
}

bool TDM::DataMoveFile(const std::string& source, const std::string& destination, int mode)
{
    if (mode == TConnectionMode::StandAlone) {
        std::error_code ec;
        std::filesystem::rename(source, destination, ec);
        return !ec;
    }
    if (!TConnectionMode::ThroughServer(mode)) {
        return false;
    }
    return ServerFileOperation("FCopy", source, destination) && ServerFileOperation("FDel", source, "");
}

bool TDM::DataCopyFile(const std::string& source, const std::string& destination, int mode)
{
    if (mode == TConnectionMode::StandAlone) {
        return ProtectedCopy(source, destination);
    }
    return TConnectionMode::ThroughServer(mode) && ServerFileOperation("FCopy", source, destination);
}

std::string TDM::DataShortFileName(const std::string& path, int mode)
{
    if (mode == TConnectionMode::StandAlone) {
        try {
            return ShortPath(path);
        } catch (const std::exception&) {
            return path;
        }
    }
    if (TConnectionMode::ThroughServer(mode)) {
        return ServerLongToShortFileName(path);
    }
    return std::string();
}

std::unique_ptr<FbStatement> TDM::CreateAccQuery(const std::string& databaseName, bool snapshot)
{
    try {
        if (databaseName == "ACCDEF") {
            return std::make_unique<FbStatement>(IBDatabaseDEF, IBTransactionDEF);
        }
        return std::make_unique<FbStatement>(IBDatabaseDAT, snapshot ? IBTransactionDATSS : IBTransactionDAT);
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::unique_ptr<FbStatement> TDM::CreateAccSql(const std::string& databaseName, int snapshot)
{
    return CreateAccQuery(databaseName, snapshot == 1);
}

void TDM::SetDataCheckHook(DataCheckHookFn hook)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_dataCheckHook = std::move(hook);
}

DataCheckHookFn TDM::DataCheckHook()
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    return g_dataCheckHook;
}

void TDM::SetSyoriKidouHook(SyoriKidouHookFn hook)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_syoriKidouHook = std::move(hook);
}

void TDM::requestFormClose(QObject* form)
{
    m_formToClose = form;
    TimerFormClose.start();
}

void TDM::requestSyoriKidou(const std::string& name, int number, const std::string& parameters)
{
    m_processName = name;
    m_processNumber = number;
    m_processParameters = parameters;
    TimerSyoriKidou.start();
}

void TDM::TimerFormCloseTimer()
{
    TimerFormClose.stop();
    if (QObject* form = m_formToClose.data()) {
        m_formToClose.clear();
        QMetaObject::invokeMethod(form, "close", Qt::QueuedConnection);
    }
}

void TDM::TimerSyoriKidouTimer()
{
    TimerSyoriKidou.stop();
    SyoriKidouHookFn launch;
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        launch = g_syoriKidouHook;
    }
    const std::string name = m_processName;
    const int number = m_processNumber;
    const std::string parameters = m_processParameters;
    m_processName.clear();
    m_processNumber = 0;
    m_processParameters.clear();
    if (launch) {
        launch(name, number, parameters);
    }
}

TDM& DM()
{
    return *g_dm;
}

bool HasDM()
{
    return g_dm != nullptr;
}

ScopedDataModule::ScopedDataModule() : m_dm(std::make_unique<TDM>())
{
    g_dm = m_dm.get();
}

ScopedDataModule::~ScopedDataModule()
{
    g_dm = nullptr;
}

} // namespace rendo
