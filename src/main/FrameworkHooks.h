#pragma once

#include "ui/SyoriHooks.h"

#include <QObject>

namespace rendo {

// The framework's process-wide hooks, held by the owner of the data module: each hook is installed here and
// nowhere else, and the destructor removes every hook this object installed, so none outlives the program
// parts it calls. The data check goes with the data module; the window's hooks (the process launcher, the
// host query, the report of a fatal database error) only with a window. The fatal error reaches the window
// as the signal FatalDatabaseError, possibly from the worker thread, so a window connects with a queued
// connection and is disconnected by Qt when it goes.
class FrameworkHooks : public QObject
{
    Q_OBJECT

public:
    FrameworkHooks() = default;
    ~FrameworkHooks() override;
    FrameworkHooks(const FrameworkHooks&) = delete;
    FrameworkHooks& operator=(const FrameworkHooks&) = delete;

    // The damage check of a chosen data set, while the data module exists.
    void InstallDataCheck();
    void RemoveDataCheck();
    // The process launcher (the window's: SyoriKidouHook of the process registry), the host query (every
    // question answered 0) and the fatal database error's report as FatalDatabaseError. The launcher is
    // the window's to give, so that a program without windows holds none of the registry's widget code.
    void InstallWindowHooks(SyoriLauncherFn launcher);

signals:
    // A lost server or a damaged engine: the program ends once the event under way is over.
    void FatalDatabaseError();

private:
    bool m_dataCheck = false;
    bool m_windowHooks = false;
};

} // namespace rendo
