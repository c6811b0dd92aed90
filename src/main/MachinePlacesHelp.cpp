#include "MachinePlacesHelp.h"

#include "platform/MachineLayout.h"
#include "platform/SystemFolders.h"
#include "shell/SettingsText.h"
#include "shell/TAppInfoRec.h"

#include <filesystem>
#include <utility>
#include <vector>

namespace rendo {

QString MachinePlacesHelp(const std::string& programPath)
{
    namespace fs = std::filesystem;
    const MachineLayout layout = MachineLayout::systemWide();
    const std::string description = (fs::path(programPath).parent_path() / "AppInfo.ini").string();
    TAppInfoRec info;
    const bool read = ReadAppInfo(programPath, info) == kAppInfoRead;
    const std::string homeDir = read ? NativeFolder(info.ZaimuHomeDir) : "<AppInfo.ini の HomeDir>";
    const std::string appName = read ? NativeFolder(info.ZaimuAppName) : "<AppInfo.ini の AppName>";
    const std::string data = AppDataFolder(true, layout) + "/" + homeDir;

    const std::vector<std::pair<QString, std::string>> places = {
        {QStringLiteral("製品の情報"), description},
        {QStringLiteral("登録ファイル"), layout.registryFile()},
        {QStringLiteral("共通のデータフォルダ"), data},
        {QStringLiteral("システム設定ファイル"), data + "/" + appName + ".ini"},
        {QStringLiteral("ドキュメントフォルダ"), DocumentsFolder(layout)},
        {QStringLiteral("実行用フォルダ"), layout.runFolder()},
        {QStringLiteral("一時フォルダ"), layout.userTemp()},
    };
    QString text =
        QStringLiteral("マシンの場所:\n"
                       "  環境変数 MBRENDO_ROOT にフォルダを指定すると、次の場所はすべてそのフォルダの下になります"
                       "（見本のインストールで使います）。\n"
                       "  MBRENDO_ROOT がないとき（このユーザーの場合）:\n");
    for (const auto& [subject, path] : places) {
        text += QStringLiteral("    %1: %2\n").arg(subject, QString::fromStdString(path));
    }
    text += QStringLiteral("  共通のデータフォルダの名前とシステム設定ファイルの名前は、製品の情報（AppInfo.ini）の"
                           "[Zaimu] HomeDir と AppName です。\n"
                           "  実行用フォルダは XDG_RUNTIME_DIR があればその下の mirabos-rendo、一時フォルダは TEMP が"
                           "このユーザー専用のフォルダを指せばそのフォルダです。");
    return text;
}

} // namespace rendo
