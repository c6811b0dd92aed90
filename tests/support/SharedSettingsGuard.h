#pragma once

#include "data/SharedSettings.h"
#include "data/TDM.h"
#include "shell/TAppInfoRec.h"

namespace rendo {

// Puts back the process-wide state a test changes, as it was when the guard was made: the shared
// settings (Shared()), the product description (AppInfo()) and the data module's data check. The
// cases of a test program share one process, so a case that changes them and fails half-way must
// still leave the next case the settings it would have had.
class SharedSettingsGuard
{
public:
    SharedSettingsGuard();
    ~SharedSettingsGuard();
    SharedSettingsGuard(const SharedSettingsGuard&) = delete;
    SharedSettingsGuard& operator=(const SharedSettingsGuard&) = delete;

    // Puts the saved state back now; again at the end.
    void restore();

private:
    TSharedSettings m_shared;
    TAppInfoRec m_appInfo;
    DataCheckHookFn m_dataCheck;
};

} // namespace rendo
