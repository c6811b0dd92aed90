/*
 * Creates databases through the test server and points the shared settings at them. start has to
 * succeed first, because the other methods use the server name and connect options it stores.
 */
#include "ServerClientSetup.h"

#include "TestServer.h"
#include "data/DbErrorLog.h"
#include "data/SharedSettings.h"

#include <filesystem>

namespace rendo {

bool ServerClientSetup::start(std::initializer_list<const char*> systemScripts)
{
    m_server = TestServer::host();
    if (m_server.empty()) {
        return false;
    }
    m_options = TestServer::options();
    TestServer::allowSystemDatabase(m_db.path("vxaccdef.fdb"));
    TestServer::create(m_server, m_db.path("vxaccdef.fdb"), systemScripts);
    // The guard is made after the database and before the first assignment, so it saves the
    // untouched settings and an error in create leaves them alone.
    m_settings = std::make_unique<SharedSettingsGuard>();
    TSharedSettings& shared = Shared();
    shared.ConnectionMode = TConnectionMode::ClientServer;
    shared.DatabaseHost = m_server;
    shared.SystemDataFolder = m_db.folder();
    shared.DatabaseUser = m_options.user;
    shared.DatabasePassword = m_options.password;
    shared.AppDataFolder = m_appData.path().toStdString();
    shared.GroupId = 10000;
    ResetDbErrorStateForTests();
    return true;
}

std::string ServerClientSetup::createCompany(const std::string& relativeFolder) const
{
    const std::string folder = m_db.path(relativeFolder);
    // This process makes the folder and the server makes the database at the same path, so both
    // must see the same file system. An existing folder is no error.
    std::filesystem::create_directories(folder);
    TestServer::create(m_server, folder + "/vxacc.fdb", {"company.sql"});
    return folder;
}

void ServerClientSetup::run(const std::string& databasePath, const std::string& sql,
                            const std::function<void(FbStatement&)>& bind) const
{
    // Host and path are joined with a colon, as in localhost/PORT:/folder/vxacc.fdb.
    TestDatabase::run(m_server + ":" + databasePath, sql, m_options, bind);
}

} // namespace rendo
