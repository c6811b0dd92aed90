#include "StartupGuard.h"

#include "util/MessageService.h"

namespace rendo {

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
    // Another copy that started between the look and now holds the flag: the same refusal.
    if (!m_own.create("MIRABOS_RENDO")) {
        ShowMessage(MessageKind::Information, checks[2].message);
        return false;
    }
    return true;
}

} // namespace rendo
