/*
 * Copies three pieces of process-wide state on construction and writes them back on restore, which
 * may run repeatedly because the copies are kept.
 */
#include "SharedSettingsGuard.h"

namespace rendo {

SharedSettingsGuard::SharedSettingsGuard() : m_shared(Shared()), m_appInfo(AppInfo()), m_dataCheck(TDM::DataCheckHook())
{
}

SharedSettingsGuard::~SharedSettingsGuard()
{
    restore();
}

void SharedSettingsGuard::restore()
{
    Shared() = m_shared;
    AppInfo() = m_appInfo;
    TDM::SetDataCheckHook(m_dataCheck);
}

} // namespace rendo
