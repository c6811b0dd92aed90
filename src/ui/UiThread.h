#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace rendo {

// True on the thread of the application object (the user-interface thread), and when there
// is no application object.
bool OnUiThread();

// Runs fn on the user-interface thread and returns its result: directly when called there,
// otherwise queued to that thread while the caller waits (the user-interface thread must be
// running an event loop, as it is while a step runs behind the progress dialog). An
// exception of fn reaches the caller.
template <class F>
auto RunOnUiThread(F&& fn) -> std::invoke_result_t<F&>
{
    using Result = std::invoke_result_t<F&>;
    if (OnUiThread()) {
        return fn();
    }
    std::exception_ptr error;
    if constexpr (std::is_void_v<Result>) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [&] {
                try {
                    fn();
                } catch (...) {
                    error = std::current_exception();
                }
            },
            Qt::BlockingQueuedConnection);
        if (error) {
            std::rethrow_exception(error);
        }
    } else {
        std::optional<Result> result;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [&] {
                try {
                    result.emplace(fn());
                } catch (...) {
                    error = std::current_exception();
                }
            },
            Qt::BlockingQueuedConnection);
        if (error) {
            std::rethrow_exception(error);
        }
        return std::move(*result);
    }
}

} // namespace rendo
