// Who may have the file procedures act: through the real loopback server, as database users
// call them with isql. Anyone allowed to create a database can declare the procedures in a
// database of their own, and the engine's rights are that database's: the module itself must
// refuse every database but a system database its settings name, and every caller there but
// its owner and holders of the role.

#include "ProgramRunSupport.h"
#include "TestDatabase.h"
#include "TestServer.h"

#include <QProcess>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace rendo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOutsider = "RENDO_OUTSIDER";
constexpr const char* kOutsiderPassword = "outsider";

struct IsqlLogOn
{
    std::string user;
    std::string password;
    std::string role; // empty: none
};

// Runs statements with isql on a database of the server; what it printed, errors included.
std::string Isql(const IsqlLogOn& logOn, const std::string& database, const std::string& statements,
                 const std::string& scratch)
{
    const std::string input = scratch + "/statements.sql";
    std::ofstream(input, std::ios::trunc) << statements;
    QStringList arguments{"-q",
                          "-ch",
                          "SJIS_0208",
                          "-user",
                          QString::fromStdString(logOn.user),
                          "-password",
                          QString::fromStdString(logOn.password),
                          "-i",
                          QString::fromStdString(input)};
    if (!logOn.role.empty()) {
        arguments << "-role" << QString::fromStdString(logOn.role);
    }
    if (!database.empty()) {
        arguments << QString::fromStdString(TestServer::host() + ":" + database);
    }
    const RunResult run = RunProgram("isql-fb", arguments);
    return (run.out + run.err).toStdString();
}

std::string Script(const char* name)
{
    return ReadBytes(std::string(RENDO_SCHEMA_DIR) + "/" + name);
}

class ServerProceduresCallerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (TestServer::host().empty()) {
            GTEST_SKIP() << TestServer::kNotStarted;
        }
        m_owner = {TestServer::options().user, TestServer::options().password, ""};
        m_system = m_db.path("vxaccdef.fdb");
        TestServer::allowSystemDatabase(m_system);
        TestServer::create(m_creator, TestServer::host(), m_system, {"system.sql", "system-udr.sql"});
        m_creator.detach();
        fs::create_directory(m_db.path("files"));
    }

    // A file the call is to delete, made afresh.
    std::string victim(const std::string& name)
    {
        const std::string path = m_db.path("files/" + name);
        std::ofstream(path, std::ios::trunc) << "keep";
        return path;
    }

    // FDEL of path as logOn in database: isql's output, which holds WBOOL's value.
    std::string deleteThrough(const IsqlLogOn& logOn, const std::string& database, const std::string& path)
    {
        return Isql(logOn, database,
                    "SET LIST ON;\nSELECT WBOOL FROM FILEOPERATION('FDEL', '" + path + "', NULL);\nCOMMIT;\n",
                    m_db.folder());
    }

    TestDatabase m_db;
    FbAttachment m_creator;
    IsqlLogOn m_owner;
    std::string m_system;
};

TEST_F(ServerProceduresCallerTest, OnlyTheNamedSystemDatabasesOwnerOrRoleHolderHasFilesDeleted)
{
    const IsqlLogOn outsider{kOutsider, kOutsiderPassword, ""};
    const IsqlLogOn roleHolder{kOutsider, kOutsiderPassword, "RENDO_SERVER_FILES"};
    // Another database user, who may create databases, as an office's user may.
    const std::string made = Isql(
        m_owner, m_system,
        std::string("CREATE OR ALTER USER ") + kOutsider + " PASSWORD '" + kOutsiderPassword +
            "' USING PLUGIN Srp;\nGRANT CREATE DATABASE TO USER " + kOutsider + ";\nGRANT RENDO_SERVER_FILES TO USER " +
            kOutsider + ";\nGRANT EXECUTE ON PROCEDURE FILEOPERATION TO USER " + kOutsider + ";\nCOMMIT;\n",
        m_db.folder());
    ASSERT_EQ(made.find("Statement failed"), std::string::npos) << made;

    // The procedures declared in databases of one's own: the owner's, and the outsider's copy
    // of the system database's layout, which the role holder's rights do not reach.
    const std::string own = m_db.path("own.fdb");
    const std::string copy = m_db.path("copy.fdb");
    for (const auto& [logOn, database] : {std::pair{m_owner, own}, std::pair{outsider, copy}}) {
        const std::string created = Isql(logOn, "",
                                         "CREATE DATABASE '" + TestServer::host() + ":" + database +
                                             "' DEFAULT CHARACTER SET SJIS_0208;\n" + Script("system-udr.sql"),
                                         m_db.folder());
        ASSERT_EQ(created.find("Statement failed"), std::string::npos) << created;
    }

    struct Case
    {
        const char* what;
        IsqlLogOn logOn;
        std::string database;
        bool deletes;
    };
    const Case cases[] = {
        {"the owner in a database of its own", m_owner, own, false},
        {"another user in a copy of its own", outsider, copy, false},
        {"the same with the role named", roleHolder, copy, false},
        {"another user granted EXECUTE without the role", outsider, m_system, false},
        {"the role holder in the system database", roleHolder, m_system, true},
        {"the owner in the system database", m_owner, m_system, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = victim("victim" + std::to_string(++n) + ".txt");
        const std::string answer = deleteThrough(c.logOn, c.database, path);
        EXPECT_NE(answer.find(c.deletes ? "WBOOL                           1" : "WBOOL                           0"),
                  std::string::npos)
            << c.what << ": " << answer;
        EXPECT_EQ(fs::exists(path), !c.deletes) << c.what;
    }
}

} // namespace
} // namespace rendo
