#pragma once

#include "FbHandle.h"
#include "FbStatementCache.h"

#include <memory>
#include <string>
#include <vector>

namespace Firebird {
class IAttachment;
} // namespace Firebird

namespace rendo {

class FbStatement;
class FbTransaction;

// What an attachment sends, in this order: user name, password, lc_ctype.
struct FbConnectOptions
{
    std::string user;
    std::string password;
    std::string charset = "SJIS_0208";
    // Through the embedded engine: the pages of the database's cache when this attachment is
    // the one that opens the database in the process (the cache is the database's, shared by
    // its attachments, and lives while one is open); 0, the engine's default. Not sent to a
    // server, whose cache is its administrator's.
    int cachePages = 0;
};

// One attachment to a database, SQL dialect 3. Moves but does not copy.
//
// A plain local path opens through the embedded engine; "host:path" or "host/port:path"
// goes to a server. Each is limited to its own provider so that a failure reports the real
// cause rather than a network error from a fallback.
//
// Lifetime: transactions and statements are bound to the attachment object and must not
// outlive it. Moving the attachment carries them along; assigning another attachment over it
// cuts its old ones loose, after which they refuse to run. Detaching (or dropping) first closes the cursors and frees
// the prepared statements bound to it (also the idle ones of its statement cache) and rolls back its active
// transactions; a statement prepares again on its next use, so the objects can be used again after a new attach().
class FbAttachment
{
public:
    FbAttachment();
    ~FbAttachment();
    FbAttachment(FbAttachment&& other) noexcept;
    FbAttachment& operator=(FbAttachment&& other) noexcept;
    FbAttachment(const FbAttachment&) = delete;
    FbAttachment& operator=(const FbAttachment&) = delete;

    // Attaches to an existing database; an attachment already open is detached first.
    void attach(const std::string& name, const FbConnectOptions& options);
    // Creates a new database whose default character set is options.charset and stays
    // attached to it. forcedWrites false (isc_dpb_force_write 0) is meant for tests.
    void create(const std::string& name, const FbConnectOptions& options, int pageSize = 8192,
                bool forcedWrites = true);
    // Detaches; nothing happens when not attached. The object is detached afterwards even when
    // the client reports an error, which is then thrown.
    void detach();
    // Deletes the database file and detaches.
    void drop();

    bool isConnected() const;
    // The name given to the last attach() or create().
    const std::string& databaseName() const;

    // True for "host:path", "host/port:path" and the "inet://" forms; false for local paths.
    static bool isRemoteName(const std::string& name);

    // For FbTransaction and FbStatement: the shared state that stays in place when the
    // attachment object moves.
    class Core;
    Core& core();

private:
    std::unique_ptr<Core> m_core;
};

// State of an attachment that its transactions and statements point at.
class FbAttachment::Core
{
public:
    ~Core();

    FbHandle<Firebird::IAttachment> handle;
    std::string name;
    // Counts attaches, so that a statement knows its prepared handle belongs to an older one.
    unsigned generation = 0;
    std::vector<FbTransaction*> transactions;
    std::vector<FbStatement*> statements;
    // Prepared statements that no statement object holds, for the next one of the same text.
    FbStatementCache statementCache;

    // Lets go of every statement and transaction handle before the attachment ends.
    void releaseDependents() noexcept;
    void detach();
    void detachQuietly() noexcept;
};

} // namespace rendo
