#pragma once

#include "FbHandle.h"

#include <string>
#include <vector>

namespace Firebird {
class IService;
} // namespace Firebird

namespace rendo {

// What the server reports about the databases in use.
struct FbAttachedDatabases
{
    int attachmentCount = 0;
    int databaseCount = 0;
    std::vector<std::string> names; // database files currently attached, as the server names them
};

// A connection to the services manager of the embedded engine or of a server: server
// properties, validation, backup and restore. Sends only the user name and the password.
// Failures (including a service that ends with an error) throw EFirebirdError.
class FbServiceManager
{
public:
    FbServiceManager();
    ~FbServiceManager();
    FbServiceManager(FbServiceManager&& other) noexcept;
    FbServiceManager& operator=(FbServiceManager&& other) noexcept;
    FbServiceManager(const FbServiceManager&) = delete;
    FbServiceManager& operator=(const FbServiceManager&) = delete;

    // An empty host means the embedded engine ("service_mgr"); otherwise "host:service_mgr",
    // where host may be "host/port".
    void attach(const std::string& host, const std::string& user, const std::string& password);
    void detach();
    bool isAttached() const { return static_cast<bool>(m_service); }

    FbAttachedDatabases attachedDatabases();

    // Validates a database and returns the lines the service printed. Full validation
    // (online false) needs the database to itself; it prints nothing for a damaged page and
    // ends with an error status instead, which is thrown. Online validation prints lines such
    // as "... 1 ERRORS found"; see ValidationFoundDamage().
    std::vector<std::string> validate(const std::string& database, bool online);
    // Backs a database up into a file; returns the service's output lines.
    std::vector<std::string> backup(const std::string& database, const std::string& backupFile);
    // Restores a backup into a database file, replacing an existing file only when asked.
    std::vector<std::string> restore(const std::string& backupFile, const std::string& database, bool replace);

private:
    std::vector<std::string> run(const std::vector<unsigned char>& request);
    Firebird::IService& service();

    FbHandle<Firebird::IService> m_service;
};

// True when validation output reports an error count above zero or holds an "Error:" line.
bool ValidationFoundDamage(const std::vector<std::string>& lines);

} // namespace rendo
