#include "SyoriHooks.h"

#include <utility>

namespace rendo {

namespace {

SyoriLauncherFn& KidouHook()
{
    static SyoriLauncherFn hook;
    return hook;
}

HostQueryHookFn& HostHook()
{
    static HostQueryHookFn hook;
    return hook;
}

} // namespace

void SetSyoriKidouHook(SyoriLauncherFn hook)
{
    KidouHook() = std::move(hook);
}

void SetHostQueryHook(HostQueryHookFn hook)
{
    HostHook() = std::move(hook);
}

int StartSyori(const QString& name, int mode, const QString& parameterText)
{
    // A copy: the process may clear or replace the hook while it runs.
    const SyoriLauncherFn hook = KidouHook();
    return hook ? hook(name, mode, parameterText) : -1;
}

int QueryHost(int queryCode, const QString& text)
{
    const HostQueryHookFn hook = HostHook();
    return hook ? hook(queryCode, text) : 0;
}

} // namespace rendo
