#pragma once

#include "TxAnimeProgressDialog.h"

#include <QWidget>

#include <functional>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

namespace rendo {

// The mutex every database call runs under: the steps of RunWithProgress hold it, and other
// code that talks to a database takes it too, so that two calls never run at once. It is not
// recursive: a step must not wait for the user-interface thread to take it.
std::mutex& DatabaseCallMutex();

// True while a RunWithProgress step runs.
bool ProgressStepRunning();

// The untyped core of RunWithProgress.
void RunStepWithProgress(TxAnimeProgressDialog& dialog, QWidget* owner, const std::function<void()>& step);

// Runs a long step (connecting a database, writing the export file) on a worker thread while
// the progress dialog shows modeless over the owner (the owner is disabled) and animates:
// Qt draws nothing while its thread is busy, so the user-interface thread waits in a local
// event loop instead. Returns the step's result, or raises its exception on the
// user-interface thread; the dialog is closed either way.
//
// The local loop processes all events: timers (the animation), calls the step queues to the
// user-interface thread (messages through the message service, SetInfoLabel ...), and the
// user's input, which the disabled owner does not take while the Cancel button still does.
// Code that the loop runs (a timer, say) may not start a second step: a second
// RunWithProgress while one runs throws std::logic_error, as does a call from any thread but
// the user-interface thread or with a dialog that has OnShow set. The step runs under
// DatabaseCallMutex(). It should poll dialog.Cancelled() when the dialog shows its Cancel
// button. If the application quits meanwhile, the user-interface thread still waits for the
// step to end: a worker cannot be abandoned in the middle of a database call.
template <class F>
auto RunWithProgress(TxAnimeProgressDialog& dialog, QWidget* owner, F&& step) -> std::invoke_result_t<F&>
{
    using Result = std::invoke_result_t<F&>;
    static_assert(!std::is_reference_v<Result>, "a step returns a value");
    if constexpr (std::is_void_v<Result>) {
        RunStepWithProgress(dialog, owner, [&step] { step(); });
    } else {
        std::optional<Result> result;
        RunStepWithProgress(dialog, owner, [&] { result.emplace(step()); });
        return std::move(*result);
    }
}

} // namespace rendo
