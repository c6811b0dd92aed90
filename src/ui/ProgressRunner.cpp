/*
 * Runs one step at a time on a worker thread while the calling user-interface thread spins a local
 * event loop behind a progress dialog. An atomic flag admits a single step, and the worker holds
 * the database mutex while the step runs. An exception from the step is stored, then rethrown
 * after the join.
 */
#include "ProgressRunner.h"

#include "UiThread.h"

#include <QEventLoop>

#include <atomic>
#include <exception>
#include <stdexcept>
#include <thread>

namespace rendo {
namespace {

std::atomic<bool> g_stepRunning{false};

} // namespace

std::mutex& DatabaseCallMutex()
{
    static std::mutex mutex;
    return mutex;
}

bool ProgressStepRunning()
{
    return g_stepRunning;
}

void RunStepWithProgress(TxAnimeProgressDialog& dialog, QWidget* owner, const std::function<void()>& step)
{
    if (!OnUiThread()) {
        throw std::logic_error("RunWithProgress: called off the user-interface thread");
    }
    if (dialog.OnShow) {
        throw std::logic_error("RunWithProgress: the dialog runs its own step (OnShow)");
    }
    bool idle = false;
    if (!g_stepRunning.compare_exchange_strong(idle, true)) {
        throw std::logic_error("RunWithProgress: another step is still running");
    }
    // Closes the dialog and frees the flag on every way out, including the rethrow below.
    struct StepGuard
    {
        TxAnimeProgressDialog& dialog;
        ~StepGuard()
        {
            dialog.Close();
            g_stepRunning = false;
        }
    } guard{dialog};

    dialog.Show(owner);

    QEventLoop loop;
    std::atomic<bool> finished{false};
    std::exception_ptr error;
    std::thread worker([&] {
        try {
            std::lock_guard lock(DatabaseCallMutex());
            step();
        } catch (...) {
            error = std::current_exception();
        }
        finished = true;
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    // A quick step may already be done, and the loop is then skipped. If it ends just after this
    // test, its queued quit waits until the loop runs, so the wake-up is not lost.
    if (!finished) {
        loop.exec();
    }
    // Also when the loop ended because the application quits: the step must end first.
    worker.join();
    if (error) {
        std::rethrow_exception(error);
    }
}

} // namespace rendo
