#pragma once

#include "firebird/FbAttachment.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rendo {

class EFirebirdError;

// What the opening and closing of a data set do around the connection (the data set's
// information file, the data list); installed by the layer that owns that bookkeeping.
class DataSetBookkeeping
{
public:
    virtual ~DataSetBookkeeping() = default;
    // After IBDatabaseDAT connected with the update-information flag set.
    virtual void afterConnect(const std::string& dataPath) = 0;
    // Before IBDatabaseDAT disconnects, with the two flags of the close.
    virtual void beforeClose(const std::string& dataPath, int updateInformation, int refreshList) = 0;
};

// The data check (host, data path, quiet) → 1 sound, 0 damaged; installed by the shell.
using DataCheckHookFn = std::function<int(const std::string& host, const std::string& dataPath, int quiet)>;
// The process launcher (process name, number, parameter text); installed by the shell.
using SyoriKidouHookFn = std::function<void(const std::string& name, int number, const std::string& parameters)>;

// The data module: every connection the program makes to the accounting product's
// databases — the system database (IBDatabaseDEF), the company database of the data set
// in use (IBDatabaseDAT) and the file-manager database (IBFileMan) — with their
// transactions and shared statements, and the operations on them. Exactly one instance
// lives from start-up to the end of the program (DM()).
//
// Errors: operations catch EFirebirdError, report it through ReportDbError with their
// where-text and message, and return their failure value, unless stated otherwise.
class TDM : public QObject
{
public:
    TDM();
    ~TDM() override;

    // System database "vxaccdef.fdb".
    FbAttachment IBDatabaseDEF;
    FbTransaction IBTransactionDEF;
    FbStatement IBQSysDefGet;
    FbStatement IBQSysDefPut;
    FbStatement QueryDef;
    FbStatement IBSQLDEF;
    // Company database "vxacc.fdb" of the data set in use.
    FbAttachment IBDatabaseDAT;
    FbTransaction IBTransactionDAT;
    FbTransaction IBTransactionDATSS;
    FbStatement IBQACC1;
    FbStatement IBQACC2;
    // File-manager database "vxfileman.fdb".
    FbAttachment IBFileMan;
    FbTransaction IBTransFileMan;
    FbStatement IBQueryFileMan;
    FbStatement IBSQLFileMan;
    // 100 ms, disabled until used.
    QTimer TimerFormClose;
    QTimer TimerSyoriKidou;

    // The name under which a database file of a folder is reached: "host:folder<sep>file"
    // in client/server mode unless the host is "127.0.0.1", the local path otherwise. The
    // drop variant takes the remote form whenever the mode is not stand-alone.
    static std::string DatabaseName(const std::string& host, const std::string& folder, const std::string& file,
                                    bool dropVariant = false);

    // The account and character set of every attachment: DatabaseUser and DatabasePassword
    // of the shared settings, SJIS_0208.
    static FbConnectOptions ConnectOptions();
    // The same for the company data set, whose cache is kept small: its register is read once from
    // start to end, which a large cache does not speed up, and the cache would grow with the
    // register up to the engine's default (2048 pages, 16 MB of 8 KB pages).
    static FbConnectOptions DataSetConnectOptions();

    bool fnAccDefConnected(const std::string& host, int reportErrors);
    bool fnAccDatConnected(const std::string& host, const std::string& dataPath, int updateInformation);
    bool fnAccDatClose(const std::string& dataPath, int updateInformation, int refreshList);
    bool fnFileManConnected(const std::string& host);
    bool AccDatInConnection(int kind, const std::string& host, int keepOwnConnection, const std::string& folder);
    bool AccDatDropDatabase(const std::string& host, const std::string& dataPath);
    bool fnExistence_Table(const std::string& table);
    bool fnExistence_Field(const std::string& table, const std::string& column);
    bool ServerFileOperation(const std::string& word, const std::string& path1, const std::string& path2);
    std::string ServerLongToShortFileName(const std::string& longPath);

    // File operations where the data lives: mode 0 on this computer, modes 1 and 2 through
    // the database server; any other mode gives false (empty).
    bool DataFileExists(const std::string& path, int mode);
    bool DataDirExists(const std::string& path, int mode);
    bool DataForceDir(const std::string& path, int mode);
    bool DataRemoveDir(const std::string& path, int mode, bool toRecycleBin);
    bool DataDeleteFile(const std::string& path, int mode, bool toRecycleBin);
    bool DataMoveFile(const std::string& source, const std::string& destination, int mode);
    bool DataCopyFile(const std::string& source, const std::string& destination, int mode);
    std::string DataShortFileName(const std::string& path, int mode);

    // A new statement on the system database (name exactly "ACCDEF") or the company
    // database (any other name), in the snapshot transaction for the company database when
    // snapshot is set, else in the database's read-committed transaction. Null on failure.
    std::unique_ptr<FbStatement> CreateAccQuery(const std::string& databaseName, bool snapshot);
    std::unique_ptr<FbStatement> CreateAccSql(const std::string& databaseName, int snapshot);

    // True while a data set is open (IBDatabaseDAT holds parameters).
    bool hasOpenDataSet() const { return m_dataSetOpen; }

    void setBookkeeping(DataSetBookkeeping* bookkeeping) { m_bookkeeping = bookkeeping; }
    static void SetDataCheckHook(DataCheckHookFn hook);
    // The installed data check; empty when none (reached through RunDataCheck).
    static DataCheckHookFn DataCheckHook();
    static void SetSyoriKidouHook(SyoriKidouHookFn hook);

    // A dialog that cannot initialise asks to be closed once the event loop runs.
    void requestFormClose(QObject* form);
    // Starts a process through the launcher once the event loop runs.
    void requestSyoriKidou(const std::string& name, int number, const std::string& parameters);

    void TimerFormCloseTimer();
    void TimerSyoriKidouTimer();

private:
    bool connectDatabase(FbAttachment& database, const std::string& host, const std::string& folder,
                         const std::string& file, const FbConnectOptions& options = ConnectOptions());
    std::string serviceHost(const std::string& host) const;
    // Runs a count over the system tables on IBQACC1 in the company transaction; true when
    // it counts more than 0, false (reported) on a database error.
    bool countsAnyColumn(const std::string& sql, const std::vector<std::pair<const char*, std::string>>& params,
                         const char* where, const QString& message);
    // Runs work on IBSQLDEF in the system transaction (rule of TransactionScope), connecting
    // the system database for the call when it is not connected; a database error is
    // reported with where and message. True when work ran to its end.
    bool runOnSystemDatabase(const char* where, const QString& message, const std::function<void()>& work);

    DataSetBookkeeping* m_bookkeeping = nullptr;
    bool m_dataSetOpen = false;
    QPointer<QObject> m_formToClose;
    std::string m_processName;
    int m_processNumber = 0;
    std::string m_processParameters;
};

// The data module of the process; created by the application (ScopedDataModule), valid
// between its creation and its end.
TDM& DM();
bool HasDM();

// Creates the data module of the process and ends it when it goes out of scope.
class ScopedDataModule
{
public:
    ScopedDataModule();
    ~ScopedDataModule();
    ScopedDataModule(const ScopedDataModule&) = delete;
    ScopedDataModule& operator=(const ScopedDataModule&) = delete;
    TDM& dm() { return *m_dm; }

private:
    std::unique_ptr<TDM> m_dm;
};

} // namespace rendo
