#include "AppEnvironment.h"

#include "SettingsText.h"
#include "SystemSettings.h"
#include "TAppInfoRec.h"
#include "data/SharedSettings.h"
#include "platform/MachineLayout.h"
#include "platform/MachineRegistry.h"
#include "platform/SystemFolders.h"
#include "platform/SystemInfo.h"
#include "util/Cp932.h"
#include "util/IniFile.h"
#include "util/MessageService.h"
#include "util/ShiftJisText.h"
#include "util/Version.h"

#include <filesystem>
#include <optional>
#include <system_error>

namespace rendo {

namespace fs = std::filesystem;

namespace {

constexpr const char* kVelmoraEdition = "VelmoraData";
constexpr int kTemplateNumbers[] = {11, 21, 22, 23, 31};

QString AppInfoMessage(int result)
{
    if (result == kAppInfoMissing) {
        return QStringLiteral("アプリケーションの設定ファイル(AppInfo.ini)が見つかりませんでした。\r"
                              "アプリケーションを強制終了します。");
    }
    if (result == kAppInfoNoOem) {
        return QStringLiteral("アプリケーションの設定ファイル(AppInfo.ini)の値を参照できませんでした。\r"
                              "アプリケーションを強制終了します。");
    }
    return QStringLiteral("アプリケーションの設定ファイル(AppInfo.ini)を参照できませんでした。\r"
                          "アプリケーションを強制終了します。");
}

std::function<AppEnvironment::WindowHeights()>& WindowMeasurement()
{
    static std::function<AppEnvironment::WindowHeights()> measure;
    return measure;
}

void CopyIntoSharedSettings(const TAppInfoRec& info)
{
    TSharedSettings& shared = Shared();
    shared.AppName = info.ZaimuAppName;
    shared.AppTitle = info.ZaimuAppTitle;
    shared.HomeDirName = info.ZaimuHomeDir;
    shared.ShareDirName = info.ZaimuShareDir;
    shared.ServerDirName = info.ZaimuServerDir;
    shared.ServerTempDirName = info.ZaimuServerTempDir;
    shared.SystemDbFileName = info.ZaimuDataDefFile;
    shared.CompanyDbFileName = info.ZaimuDataFile;
    shared.CompanyBackupFileName = info.ZaimuDataBackupFile;
    shared.DataInfoFileName = info.ZaimuDataIniFile;
    shared.TemplateBackupFileNames.clear();
    for (const int number : kTemplateNumbers) {
        shared.TemplateBackupFileNames.push_back(info.DataInitFileName(number));
    }
    shared.FixedSlotCount = info.ZaimuDataListCnt;
    if (shared.EditionKind == 1) {
        shared.DataListColor1 = 0xEEFFF2;
        shared.DataListColor2 = 0xC8FFD6;
        shared.DataListColor3 = 0x008000;
    } else {
        shared.DataListColor1 = 0xFFF0E1;
        shared.DataListColor2 = 0xFFC78E;
        shared.DataListColor3 = 0xFF6B24;
    }
}

std::string ParentFolder(const std::string& folder)
{
    const std::string parent = fs::path(folder).parent_path().string();
    return parent.empty() ? folder : parent;
}

// Section "LOCAL" into the shared settings; an absent key gives an empty value.
// The section read at one moment: the file opened once for all its keys.
void TakeLocalSection(const std::string& path)
{
    IniFile file(path);
    file.holdContent();
    TSharedSettings& shared = Shared();
    shared.DatabaseHost = file.readString("LOCAL", "HOSTNAME", "");
    shared.HostedDesktop = UpperSettingText(file.readString("LOCAL", "GOGLOBAL", "")) == "YES";
    shared.UserGroupMode = UpperSettingText(file.readString("LOCAL", "GROUP", "")) == "YES";
    // The folder keeps its letter case: the file system here tells "Data" from "DATA".
    shared.SystemDataFolder = NativeFolder(file.readString("LOCAL", "SYSDIR", ""));
    shared.DatabaseUser = UpperSettingText(file.readString("LOCAL", "USER", ""));
    shared.DatabasePassword = LowerSettingText(file.readString("LOCAL", "PASSWORD", ""));
}

bool SectionIsBlank(const IniFile& file, const char* section)
{
    for (const auto& [key, value] : file.readSection(section)) {
        if (!TrimBlanks(key).empty() || !TrimBlanks(value).empty()) {
            return false;
        }
    }
    return true;
}

QString& StartupName()
{
    static QString name;
    return name;
}

} // namespace

AppEnvironment::AppEnvironment(std::string programPath) : m_programPath(std::move(programPath)) {}

void AppEnvironment::SetStartupName(const QString& name)
{
    StartupName() = name;
}

QString AppEnvironment::ProgramNameForMessages()
{
    return Shared().ProgramName.empty() ? StartupName() : FromCp932(Shared().ProgramName);
}

QString AppEnvironment::InitialSettingsMissingMessage()
{
    return QStringLiteral("アプリケーションの初期設定がおこなわれていないため\r%1を終了します。")
        .arg(ProgramNameForMessages());
}

bool AppEnvironment::RunPhaseA()
{
    const int result = ReadAppInfo(m_programPath, AppInfo());
    if (result != kAppInfoRead) {
        ShowMessage(MessageKind::Error, AppInfoMessage(result), mbOK);
        return false;
    }
    Shared().EditionKind = AppInfo().OEM == kVelmoraEdition ? 1 : 0;
    CopyIntoSharedSettings(AppInfo());
    return true;
}

bool AppEnvironment::CheckInstalledVersion(std::string_view found, std::string_view required) const
{
    if (IsAcceptableVersion(found, required)) {
        return true;
    }
    const QString text = QStringLiteral("このアプリケーションはインストールされている「") +
                         FromCp932(AppInfo().ZaimuAppTitle) + QStringLiteral("」のバージョンに対応していません。") +
                         QStringLiteral("\r") + QStringLiteral("バージョン:") + FromCp932(required) +
                         QStringLiteral("以降をインストールしてください。") + QStringLiteral("\r") +
                         QStringLiteral("\r") + QStringLiteral("アプリケーションを強制終了します。");
    ShowMessage(MessageKind::Error, text, mbOK);
    return false;
}

bool AppEnvironment::CheckInstallationFound() const
{
    const std::optional<MachineLayout> layout = MachineLayout::fromEnvironment(nullptr);
    if (!layout) {
        // A machine root that cannot be used is refused by the environment's own step.
        return true;
    }
    const std::string registryFile = layout->registryFile();
    if (MachineRegistry(registryFile).keyExists(AppInfo().RegKey)) {
        return true;
    }
    const QString product = FromCp932(AppInfo().ZaimuAppTitle);
    const QString text =
        QStringLiteral("「%1」のインストールが見つかりませんでした。\r").arg(product) +
        QStringLiteral("探した場所: %1 のキー「%2」\r")
            .arg(QString::fromStdString(registryFile), FromCp932(AppInfo().RegKey)) +
        QStringLiteral("「%1」をインストールしてから起動して下さい。試しに使うには、mirabos-rendo-demo --root "
                       "フォルダ で見本のインストールを作り、表示された MBRENDO_ROOT を設定して起動して下さい。\r")
            .arg(product) +
        QStringLiteral("\r") + QStringLiteral("アプリケーションを強制終了します。");
    ShowMessage(MessageKind::Error, text, mbOK);
    return false;
}

void AppEnvironment::SetWindowMeasurement(std::function<WindowHeights()> measure)
{
    WindowMeasurement() = std::move(measure);
}

bool AppEnvironment::RunPhaseB(QString& failureMessage)
{
    try {
        TSharedSettings& shared = Shared();
        const TAppInfoRec& info = AppInfo();
        shared.ProgramName.clear();
        shared.WindowsMajor = WindowsMajorVersion();
        const WindowHeights heights = WindowMeasurement() ? WindowMeasurement()() : WindowHeights{};
        shared.MenuHeight = heights.menu;
        shared.CaptionHeight = heights.caption;
        shared.FrameHeight = heights.frame;
        shared.FrameAllowance = heights.frame < 5 ? 0 : 2 * (heights.frame - 4);

        const std::optional<MachineLayout> layout = MachineLayout::fromEnvironment(nullptr);
        if (!layout) {
            return false;
        }

        shared.WindowsUserName = WindowsUserName();
        if (shared.ConnectionMode == TConnectionMode::Third) {
            shared.ComputerName = shared.WindowsUserName.empty() ? "ANONYMOUS" : shared.WindowsUserName;
        } else {
            const std::string name = ComputerName();
            shared.ComputerName = name.empty() ? "PCNAME-ERROR" : name;
        }

        std::error_code ec;
        const fs::path program = fs::absolute(m_programPath, ec);
        shared.ProgramFolder = ec ? fs::path(m_programPath).parent_path().string() : program.parent_path().string();
        shared.ProductRootFolder = ParentFolder(shared.ProgramFolder);
        shared.PrintFolder = shared.ProductRootFolder + "/print";
        shared.HelpFolder = shared.ProductRootFolder + "/help";
        shared.SqlFolder = shared.ProductRootFolder + "/sql";
        const std::string homeDir = NativeFolder(info.ZaimuHomeDir);
        shared.AppDataFolder = AppDataFolder(true, *layout) + "/" + homeDir;
        shared.IniFolder = shared.AppDataFolder + "/ini";
        shared.LogFolder = shared.AppDataFolder + "/log";
        shared.AppTempFolder = shared.AppDataFolder + "/temp";
        // Without a usable TEMP the user's own private folder stands in: files kept there are
        // read back later, so neither the drive's root nor a folder others can write will do.
        shared.TempFolder = TempFolder(std::string());
        if (shared.TempFolder.empty()) {
            shared.TempFolder = layout->openUserTemp(nullptr);
        }
        shared.SystemFolder = SystemFolder(*layout);
        shared.UserDataFolder = DocumentsFolder(*layout) + "/" + homeDir;
        shared.EChoboTempFolder = shared.TempFolder + "/" + NativeFolder(info.EChoboDataDir);

        shared.SystemDataFolder = shared.AppDataFolder + "/data";
        shared.CurrentDataPath.clear();
        shared.DatabaseHost = shared.ComputerName;
        shared.DatabaseUser = info.DatabaseUser;
        shared.DatabasePassword = info.DatabasePassword;

        // A folder that cannot be made shows itself when the settings file cannot be written.
        for (const std::string* folder :
             {&shared.IniFolder, &shared.LogFolder, &shared.AppTempFolder, &shared.UserDataFolder}) {
            EnsureFolder(*folder);
        }

        const std::string path = SystemSettingsPath();
        const IniFile file(path);
        if (!file.fileExists() && !WriteDefaultSystemSettings(path)) {
            failureMessage = InitialSettingsMissingMessage();
            return false;
        }
        if (SectionIsBlank(file, "LOCAL") && !WriteDefaultSystemSettings(path)) {
            failureMessage = InitialSettingsMissingMessage();
            return false;
        }
        TakeLocalSection(path);

        shared.DatabaseHost.clear();
        shared.GroupId = 10000;
        return true;
    } catch (const std::exception&) {
        // The preset message says it; the error itself is not shown at this point.
        return false;
    }
}

} // namespace rendo
