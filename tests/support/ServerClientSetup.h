#pragma once

#include "SharedSettingsGuard.h"
#include "TestDatabase.h"
#include "data/firebird/FbAttachment.h"
#include "data/firebird/FbStatement.h"

#include <QTemporaryDir>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

namespace rendo {

// The data layer as a client of the loopback test server, for one test: a fresh system database
// made through the server in a temporary folder of the test's own, and the shared settings of a
// client in client/server mode that logs on to it (the server, the system folder, the database
// user, an application-data folder of its own, group 10000, the error log's state cleared).
// The settings are put back when the object goes; its folder goes with it.
class ServerClientSetup
{
public:
    ServerClientSetup() = default;
    ServerClientSetup(const ServerClientSetup&) = delete;
    ServerClientSetup& operator=(const ServerClientSetup&) = delete;

    // Makes vxaccdef.fdb from the schema's scripts and sets the client's settings. False, with
    // nothing made or changed, when no test server runs: the caller skips (TestServer::kNotStarted).
    // A database error while the database is made is raised, with the settings unchanged.
    bool start(std::initializer_list<const char*> systemScripts = {"system.sql", "system-udr.sql"});

    // Makes a company database (vxacc.fdb of company.sql) through the server in a folder under
    // the system folder, made when missing; returns the folder.
    std::string createCompany(const std::string& relativeFolder) const;

    // Runs one statement on a database of the server (a path as the server sees it) in a
    // transaction of its own.
    void run(const std::string& databasePath, const std::string& sql,
             const std::function<void(FbStatement&)>& bind = {}) const;

    // The server's host with its port ("localhost/PORT").
    const std::string& server() const { return m_server; }
    const FbConnectOptions& options() const { return m_options; }
    // The system folder: it holds vxaccdef.fdb.
    const TestDatabase& db() const { return m_db; }

private:
    std::string m_server;
    FbConnectOptions m_options;
    TestDatabase m_db;
    QTemporaryDir m_appData;
    std::unique_ptr<SharedSettingsGuard> m_settings;
};

} // namespace rendo
