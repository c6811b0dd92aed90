#include "FbTransaction.h"

#include "FbStatement.h"
#include "FbStatus.h"

#include <algorithm>
#include <ibase.h>

namespace rendo {

FbTransaction::FbTransaction(FbAttachment& attachment, Kind kind) : m_core(&attachment.core()), m_kind(kind)
{
    m_core->transactions.push_back(this);
}

FbTransaction::~FbTransaction()
{
    endQuietly();
    if (m_core) {
        for (FbStatement* statement : m_core->statements) {
            statement->transactionGone(this);
        }
        std::erase(m_core->transactions, this);
    }
}

// Starts the transaction with the parameter block of its kind.
void FbTransaction::start()
{
    if (m_handle) {
        throw EFirebirdError::clientError("the transaction is already active");
    }
    if (!m_core || !m_core->handle) {
        throw EFirebirdError::clientError("cannot start a transaction: the database is not attached");
    }
    m_handle = FbStatus::call([&](Firebird::ThrowStatusWrapper* status) {
        const FbHandle<Firebird::IXpbBuilder> tpb(
            FbEnvironment::util()->getXpbBuilder(status, Firebird::IXpbBuilder::TPB, nullptr, 0));
        tpb->insertTag(status, isc_tpb_write);
        if (m_kind == Kind::ReadCommitted) {
            tpb->insertTag(status, isc_tpb_read_committed);
            tpb->insertTag(status, isc_tpb_rec_version);
        } else {
            tpb->insertTag(status, isc_tpb_concurrency);
        }
        tpb->insertTag(status, isc_tpb_nowait);
        return FbHandle<Firebird::ITransaction>(
            m_core->handle->startTransaction(status, tpb->getBufferLength(status), tpb->getBuffer(status)));
    });
}

// Commits; the transaction stays active when the commit fails.
void FbTransaction::commit()
{
    if (!m_handle) {
        throw EFirebirdError::clientError("cannot commit: the transaction is not active");
    }
    closeCursors();
    FbStatus::call([&](Firebird::ThrowStatusWrapper* status) { m_handle->commit(status); });
    m_handle.forget(); // commit released it
}

// Rolls back; the transaction is ended even when the client reports an error.
void FbTransaction::rollback()
{
    if (!m_handle) {
        throw EFirebirdError::clientError("cannot roll back: the transaction is not active");
    }
    closeCursors();
    FbStatus::end(m_handle, [](Firebird::ThrowStatusWrapper* status, Firebird::ITransaction* transaction) {
        transaction->rollback(status);
    });
}

void FbTransaction::closeCursors() noexcept
{
    if (!m_core) {
        return;
    }
    for (FbStatement* statement : m_core->statements) {
        if (statement->transaction() == this) {
            statement->close();
        }
    }
}

void FbTransaction::endQuietly() noexcept
{
    if (!m_handle) {
        return;
    }
    try {
        rollback();
    } catch (...) {
    }
}

void FbTransaction::attachmentGone() noexcept
{
    endQuietly();
    m_core = nullptr;
}

} // namespace rendo
