// The exporter as a client of a real Firebird server on loopback, run as a user runs it: a
// server installation made by the demo builder, the list and the files of every data set
// against those of the same installation stand-alone, several client computers at once on
// one server, and a server that goes away in the middle of an export.

#include "ProgramRunSupport.h"
#include "TestDatabase.h"
#include "TestServer.h"
#include "data/firebird/FbAttachment.h"
#include "data/firebird/FbStatement.h"
#include "data/firebird/FbTransaction.h"
#include "util/IniFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <memory>
#include <set>

namespace rendo {
namespace {

namespace fs = std::filesystem;

const char* const kHomeDir = "QuendraZaimu";
const char* const kNetworkLost =
    "何らかの原因でネットワークが物理的に切断されている か Firebirdサービス(RDBMS)との通信が切断されました。";

QProcessEnvironment ClientEnvironment(const std::string& root, const char* password)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MBRENDO_ROOT"), QString::fromStdString(root));
    environment.insert(QStringLiteral("MBRENDO_PASSWORD"), QString::fromUtf8(password));
    environment.insert(QStringLiteral("SLOT5_PASSWORD"), QString::fromUtf8(kSlot5Password));
    // Each program finds its engine lock folder under its own root.
    environment.remove(QStringLiteral("FIREBIRD_LOCK"));
    return environment;
}

// "--client-server" comes first, so that a test can leave it out for the stand-alone run.
QStringList ExportArguments(bool clientServer, const QStringList& rest, const char* operatorCode = "10")
{
    QStringList arguments;
    if (clientServer) {
        arguments << QStringLiteral("--client-server");
    }
    arguments << QStringLiteral("--operator") << QString::fromUtf8(operatorCode)
              << QStringLiteral("--data-password-env") << QStringLiteral("SLOT5_PASSWORD") << rest;
    return arguments;
}

// The demo builder into root; the report on success, the failure in the test's output. Made
// through a server, its system database is named in the module settings of the test server
// unless extra names those of another.
std::string BuildInstallation(const std::string& root, const QStringList& extra)
{
    QStringList arguments = QStringList{QStringLiteral("--root"), QString::fromStdString(root)} << extra;
    if (extra.contains(QStringLiteral("--server")) && !extra.contains(QStringLiteral("--udr-settings"))) {
        arguments << QStringLiteral("--udr-settings") << QString::fromStdString(TestServer::udrSettings());
    }
    const RunResult built = RunProgram(RENDO_DEMO_PROGRAM, arguments);
    EXPECT_EQ(built.exitCode, 0) << built.err.toStdString();
    return built.out.toStdString();
}

std::string DataFolderOf(const std::string& root)
{
    return root + "/ProgramData/" + kHomeDir + "/data";
}

// Another computer of the office: the machine registry and the settings files of the
// installation, nothing of its data.
void CopyClientFiles(const std::string& from, const std::string& to)
{
    const std::string appData = std::string("/ProgramData/") + kHomeDir;
    fs::create_directories(to + appData + "/ini");
    fs::copy_file(from + "/registry.ini", to + "/registry.ini");
    fs::copy_file(from + appData + "/" + kHomeDir + ".ini", to + appData + "/" + kHomeDir + ".ini");
    fs::copy_file(from + appData + "/ini/security.ini", to + appData + "/ini/security.ini");
}

// The first column of every row of a query (or nothing, for a statement), through the server.
std::vector<std::string> Query(const std::string& database, const std::string& sql)
{
    return TestDatabase::run(database, sql, TestServer::options());
}

// The files of a folder by name, with their bytes.
std::map<std::string, std::string> FilesIn(const std::string& folder)
{
    std::map<std::string, std::string> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        files[entry.path().filename().string()] = ReadBytes(entry.path().string());
    }
    return files;
}

// One installation stand-alone and one made through the test server, from the same seed, and
// the files the stand-alone one writes for every data set: what each client run must equal.
class ExporterServerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_server = TestServer::host();
        if (s_server.empty()) {
            return;
        }
        s_folder = new TestDatabase();
        s_alone = s_folder->path("alone");
        s_served = s_folder->path("served");
        BuildInstallation(s_alone, {});
        s_report = BuildInstallation(s_served, {QStringLiteral("--server"), QString::fromStdString(s_server)});
        const RunResult all =
            RunProgram(RENDO_EXPORT_PROGRAM,
                       ExportArguments(false, {QStringLiteral("--all"), QStringLiteral("--out-dir"),
                                               QString::fromStdString(s_folder->path("alone-files"))}),
                       ClientEnvironment(s_alone, kAdminPassword));
        ASSERT_EQ(all.exitCode, 0) << all.err.toStdString();
        s_aloneFiles = FilesIn(s_folder->path("alone-files"));
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }
    void SetUp() override
    {
        if (s_server.empty()) {
            GTEST_SKIP() << TestServer::kNotStarted;
        }
        ASSERT_EQ(s_aloneFiles.size(), 5u);
    }

    static std::string systemDatabase(const std::string& root)
    {
        return s_server + ":" + DataFolderOf(root) + "/vxaccdef.fdb";
    }
    static RunResult exportOn(const std::string& root, bool clientServer, const QStringList& rest)
    {
        return RunProgram(RENDO_EXPORT_PROGRAM, ExportArguments(clientServer, rest),
                          ClientEnvironment(root, kAdminPassword));
    }
    static std::string aloneFile(int slot)
    {
        char name[16];
        std::snprintf(name, sizeof name, "%04d_%04d.xml", slot, slot);
        return s_aloneFiles.at(name);
    }

    static std::string s_server;
    static TestDatabase* s_folder;
    static std::string s_alone;
    static std::string s_served;
    static std::string s_report;
    static std::map<std::string, std::string> s_aloneFiles;
};

std::string ExporterServerTest::s_server;
TestDatabase* ExporterServerTest::s_folder = nullptr;
std::string ExporterServerTest::s_alone;
std::string ExporterServerTest::s_served;
std::string ExporterServerTest::s_report;
std::map<std::string, std::string> ExporterServerTest::s_aloneFiles;

TEST_F(ExporterServerTest, TheDemoBuilderMakesAServerInstallation)
{
    const std::string data = DataFolderOf(s_served);
    EXPECT_NE(s_report.find("サーバー " + s_server + " フォルダ " + data + "\n"), std::string::npos) << s_report;

    // The settings name the server, and the next log-on proposes client/server.
    const IniFile settings(s_served + "/ProgramData/" + kHomeDir + "/" + kHomeDir + ".ini");
    EXPECT_EQ(settings.readString("SERVER", "HOSTNAME", ""), s_server);
    EXPECT_EQ(settings.readString("SERVER", "SYSDIR", ""), data);
    EXPECT_EQ(settings.readString("SERVER", "USER", ""), TestServer::options().user);
    EXPECT_EQ(settings.readString("APPLICATION", "CONNECT", ""), "1");

    // Made through the server by the product's database user, with the file procedures.
    const std::string system = systemDatabase(s_served);
    EXPECT_EQ(Query(system, "SELECT TRIM(RDB$OWNER_NAME) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='DATALIST'"),
              std::vector<std::string>{TestServer::options().user});
    EXPECT_EQ(Query(system, "SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME IN "
                            "('DIRECTORYTEST','FILEOPERATION','LONGTOSHORTFILENAME') ORDER BY 1"),
              (std::vector<std::string>{"DIRECTORYTEST", "FILEOPERATION", "LONGTOSHORTFILENAME"}));
    EXPECT_EQ(Query(system, "SELECT SHORTNAME FROM LONGTOSHORTFILENAME('" + data + "/DATA/0001')"),
              std::vector<std::string>{data + "/DATA/0001"});
    EXPECT_EQ(Query(system, "SELECT PASNAME FROM DATALIST WHERE REC=7"), std::vector<std::string>{data + "/DATA/0007"});
    EXPECT_EQ(Query(s_server + ":" + data + "/DATA/0001/vxacc.fdb",
                    "SELECT TRIM(RDB$OWNER_NAME) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='KS_SISAN'"),
              std::vector<std::string>{TestServer::options().user});
}

TEST_F(ExporterServerTest, TheServerFolderMayLieElsewhereAndIsNotOverwrittenUnasked)
{
    const std::string root = s_folder->path("elsewhere");
    const std::string folder = s_folder->path("server-side");
    const QStringList server{QStringLiteral("--server"), QString::fromStdString(s_server),
                             QStringLiteral("--server-folder"), QString::fromStdString(folder)};
    BuildInstallation(root, server);
    EXPECT_TRUE(fs::is_regular_file(folder + "/vxaccdef.fdb"));
    EXPECT_TRUE(fs::is_regular_file(folder + "/DATA/0001/vxacc.fdb"));
    EXPECT_FALSE(fs::exists(DataFolderOf(root) + "/vxaccdef.fdb"));
    EXPECT_EQ(IniFile(root + "/ProgramData/" + kHomeDir + "/" + kHomeDir + ".ini").readString("SERVER", "SYSDIR", ""),
              folder);
    const RunResult listed = exportOn(root, true, {QStringLiteral("--list")});
    EXPECT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    EXPECT_TRUE(listed.out.contains(QString::fromStdString(folder + "/DATA/0001\t"))) << listed.out.toStdString();

    // A folder holding a server installation is kept unless forced; what else it holds stays.
    std::ofstream(folder + "/notes.txt") << "mine";
    const RunResult refused =
        RunProgram(RENDO_DEMO_PROGRAM,
                   QStringList{QStringLiteral("--root"), QString::fromStdString(s_folder->path("again"))} << server);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("--force"))) << refused.err.toStdString();
    BuildInstallation(s_folder->path("again"), QStringList(server) << QStringLiteral("--force"));
    EXPECT_EQ(ReadBytes(folder + "/notes.txt"), "mine");
    EXPECT_TRUE(fs::is_regular_file(folder + "/DATA/0007/vxacc.fdb"));
}

TEST_F(ExporterServerTest, TheClientListOffersWhatTheStandAloneListOffers)
{
    const RunResult alone = exportOn(s_alone, false, {QStringLiteral("--list")});
    const RunResult served = exportOn(s_served, true, {QStringLiteral("--list")});
    ASSERT_EQ(alone.exitCode, 0) << alone.err.toStdString();
    ASSERT_EQ(served.exitCode, 0) << served.err.toStdString();
    EXPECT_EQ(served.err.toStdString(), "");
    QString expected = alone.out;
    expected.replace(QString::fromStdString(s_alone), QStringLiteral("<root>"));
    QString listed = served.out;
    listed.replace(QString::fromStdString(s_served), QStringLiteral("<root>"));
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(listed.count(QChar('\n')), 5) << listed.toStdString();
}

TEST_F(ExporterServerTest, EveryDataSetIsWrittenByteForByteAsStandAlone)
{
    const std::string outDir = s_folder->path("served-files");
    const RunResult all = exportOn(
        s_served, true, {QStringLiteral("--all"), QStringLiteral("--out-dir"), QString::fromStdString(outDir)});
    ASSERT_EQ(all.exitCode, 0) << all.err.toStdString();
    const auto written = FilesIn(outDir);
    ASSERT_EQ(written.size(), s_aloneFiles.size());
    for (const auto& [name, bytes] : s_aloneFiles) {
        ASSERT_TRUE(written.count(name)) << name;
        EXPECT_TRUE(written.at(name) == bytes) << name << " differs from the stand-alone file";
    }
    EXPECT_TRUE(Query(systemDatabase(s_served), "SELECT OPCODE FROM LOGONUSERLIST").empty());
}

TEST_F(ExporterServerTest, ADataSetAnotherClientHasOpenIsStillExported)
{
    // Another computer works in slot 1: on the server the data set is in use, not locked.
    const FbConnectOptions options = TestServer::options();
    FbAttachment other;
    other.attach(s_server + ":" + DataFolderOf(s_served) + "/DATA/0001/vxacc.fdb", options);
    const RunResult listed = exportOn(s_served, true, {QStringLiteral("--list")});
    EXPECT_TRUE(listed.out.startsWith(QStringLiteral("1\t"))) << listed.out.toStdString();
    EXPECT_TRUE(listed.out.section(QChar('\n'), 0, 0).endsWith(QStringLiteral("\t使用中"))) << listed.out.toStdString();

    const std::string out = s_folder->path("in-use.xml");
    const RunResult run =
        exportOn(s_served, true,
                 {QStringLiteral("--rec"), QStringLiteral("1"), QStringLiteral("--out"), QString::fromStdString(out)});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(ReadBytes(out) == aloneFile(1));
    other.detach();
}

TEST_F(ExporterServerTest, EightClientsAtOnceWriteCorrectFiles)
{
    // A fresh installation, so that the clients also meet on the first opening of each data set,
    // and eight operators, since one operator logs on at one computer at a time.
    const std::string root = s_folder->path("busy");
    BuildInstallation(root, {QStringLiteral("--server"), QString::fromStdString(s_server)});
    Query(systemDatabase(root),
          "INSERT INTO OPERATOR (GROUPID, OPCODE, OPNAME, JOBLEVEL, PASWORD, DATAPAS, JIMUSHO, OKINIIRI, KANSA, "
          "MYNUMBER_ADM, SHONIN) SELECT GROUPID, OPCODE + 20 + R.N, OPNAME, JOBLEVEL, 'Busy-' || R.N, DATAPAS, "
          "JIMUSHO, OKINIIRI, KANSA, MYNUMBER_ADM, SHONIN FROM OPERATOR, (SELECT 1 N FROM RDB$DATABASE UNION ALL "
          "SELECT 2 FROM RDB$DATABASE UNION ALL SELECT 3 FROM RDB$DATABASE UNION ALL SELECT 4 FROM RDB$DATABASE "
          "UNION ALL SELECT 5 FROM RDB$DATABASE UNION ALL SELECT 6 FROM RDB$DATABASE UNION ALL SELECT 7 FROM "
          "RDB$DATABASE UNION ALL SELECT 8 FROM RDB$DATABASE) R WHERE OPCODE = 10");

    const int slotOf[8] = {1, 2, 5, 7, 1, 2, 5, 7};
    std::vector<std::unique_ptr<QProcess>> clients;
    for (int i = 1; i <= 8; ++i) {
        const std::string client = s_folder->path("client-" + std::to_string(i));
        CopyClientFiles(root, client);
        const std::string password = "Busy-" + std::to_string(i);
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(ClientEnvironment(client, password.c_str()));
        const std::string code = std::to_string(30 + i);
        process->start(
            QString::fromUtf8(RENDO_EXPORT_PROGRAM),
            ExportArguments(true,
                            {QStringLiteral("--rec"), QString::number(slotOf[i - 1]), QStringLiteral("--out"),
                             QString::fromStdString(s_folder->path("busy-" + std::to_string(i) + ".xml"))},
                            code.c_str()));
        process->closeWriteChannel();
        clients.push_back(std::move(process));
    }
    for (int i = 1; i <= 8; ++i) {
        const RunResult result = FinishRun(*clients[i - 1]);
        EXPECT_EQ(result.exitCode, 0) << "client " << i << ": " << result.err.toStdString();
        EXPECT_EQ(result.err.toStdString(), "") << "client " << i;
        EXPECT_TRUE(ReadBytes(s_folder->path("busy-" + std::to_string(i) + ".xml")) == aloneFile(slotOf[i - 1]))
            << "client " << i << " wrote another file than the stand-alone one of slot " << slotOf[i - 1];
    }
    EXPECT_TRUE(Query(systemDatabase(root), "SELECT OPCODE FROM LOGONUSERLIST").empty());
}

// A server of the test's own, which it may stop: started in a folder, stopped at the end.
class OwnServer
{
public:
    OwnServer(std::string folder, std::string port) : m_folder(std::move(folder)), m_port(std::move(port)) {}
    ~OwnServer() { script({QStringLiteral("stop"), QString::fromStdString(m_folder)}); }
    OwnServer(const OwnServer&) = delete;
    OwnServer& operator=(const OwnServer&) = delete;

    bool start() const
    {
        return script({QStringLiteral("start"), QString::fromStdString(m_folder), QString::fromStdString(m_port),
                       QStringLiteral(RENDO_UDR_DIR)});
    }
    // As a power cut or a crash stops it: at once, without closing anything.
    void kill() const
    {
        const int pid = std::atoi(ReadBytes(m_folder + "/pid").c_str());
        ASSERT_GT(pid, 0);
        ::kill(pid, SIGKILL);
    }
    std::string name() const { return "localhost/" + m_port; }
    // The settings of its file procedures, where fb-test-server.sh writes them.
    std::string udrSettings() const { return m_folder + "/root/udr/rendo_udr.conf"; }

private:
    bool script(const QStringList& arguments) const
    {
        const RunResult result = RunProgram(RENDO_SERVER_SCRIPT, arguments);
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        return result.exitCode == 0;
    }

    std::string m_folder;
    std::string m_port;
};

TEST(ExporterServerFault, AServerGoneInTheMiddleOfAnExportEndsTheRunAndTheDataSetIsUsableAfterwards)
{
    const std::string port = TestEnvironment("RENDO_FAULT_SERVER_PORT");
    if (port.empty()) {
        GTEST_SKIP() << "RENDO_FAULT_SERVER_PORT is not set: run through CTest";
    }
    TestDatabase folder;
    OwnServer server(folder.path("server"), port);
    ASSERT_TRUE(server.start());
    const std::string root = folder.path("root");
    // Enough assets that the export is still reading when the server goes.
    BuildInstallation(root, {QStringLiteral("--server"), QString::fromStdString(server.name()),
                             QStringLiteral("--udr-settings"), QString::fromStdString(server.udrSettings()),
                             QStringLiteral("--assets"), QStringLiteral("60000")});
    const std::string outDir = folder.path("out");
    fs::create_directories(outDir);
    const QStringList arguments =
        ExportArguments(true, {QStringLiteral("--rec"), QStringLiteral("1"), QStringLiteral("--out"),
                               QString::fromStdString(outDir + "/slot1.xml")});

    QProcess exporter;
    exporter.setProcessEnvironment(ClientEnvironment(root, kAdminPassword));
    exporter.start(QString::fromUtf8(RENDO_EXPORT_PROGRAM), arguments);
    exporter.closeWriteChannel();
    // The summary is printed when the export begins.
    QString out;
    QElapsedTimer waited;
    waited.start();
    while (!out.contains(QStringLiteral("【中間ファイル】")) && waited.elapsed() < 120000 &&
           exporter.state() != QProcess::NotRunning) {
        exporter.waitForReadyRead(5);
        out += QString::fromUtf8(exporter.readAllStandardOutput());
    }
    ASSERT_TRUE(out.contains(QStringLiteral("【中間ファイル】"))) << out.toStdString();
    server.kill();
    const RunResult cut = FinishRun(exporter);
    EXPECT_EQ(cut.exitCode, 2);
    EXPECT_TRUE(cut.err.contains(QString::fromUtf8(kNetworkLost))) << cut.err.toStdString();
    EXPECT_FALSE(cut.out.contains(QStringLiteral("中間ファイルが作成されました。"))) << cut.out.toStdString();
    EXPECT_TRUE(FilesIn(outDir).empty()) << "a file was left in " << outDir;

    // Back again, the server serves the data set as before.
    ASSERT_TRUE(server.start());
    const RunResult again = RunProgram(RENDO_EXPORT_PROGRAM, arguments, ClientEnvironment(root, kAdminPassword));
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    const std::string written = ReadBytes(outDir + "/slot1.xml");
    EXPECT_NE(written.find("</"), std::string::npos);
    EXPECT_EQ(FilesIn(outDir).size(), 1u);
    EXPECT_TRUE(
        Query(server.name() + ":" + DataFolderOf(root) + "/vxaccdef.fdb", "SELECT OPCODE FROM LOGONUSERLIST").empty());
}

} // namespace
} // namespace rendo
