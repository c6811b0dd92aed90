/*
 * Judges the system database by its file mode and shows the warning at most once per run.
 */
#include "SystemDatabaseExposure.h"

#include "data/DataPaths.h"
#include "data/SharedSettings.h"
#include "util/MessageService.h"

#include <sys/stat.h>

namespace rendo {

QString SystemDatabaseExposure(const std::string& file)
{
    struct stat st = {};
    // lstat does not follow links, so a symbolic link gives no warning. Mode 0664 lets others read
    // and is reported; 0660 is not.
    if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & (S_IROTH | S_IWOTH)) == 0) {
        return QString();
    }
    return QStringLiteral(
               "財務システムデータベースは、事務所のグループ以外のユーザーも読み書きできる設定になっています。\r"
               "【ファイル】%1\r"
               "オペレータのパスワードが含まれるため、所有者とグループ以外の権限を外してください"
               "（例: chmod o-rwx）。")
        .arg(QString::fromLocal8Bit(file.c_str()));
}

void WarnIfSystemDatabaseExposed()
{
    static bool warned = false;
    const TSharedSettings& shared = Shared();
    if (warned || shared.SystemDataFolder.empty()) {
        return;
    }
    const QString warning = SystemDatabaseExposure(JoinDataPath(shared.SystemDataFolder, shared.SystemDbFileName));
    if (!warning.isEmpty()) {
        // Set only when there is something to show, so later calls look again after a quiet one.
        warned = true;
        ShowMessage(MessageKind::Warning, warning, mbOK);
    }
}

} // namespace rendo
