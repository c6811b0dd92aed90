#include "LinkMemoSettings.h"

#include "data/AccRegistry.h"
#include "data/DbErrorLog.h"
#include "data/SharedSettings.h"
#include "data/TDM.h"
#include "data/firebird/FbError.h"
#include "data/firebird/FbStatement.h"
#include "data/firebird/TransactionScope.h"
#include "util/AtomicFileWriter.h"
#include "util/Cp932.h"
#include "util/ErrnoText.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace rendo {
namespace {

const std::string& Group()
{
    static const std::string group = ToCp932(QStringLiteral("ミラボス連動"));
    return group;
}

const std::string& Key()
{
    static const std::string key = ToCp932(QStringLiteral("設定情報"));
    return key;
}

// Empty without a temporary folder: never a file at the drive's root.
std::string SettingsFile()
{
    return Shared().TempFolder.empty() ? std::string() : Shared().TempFolder + "/MbRendo.ini";
}

// Replaces the settings file whole (AtomicFileWriter), never through a link: a link in its place
// is replaced by the file. A replaced file keeps its mode, a new one gets the user's usual mode.
// Empty, or why not.
QString ReplaceSettingsFile(const std::string& path, const std::string& bytes)
{
    struct stat st = {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), W_OK) != 0) {
        return QStringLiteral("ファイル「%1」は書き込みが許可されていないため、置き換えられません。")
            .arg(QString::fromStdString(path));
    }
    AtomicFileWriter writer(path, FileModeRule::keepOrCreate());
    AtomicFileWriter::Result result = writer.open();
    if (result.ok()) {
        result = writer.write(bytes);
    }
    if (result.ok()) {
        result = writer.commit();
    }
    return result.replaced() ? QString() : ErrnoText(result.error);
}

// Read only when it is a plain file of its own: a link put in its place must not hand the
// registry memo the bytes of whatever file it points at.
std::optional<std::string> ReadSettingsFile(const std::string& path)
{
    if (path.empty()) {
        return std::nullopt;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat st = {};
    std::optional<std::string> bytes;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        bytes.emplace();
        char buffer[8192];
        ssize_t got;
        while ((got = ::read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
            if (got > 0) {
                bytes->append(buffer, static_cast<std::size_t>(got));
            }
        }
        if (got < 0) {
            bytes.reset();
        }
    }
    ::close(fd);
    return bytes;
}

} // namespace

bool MoveStatementSettingsToFile()
{
    const QString message = QStringLiteral("連動設定情報の移行に失敗しました。");
    try {
        std::string stored;
        {
            FbStatement query(DM().IBDatabaseDAT, DM().IBTransactionDAT);
            TransactionScope scope(DM().IBTransactionDAT);
            query.addSql("SELECT XSTR7 FROM SISETUMST");
            query.addSql("WHERE SCODE=' '");
            query.open();
            if (!query.eof()) {
                stored = query.field("XSTR7").asText();
            }
            query.close();
            scope.commit();
        }
        if (stored.find(ToCp932(QStringLiteral("HJ_株主資本等変動計算書"))) != std::string::npos) {
            PutAccRegBlob(Group(), Key(), AccBlobTypeMemo(), stored);
            FbStatement update(DM().IBDatabaseDAT, DM().IBTransactionDAT);
            TransactionScope scope(DM().IBTransactionDAT);
            update.addSql("UPDATE SISETUMST SET XSTR7=''");
            update.addSql("WHERE SCODE=' '");
            update.execute();
            scope.commit();
        }
        const std::string memo = GetAccRegBlob(Group(), Key()).value_or(std::string());
        const std::string path = SettingsFile();
        if (path.empty()) {
            ShowErrorDetail(message, QStringLiteral("一時フォルダがありません。"), MessageKind::Error);
            return false;
        }
        if (const QString failed = ReplaceSettingsFile(path, memo); !failed.isEmpty()) {
            ShowErrorDetail(message, failed, MessageKind::Error);
            return false;
        }
        return true;
    } catch (const EFirebirdError& error) {
        ReportDbError(error, "TForm1.btnDataSentakuClick", message);
    } catch (const std::exception& error) {
        ShowErrorDetail(message, QString::fromUtf8(error.what()), MessageKind::Error);
    }
    return false;
}

void StoreStatementSettingsFromFile()
{
    const std::optional<std::string> memo = ReadSettingsFile(SettingsFile());
    if (!memo) {
        return;
    }
    PutAccRegBlob(Group(), Key(), AccBlobTypeMemo(), *memo);
}

} // namespace rendo
