#pragma once

#include "FbEnvironment.h"
#include "FbError.h"
#include "FbHandle.h"

#include <firebird/Interface.h>
#include <utility>

namespace rendo {

// A status object of the client library for one call (or a few), disposed at scope end.
// Internal to the Firebird layer: callers outside it only ever see EFirebirdError.
class FbStatus
{
public:
    FbStatus() : m_status(FbEnvironment::master()->getStatus()), m_throwing(m_status.get()), m_checking(m_status.get())
    {
    }
    FbStatus(const FbStatus&) = delete;
    FbStatus& operator=(const FbStatus&) = delete;

    // Runs f(ThrowStatusWrapper*) and turns a failure into EFirebirdError.
    template <class F>
    static decltype(auto) call(F&& f)
    {
        FbStatus status;
        try {
            return std::forward<F>(f)(&status.m_throwing);
        } catch (const Firebird::FbException& e) {
            throw EFirebirdError::fromStatus(e.getStatus());
        }
    }

    // The same with this status object, for a call made again and again (a cursor's fetch): the
    // client library clears the status at the start of every call, so it serves them all.
    template <class F>
    decltype(auto) run(F&& f)
    {
        try {
            return std::forward<F>(f)(&m_throwing);
        } catch (const Firebird::FbException& e) {
            throw EFirebirdError::fromStatus(e.getStatus());
        }
    }

    // Runs f(CheckStatusWrapper*) for clean-up paths that must not throw; false on failure.
    template <class F>
    static bool quietly(F&& f) noexcept
    {
        try {
            FbStatus status;
            std::forward<F>(f)(&status.m_checking);
            return (status.m_checking.getState() & Firebird::IStatus::STATE_ERRORS) == 0;
        } catch (...) {
            return false;
        }
    }

    // Ends an interface with its ending call f(ThrowStatusWrapper*, T*) (detach, rollback ...),
    // which releases it when it succeeds. The handle is empty afterwards either way: on failure
    // the interface is released and the error thrown.
    template <class T, class F>
    static void end(FbHandle<T>& handle, F&& f)
    {
        FbHandle<T> ending = std::move(handle);
        call([&](Firebird::ThrowStatusWrapper* status) { f(status, ending.get()); });
        ending.forget();
    }

    // Ends an interface with its ending call f(CheckStatusWrapper*, T*) (free, close ...), which
    // releases it when it succeeds; on failure the interface is released. The handle is empty
    // afterwards either way. Never throws.
    template <class T, class F>
    static void endQuietly(FbHandle<T>& handle, F&& f) noexcept
    {
        if (!handle) {
            return;
        }
        FbHandle<T> ending = std::move(handle);
        if (quietly([&](Firebird::CheckStatusWrapper* status) { f(status, ending.get()); })) {
            ending.forget();
        }
    }

private:
    FbHandle<Firebird::IStatus> m_status;
    Firebird::ThrowStatusWrapper m_throwing;
    Firebird::CheckStatusWrapper m_checking;
};

} // namespace rendo
