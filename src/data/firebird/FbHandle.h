#pragma once

#include <utility>

namespace rendo {

// Owns one interface of the Firebird client library (an attachment, a transaction, a
// statement, a cursor, a blob, message metadata, a builder, a provider, a service, a status)
// and lets go of it when destroyed: release() for reference-counted interfaces, dispose() for
// the disposable ones. Letting go never throws. Moves, never copies.
//
// The calls that end an interface (free, close, detach, commit, rollback, dropDatabase) release
// it themselves when they succeed: call forget() after such a call has returned, so that the
// handle does not release it a second time. When the call fails the handle still owns the
// interface and releases it.
//
// Only the Firebird layer's sources destroy handles, as letting go needs the interface's full
// declaration (firebird/Interface.h); a header may hold one with the interface only declared.
template <class T>
class FbHandle
{
public:
    FbHandle() noexcept = default;
    explicit FbHandle(T* pointer) noexcept : m_pointer(pointer) {}
    ~FbHandle() { reset(); }
    FbHandle(FbHandle&& other) noexcept : m_pointer(std::exchange(other.m_pointer, nullptr)) {}
    FbHandle& operator=(FbHandle&& other) noexcept
    {
        if (this != &other) {
            reset(std::exchange(other.m_pointer, nullptr));
        }
        return *this;
    }
    FbHandle(const FbHandle&) = delete;
    FbHandle& operator=(const FbHandle&) = delete;

    T* get() const noexcept { return m_pointer; }
    T* operator->() const noexcept { return m_pointer; }
    explicit operator bool() const noexcept { return m_pointer != nullptr; }

    // Lets go of the interface held (if any) and holds the one given.
    void reset(T* pointer = nullptr) noexcept
    {
        if (T* old = std::exchange(m_pointer, pointer)) {
            if constexpr (requires { old->dispose(); }) {
                old->dispose();
            } else {
                old->release();
            }
        }
    }

    // Empties the handle without releasing: the interface was ended by a call that released it.
    void forget() noexcept { m_pointer = nullptr; }

private:
    T* m_pointer = nullptr;
};

} // namespace rendo
