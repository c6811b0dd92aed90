#include "DbErrorLog.h"

#include "FbErrorText.h"
#include "SharedSettings.h"
#include "firebird/FbError.h"
#include "util/AtomicFileWriter.h"
#include "util/Cp932.h"

#include <QDateTime>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rendo {
namespace {

constexpr long long kInternalConsistency = 335544333;

const char* const kClosingText = "\r\r[OK]ボタンを押すとアプリケーションの終了処理に入ります。"
                                 "（[OK]後、何回かメッセージが表示される場合があります）\r"
                                 "アプリケーションが終了しましたら再起動して下さい。\r";

std::atomic<bool> g_fatal{false};
std::mutex g_hooksMutex;
std::function<void()> g_terminate;
std::function<std::string()> g_companyDatabaseName;

std::string CompanyDatabaseName()
{
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    return g_companyDatabaseName ? g_companyDatabaseName() : std::string();
}

// The client's text may span several lines; in the log it stays on its line.
QString OneLine(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QChar('\r'), QChar(' '));
    text.replace(QChar('\n'), QChar(' '));
    return text;
}

void WriteAll(int fd, const std::string& bytes, const std::string& path)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
        }
        done += static_cast<std::size_t>(n);
    }
}

// Opens the log for appending, never through a link and never into a file that has other
// names: something planted in the log's place (a link, a second name of another file, a
// FIFO) is removed, said once, and a new log is made. -1 (errno set) when neither works.
int OpenLogForAppend(const std::string& path)
{
    constexpr int kFlags = O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    // A new log gets the user's usual mode: 0666 less the umask.
    int fd = ::open(path.c_str(), kFlags, 0666);
    struct stat st = {};
    const bool planted =
        fd < 0 ? errno == ELOOP || errno == ENXIO : ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink > 1;
    if (!planted) {
        return fd;
    }
    if (fd >= 0) {
        ::close(fd);
    }
    // Removing the name leaves whatever it led to as it was.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        return -1;
    }
    static std::atomic<bool> said{false};
    if (!said.exchange(true)) {
        const QString text = QStringLiteral("エラーログ「%1」の場所にシンボリックリンクなど通常のファイルでないものが"
                                            "置かれていたため、削除して新しいログを作成しました。"
                                            "ログのフォルダを書き換えたユーザーを確認してください。")
                                 .arg(QString::fromLocal8Bit(path.c_str()));
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }
    return ::open(path.c_str(), kFlags | O_EXCL, 0666);
}

// Past the size limit the log becomes ErrFbAccess.log.1 (replacing the one before) and a new
// log is started, so that the two never hold much more than twice the limit. Under the
// log's lock, and only while the descriptor still is the file of that name.
bool RotateWhenFull(int fd, const std::string& path, std::size_t adding)
{
    struct stat held = {};
    struct stat named = {};
    if (::fstat(fd, &held) != 0 || static_cast<std::uint64_t>(held.st_size) + adding <= DbErrorLogSizeLimit()) {
        return false;
    }
    if (::lstat(path.c_str(), &named) != 0 || named.st_ino != held.st_ino || named.st_dev != held.st_dev) {
        return true; // rotated by another process meanwhile: open the new log
    }
    if (::rename(path.c_str(), (path + ".1").c_str()) != 0) {
        return false; // a log that cannot be rotated is still written
    }
    return true;
}

void AppendToLog(const std::string& path, const std::string& bytes)
{
    int fd = -1;
    for (int attempt = 0; attempt < 3; ++attempt) {
        fd = OpenLogForAppend(path);
        if (fd < 0) {
            throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
        }
        ::flock(fd, LOCK_EX);
        if (attempt == 2 || !RotateWhenFull(fd, path, bytes.size())) {
            break;
        }
        ::close(fd);
    }
    try {
        WriteAll(fd, bytes, path);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
}

// The last-error file is replaced whole, so a reader never sees half of it. It keeps the mode
// it had; a new one gets the user's usual mode. Once renamed it counts as written, whether or
// not its folder could be flushed.
void ReplaceFile(const std::string& path, const std::string& bytes)
{
    using Step = AtomicFileWriter::Step;
    AtomicFileWriter writer(path, FileModeRule::keepOrCreate());
    AtomicFileWriter::Result result = writer.open();
    if (!result.ok()) {
        throw std::runtime_error("cannot create a file beside " + path + ": " + std::strerror(result.error));
    }
    result = writer.write(bytes);
    if (result.ok()) {
        result = writer.commit();
    }
    if (result.replaced()) {
        return;
    }
    if (result.step == Step::Rename) {
        throw std::runtime_error("cannot replace " + path + ": " + std::strerror(result.error));
    }
    const std::string what = result.step == Step::SetMode ? "cannot set the mode of " : "cannot write ";
    throw std::runtime_error(what + writer.scratchPath() + ": " + std::strerror(result.error));
}

void WriteLogFiles(const std::string& lines)
{
    if (Shared().AppDataFolder.empty()) {
        throw std::runtime_error("no application data folder is set");
    }
    const std::string folder = DbErrorLogFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    AppendToLog(folder + "/ErrFbAccess.log", lines);
    ReplaceFile(folder + "/ErrFbAccess.txt", lines);
}

std::string BuildLines(const DbErrorInfo& error, const QString& where, const QString& explanation)
{
    const TSharedSettings& shared = Shared();
    const QString line1 =
        QStringLiteral("%1,%2,%3,%4,%5,%6,%7")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")),
                 QString::fromStdString(shared.ComputerName), QString::number(shared.OperatorCode),
                 QStringLiteral("Serial="), QStringLiteral("AppVer=") + QString::fromStdString(shared.AppVersion),
                 QStringLiteral("DBName=") + QString::fromStdString(shared.DatabaseHost) + QChar(':') +
                     QString::fromStdString(CompanyDatabaseName()),
                 QStringLiteral("DataVer="));
    const QString line2 = QStringLiteral("Error=%1 [%2] (%3) %4,%5")
                              .arg(where, QString::number(error.errorCode), QString::number(error.sqlCode), explanation,
                                   OneLine(error.message));
    return ToCp932(line1) + "\r\n" + ToCp932(line2) + "\r\n";
}

} // namespace

void ReportDbError(const DbErrorInfo& error, const QString& where, const QString& message)
{
    if (g_fatal) {
        return;
    }
    const QString explanation = GetFbErrorText(error.errorCode, error.sqlCode);
    try {
        WriteLogFiles(BuildLines(error, where, explanation));
    } catch (const std::exception& e) {
        // A log that cannot be written must not hide the error from the user.
        std::fprintf(stderr, "error log: %s\n", e.what());
    }

    QString text = message;
    if (EFirebirdError::IsConnectionLostCode(error.errorCode)) {
        g_fatal = true;
        text = QString::fromUtf8("何らかの原因でネットワークが物理的に切断されている か "
                                 "Firebirdサービス(RDBMS)との通信が切断されました。") +
               QString::fromUtf8(kClosingText);
    } else if (error.errorCode == kInternalConsistency) {
        g_fatal = true;
        text = explanation + QString::fromUtf8(kClosingText);
    }

    if (!text.isEmpty()) {
        if (g_fatal) {
            if (Shared().ConnectionMode == TConnectionMode::StandAlone) {
                text += QString::fromUtf8("\r※注意 共有サーバーのデータ利用時は自動保管されません。\r");
            }
            ShowMessage(MessageKind::Error, text, mbOK);
        } else {
            const QString detail = QStringLiteral("IBXエラーコード:%1").arg(error.errorCode) + QChar('\r') +
                                   error.message + QChar('\r') + explanation;
            ShowErrorDetail(text, detail, MessageKind::Error);
        }
    }

    if (g_fatal) {
        std::function<void()> terminate;
        {
            std::lock_guard<std::mutex> lock(g_hooksMutex);
            terminate = g_terminate;
        }
        if (terminate) {
            terminate();
        }
    }
}

void ReportDbError(const EFirebirdError& error, const char* where, const QString& message)
{
    ReportDbError(DbErrorInfo{error.errorCode(), error.sqlCode(), error.messageText()}, QString::fromUtf8(where),
                  message);
}

void ShowErrorDetail(const QString& message, const QString& detail, MessageKind kind)
{
    if (message.isEmpty() && detail.isEmpty()) {
        return;
    }
    QString text = message;
    if (!detail.isEmpty()) {
        text += QStringLiteral("\r\r[詳細情報]\r") + detail;
    }
    ShowMessage(kind, text, mbOK);
}

bool DbFatalErrorOccurred()
{
    return g_fatal;
}

void SetDbTerminateHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    g_terminate = std::move(hook);
}

void SetCompanyDatabaseNameSource(std::function<std::string()> source)
{
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    g_companyDatabaseName = std::move(source);
}

std::uint64_t DbErrorLogSizeLimit()
{
    return 4u << 20;
}

std::string DbErrorLogFolder()
{
    return Shared().AppDataFolder + "/log";
}

void ResetDbErrorStateForTests()
{
    g_fatal = false;
}

} // namespace rendo
