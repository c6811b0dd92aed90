#pragma once

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <memory>

class QEventLoop;
class QWidget;

namespace rendo {

// The wizard's answer to a terminating signal (TerminationSignals), from the program's first
// dialog to its end: once a signal has come, every tenth of a second the open modal dialog is
// dismissed (rejected, as Cancel or No would), also one a step on the worker is waiting for, and,
// when none is open, the main window is closed as the user would close it, so that its close-down
// runs (data set closed, log-on row removed). The window refuses to close while a step runs on the
// worker; it is asked again until it goes. The database engine sets handlers of its own for these
// signals when it starts (which shut it down at once, under the open data set): ours are put back
// every half second while the watch lives. Made after TerminationSignals::Install, on the
// user-interface thread.
class TerminationWatch
{
public:
    TerminationWatch();
    TerminationWatch(const TerminationWatch&) = delete;
    TerminationWatch& operator=(const TerminationWatch&) = delete;

    // The main window and the loop it runs in, closed once no dialog is open and the loop runs.
    void WatchWindow(QWidget& window, QEventLoop& loop);

private:
    void closeSomething();

    QTimer m_closer;
    QTimer m_keeper;
    std::unique_ptr<QSocketNotifier> m_signalWatch;
    QPointer<QWidget> m_window;
    QEventLoop* m_loop = nullptr;
};

} // namespace rendo
