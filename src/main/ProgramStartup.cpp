#include "ProgramStartup.h"

#include "FrameworkHooks.h"
#include "data/SharedSettings.h"
#include "data/TDM.h"
#include "data/TDataSetBookkeeping.h"
#include "data/TSeihinVersionList.h"
#include "export/THojinZeiGenkaDataExport.h"
#include "selection/DataListRefresh.h"
#include "shell/AppEnvironment.h"
#include "shell/SystemDatabaseExposure.h"
#include "shell/TAppInfoRec.h"
#include "util/TextProtection.h"

#include <exception>

namespace rendo {

ProgramStartup::ProgramStartup(std::string programPath)
    : m_programPath(std::move(programPath)), m_hooks(std::make_unique<FrameworkHooks>())
{
}

ProgramStartup::~ProgramStartup()
{
    if (m_module) {
        DM().setBookkeeping(nullptr);
    }
    m_hooks.reset();
    m_module.reset();
    m_bookkeeping.reset();
}

QString ProgramStartup::InitialisationFailedMessage()
{
    return QStringLiteral("アプリケーションの初期化に失敗しました。\r%1を終了します。")
        .arg(AppEnvironment::ProgramNameForMessages());
}

std::unique_ptr<THojinZeiGenkaDataExport> ProgramStartup::PrepareDescriptor(int callerParameter,
                                                                            const std::string& exportFile,
                                                                            bool writesLinkSettings,
                                                                            const TLinkKind& kind) const
{
    AppEnvironment environment(m_programPath);
    // The descriptor makes its settings folder on the machine: only for an installed product.
    if (!environment.RunPhaseA() || !environment.CheckInstallationFound()) {
        return nullptr;
    }
    const TAppInfoRec& info = AppInfo();
    auto descriptor = std::make_unique<THojinZeiGenkaDataExport>(
        m_programPath, callerParameter, exportFile, TProductKeys{info.RegKey, info.ZaimuRegKey, info.ZaimuHomeDir},
        kind);
    descriptor->setWritesLinkSettings(writesLinkSettings);
    if (!environment.CheckInstalledVersion(descriptor->ProductVersion(), descriptor->RequiredVersion())) {
        return nullptr;
    }
    return descriptor;
}

bool ProgramStartup::Initialise(const THojinZeiGenkaDataExport& descriptor, QString& failureMessage)
{
    failureMessage = InitialisationFailedMessage();
    try {
        AppEnvironment environment(m_programPath);
        if (!environment.RunPhaseB(failureMessage)) {
            return false;
        }
        // The protected company settings are readable only with the installation's key; without
        // it they read as empty, as on an installation that never stored any.
        LoadProtectionKey(Shared().AppDataFolder + "/ini/security.ini", nullptr);
        WarnIfSystemDatabaseExposed();

        if (m_module) {
            // A second initialisation replaces the module (one exists at a time).
            DM().setBookkeeping(nullptr);
            m_module.reset();
        }
        m_module = std::make_unique<ScopedDataModule>();
        m_bookkeeping = std::make_unique<TDataSetBookkeeping>(TSeihinVersionList(
            Shared().EditionKind, std::stoi(descriptor.DataVersionMajor()), AppInfo().RegKey, AppInfo().ZaimuRegKey));
        InstallDataListRefresh(*m_bookkeeping);
        DM().setBookkeeping(m_bookkeeping.get());
        m_hooks->InstallDataCheck();
    } catch (const std::exception&) {
        // Whatever went wrong, the user is told the stored failure message.
        return false;
    }
    return true;
}

} // namespace rendo
