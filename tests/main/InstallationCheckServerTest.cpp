// The exporter's --check --client-server on an installation made through the real loopback
// server: every line OK; and a server whose system database lacks one of the file procedures,
// which the check names on a line of its own.

#include "CheckSnapshot.h"
#include "ProgramRunSupport.h"
#include "TestDatabase.h"
#include "TestServer.h"
#include "data/firebird/FbAttachment.h"
#include "data/firebird/FbStatement.h"
#include "data/firebird/FbTransaction.h"

#include <QProcessEnvironment>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace rendo {
namespace {

namespace fs = std::filesystem;

// Builds an installation for each test and judges the exporter's check by its exit code and the
// lines it prints. A test that wants a failure damages the finished installation first, in its
// system database or its settings, and only then calls check(). That order matters because check()
// compares the installation before and after the run, so a change made during it counts as a
// failure.
class InstallationCheckServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_server = TestServer::host();
        if (m_server.empty()) {
            GTEST_SKIP() << TestServer::kNotStarted;
        }
        const RunResult built = RunProgram(
            RENDO_DEMO_PROGRAM, {QStringLiteral("--root"), QString::fromStdString(root()), QStringLiteral("--server"),
                                 QString::fromStdString(m_server), QStringLiteral("--udr-settings"),
                                 QString::fromStdString(TestServer::udrSettings())});
        ASSERT_EQ(built.exitCode, 0) << built.err.toStdString();
        // Must exist before check(), since fs::is_empty throws on a missing path.
        fs::create_directories(m_folder.path("tmp"));
    }

    std::string root() const { return m_folder.path("served"); }
    std::string systemDatabase() const
    {
        // The server's name before the colon sends the connection through that server instead of
        // opening the file directly.
        return m_server + ":" + root() + "/ProgramData/QuendraZaimu/data/vxaccdef.fdb";
    }

    RunResult check()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The command line names no root, so the exporter learns of this installation through the
        // environment.
        environment.insert(QStringLiteral("MBRENDO_ROOT"), QString::fromStdString(root()));
        environment.insert(QStringLiteral("TMPDIR"), QString::fromStdString(m_folder.path("tmp")));
        // The environment starts as a copy of the test's own, so a value set there would otherwise
        // pass on to the exporter.
        environment.remove(QStringLiteral("FIREBIRD_LOCK"));
        const std::string before = CheckSnapshot(root(), true);
        const RunResult run = RunProgram(RENDO_EXPORT_PROGRAM,
                                         {QStringLiteral("--check"), QStringLiteral("--client-server")}, environment);
        // A mismatch fails the test but still returns the run, so the caller's own expectations
        // are reported too.
        EXPECT_EQ(CheckSnapshot(root(), true), before) << run.out.toStdString();
        EXPECT_TRUE(fs::is_empty(m_folder.path("tmp")));
        return run;
    }

    std::string m_server;
    TestDatabase m_folder;
};

TEST_F(InstallationCheckServerTest, AServerInstallationIsAllOk)
{
    const RunResult run = check();
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("OK  データベースサーバー: "))) << run.out.toStdString();
    for (const char* procedure : {"DIRECTORYTEST", "FILEOPERATION", "LONGTOSHORTFILENAME"}) {
        // The match ends at the colon, leaving the text after it free to vary.
        EXPECT_TRUE(run.out.contains(QStringLiteral("OK  サーバーのファイル操作 %1: ").arg(QLatin1String(procedure))))
            << procedure << "\n"
            << run.out.toStdString();
    }
    EXPECT_TRUE(run.out.contains(QStringLiteral("OK  データ 1 見本精機: "))) << run.out.toStdString();
}

TEST_F(InstallationCheckServerTest, AMissingFileProcedureIsNamed)
{
    {
        FbAttachment admin;
        admin.attach(systemDatabase(), TestServer::options());
        FbTransaction transaction(admin);
        transaction.start();
        FbStatement drop(admin, transaction);
        drop.setSql("DROP PROCEDURE FILEOPERATION");
        drop.execute();
        // The exporter connects on its own and would still find the procedure if the drop were not
        // committed.
        transaction.commit();
        admin.detach();
    }
    const RunResult run = check();
    EXPECT_EQ(run.exitCode, 2) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("NG  サーバーのファイル操作 FILEOPERATION: 利用できません。")))
        << run.out.toStdString();
    // One missing procedure must not keep the others from being tested and reported.
    EXPECT_TRUE(run.out.contains(QStringLiteral("OK  サーバーのファイル操作 DIRECTORYTEST: ")))
        << run.out.toStdString();
}

TEST_F(InstallationCheckServerTest, AServerThatDoesNotAnswerIsNg)
{
    // The settings name a port nothing listens on.
    const std::string settings = root() + "/ProgramData/QuendraZaimu/QuendraZaimu.ini";
    std::string bytes = ReadBytes(settings);
    // Taking in the line end matches the whole value: a name ending in /3050 does not match a line
    // ending in /30501.
    const std::string named = "HOSTNAME=" + m_server + "\r\n";
    const std::size_t at = bytes.find(named);
    ASSERT_NE(at, std::string::npos) << bytes;
    bytes.replace(at, named.size(), "HOSTNAME=localhost/1\r\n");
    // The unnamed stream closes at the end of this statement, so the settings are fully written
    // before the exporter reads them.
    std::ofstream(settings, std::ios::binary | std::ios::trunc) << bytes;

    const RunResult run = check();
    EXPECT_EQ(run.exitCode, 2) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("NG  データベースサーバー: "))) << run.out.toStdString();
    // Passes whether the procedures are reported as NG or left out; only an OK without a server is
    // wrong.
    EXPECT_FALSE(run.out.contains(QStringLiteral("OK  サーバーのファイル操作"))) << run.out.toStdString();
}

} // namespace
} // namespace rendo
