/*
 * Sets and clears process-wide callbacks, with one flag for each group so that the destructor
 * clears only what this object installed. The terminate callback captures this object, so it has
 * to be cleared before the object is gone.
 */
#include "FrameworkHooks.h"

#include "data/DataSetChecks.h"
#include "data/DbErrorLog.h"
#include "data/TDM.h"

#include <utility>

namespace rendo {

FrameworkHooks::~FrameworkHooks()
{
    RemoveDataCheck();
    if (m_windowHooks) {
        SetSyoriKidouHook(nullptr);
        SetHostQueryHook(nullptr);
        SetDbTerminateHook(nullptr);
    }
}

void FrameworkHooks::InstallDataCheck()
{
    TDM::SetDataCheckHook(CheckAccDatDamage);
    m_dataCheck = true;
}

void FrameworkHooks::RemoveDataCheck()
{
    if (m_dataCheck) {
        TDM::SetDataCheckHook(nullptr);
        m_dataCheck = false;
    }
}

void FrameworkHooks::InstallWindowHooks(SyoriLauncherFn launcher)
{
    SetSyoriKidouHook(std::move(launcher));
    SetHostQueryHook([](int, const QString&) { return 0; });
    SetDbTerminateHook([this] { emit FatalDatabaseError(); });
    m_windowHooks = true;
}

} // namespace rendo
