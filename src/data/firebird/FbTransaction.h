#pragma once

#include "FbAttachment.h"
#include "FbHandle.h"

namespace Firebird {
class ITransaction;
} // namespace Firebird

namespace rendo {

// A transaction bound to one attachment, read-write and no-wait, of one of two kinds:
// read committed with record versions (sees what others commit meanwhile) or concurrency
// (a snapshot taken at start()).
//
// Callers follow one rule: note whether the transaction is active, start it if not, and end
// only what they started. So start() on an active transaction and commit() or rollback() on an
// inactive one are errors. Ending a transaction closes the open cursors of the statements that
// use it. A failed commit leaves the transaction active (roll it back); a failed rollback
// leaves it ended. The destructor rolls back an active transaction without throwing.
//
// Lifetime: the attachment must outlive the transaction; the object neither moves nor copies
// because statements point at it.
class FbTransaction
{
public:
    enum class Kind
    {
        ReadCommitted,
        Concurrency,
    };

    explicit FbTransaction(FbAttachment& attachment, Kind kind = Kind::ReadCommitted);
    ~FbTransaction();
    FbTransaction(const FbTransaction&) = delete;
    FbTransaction& operator=(const FbTransaction&) = delete;

    void start();
    void commit();
    void rollback();
    bool inTransaction() const { return static_cast<bool>(m_handle); }
    Kind kind() const { return m_kind; }

    // For FbStatement: the attachment state it belongs to (null once the attachment is gone)
    // and the handle of the running transaction (null when inactive).
    FbAttachment::Core* attachmentCore() const { return m_core; }
    Firebird::ITransaction* handle() const { return m_handle.get(); }

private:
    friend class FbAttachment::Core;

    void closeCursors() noexcept;
    void endQuietly() noexcept;
    void attachmentGone() noexcept;

    FbAttachment::Core* m_core;
    Kind m_kind;
    FbHandle<Firebird::ITransaction> m_handle;
};

} // namespace rendo
