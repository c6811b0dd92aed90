#include "StartupGuard.h"

#include "data/firebird/FbEnvironment.h"
#include "data/firebird/FbError.h"
#include "platform/MachineLayout.h"
#include "util/MessageService.h"

#include <stdexcept>

namespace rendo {
namespace {

const QString kFailedToStart = QStringLiteral("アプリケーションを起動できません。");

QString runFolderOfThisMachine()
{
    try {
        return QString::fromStdString(MachineLayout::current().runFolder());
    } catch (const std::exception&) {
        return QString();
    }
}

// The refusal when the run folder or a lock file in it cannot be used; reason is the flag's own
// (it names the folder or file).
QString unusableRunFolderMessage(const QString& reason, const QString& runFolder)
{
    return kFailedToStart + QStringLiteral("\r") + reason + QStringLiteral("\r\r") +
           QStringLiteral("実行フォルダ(%1)は、実行中のユーザーが所有し、他のユーザーが入れない(属性0700の)"
                          "フォルダでなければなりません。中のファイルも実行中のユーザーの通常のファイルに限ります。"
                          "フォルダの所有者と属性を直すか、フォルダを削除してから、もう一度起動してください。")
               .arg(runFolder);
}

} // namespace

bool StartupGuard::acquire()
{
    struct Check
    {
        const char* name;
        QString message;
    };
    const Check checks[] = {
        {"PEMAROL000", QStringLiteral("Quendra財務が起動しています。同時に起動することは出来ません。")},
        {"PEMAROL_TOOLS", QStringLiteral("Quendra財務ツールが起動しています。同時に起動することは出来ません。")},
        {"MIRABOS_RENDO", QStringLiteral("アプリケーションは既に起動しています。")},
    };
    for (const Check& check : checks) {
        if (NamedMutex::exists(check.name)) {
            ShowMessage(MessageKind::Information, check.message);
            return false;
        }
    }
    if (!m_own.create("MIRABOS_RENDO")) {
        if (!m_own.errorString().isEmpty()) {
            ShowMessage(MessageKind::Error, unusableRunFolderMessage(m_own.errorString(), runFolderOfThisMachine()));
            return false;
        }
        // Another copy that started between the look and now holds the flag: the same refusal.
        ShowMessage(MessageKind::Information, checks[2].message);
        return false;
    }
    return lockFolderReady();
}

// The engine is readied here rather than at the first log-on, so that a lock folder it cannot
// use ends the start-up with the reason instead of a crash of the engine or an error in English.
bool StartupGuard::lockFolderReady()
{
    try {
        FbEnvironment::initialize();
        return true;
    } catch (const EFirebirdError&) {
    } catch (const std::runtime_error&) {
        return true; // an unusable machine layout has its own message later in the start-up
    }
    const std::string folder = FbEnvironment::lockFolder().empty()
                                   ? runFolderOfThisMachine().toStdString() + "/firebird-lock"
                                   : FbEnvironment::lockFolder();
    const QString shown = QString::fromStdString(folder);
    const std::optional<std::uint64_t> room = FbEnvironment::freeSpace(folder);
    if (room && *room < FbEnvironment::kLockTableRoom) {
        const qulonglong needed = FbEnvironment::kLockTableRoom / (1024 * 1024);
        ShowMessage(MessageKind::Error,
                    kFailedToStart + QStringLiteral("\r") +
                        QStringLiteral("データベースのロックフォルダ(%1)のディスクに空きがありません"
                                       "(空き %2 KB、必要 %3 MB)。")
                            .arg(shown)
                            .arg(static_cast<qulonglong>(*room / 1024))
                            .arg(needed) +
                        QStringLiteral("\r\r") +
                        QStringLiteral("このディスクに空きを作ってから、もう一度起動してください。"));
        return false;
    }
    ShowMessage(MessageKind::Error,
                kFailedToStart + QStringLiteral("\r") +
                    QStringLiteral("データベースのロックフォルダ(%1)を使えません。").arg(shown) +
                    QStringLiteral("\r\r") +
                    QStringLiteral("実行中のユーザーが所有し、他のユーザーが入れない(属性0700の)フォルダにするか、"
                                   "フォルダを削除してから、もう一度起動してください。"));
    return false;
}

} // namespace rendo
