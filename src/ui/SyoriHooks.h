#pragma once

#include <QString>
#include <functional>

namespace rendo {

// The process-wide hooks that framework units call instead of the shell: one owner (the program's
// FrameworkHooks, beside the data module) installs them for a window and clears them (nullptr)
// when it goes. Apart from the process registry, so that a program without windows holds no widget
// code for them.
using SyoriLauncherFn = std::function<int(const QString& name, int mode, const QString& parameterText)>;
using HostQueryHookFn = std::function<int(int queryCode, const QString& text)>;
void SetSyoriKidouHook(SyoriLauncherFn hook);
void SetHostQueryHook(HostQueryHookFn hook);
// Calls the installed launcher; -1 when none is installed.
int StartSyori(const QString& name, int mode, const QString& parameterText);
// Asks the installed host; 0 when none is installed.
int QueryHost(int queryCode, const QString& text);

} // namespace rendo
