#include "data/DbErrorLog.h"
#include "SharedSettingsGuard.h"
#include "data/SharedSettings.h"
#include "util/Cp932.h"
#include "util/RecordingMessageService.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <vector>

namespace rendo {
namespace {

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Each test gets its own application data folder and a clean fatal state.
class DbErrorLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        Shared().AppDataFolder = m_dir.path().toStdString();
        Shared().ComputerName = "PC01";
        Shared().OperatorCode = 100000001;
        Shared().AppVersion = "1.0.0";
        Shared().DatabaseHost = "dbhost";
        Shared().ConnectionMode = 0;
        SetCompanyDatabaseNameSource([] { return std::string("/data/DATA/1/vxacc.fdb"); });
        SetDbTerminateHook([this] { ++m_terminateCalls; });
        ResetDbErrorStateForTests();
    }
    void TearDown() override
    {
        SetCompanyDatabaseNameSource(nullptr);
        SetDbTerminateHook(nullptr);
        ResetDbErrorStateForTests();
        m_settings.restore();
    }
    std::string logPath() const { return m_dir.path().toStdString() + "/log/ErrFbAccess.log"; }
    std::string lastPath() const { return m_dir.path().toStdString() + "/log/ErrFbAccess.txt"; }

    QTemporaryDir m_dir;
    SharedSettingsGuard m_settings;
    int m_terminateCalls = 0;
};

TEST_F(DbErrorLogTest, TwoReportsGiveFourLogLinesAndTheLastTwoInTheLastErrorFile)
{
    RecordingMessageService messages;
    ReportDbError({335544344, -902, QStringLiteral("I/O error during \"open\" operation\nNo such file")},
                  QStringLiteral("TDM.fnAccDatConnected"), QStringLiteral("接続に失敗しました。"));
    ReportDbError({335544569, -204, QStringLiteral("Dynamic SQL Error")}, QStringLiteral("TDM.fnExistence_Table"),
                  QStringLiteral("取得に失敗しました。"));

    const std::string log = ReadBytes(logPath());
    const std::string last = ReadBytes(lastPath());
    // Lines end in CR LF; two per report.
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t pos; (pos = log.find("\r\n", start)) != std::string::npos; start = pos + 2) {
        lines.push_back(log.substr(start, pos - start));
    }
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(start, log.size());
    EXPECT_EQ(last, lines[2] + "\r\n" + lines[3] + "\r\n");

    const QRegularExpression line1(QStringLiteral(
        R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2},PC01,100000001,Serial=,AppVer=1\.0\.0,DBName=dbhost:/data/DATA/1/vxacc\.fdb,DataVer=$)"));
    EXPECT_TRUE(line1.match(QString::fromStdString(lines[0])).hasMatch()) << lines[0];
    // The explanation is Shift_JIS in the file; the client's two-line text stays on one line.
    EXPECT_EQ(lines[1], "Error=TDM.fnAccDatConnected [335544344] (-902) " +
                            ToCp932(QStringLiteral("（ファイルの入出力エラーが発生しました）")) +
                            ",I/O error during \"open\" operation No such file");
    EXPECT_EQ(lines[3], "Error=TDM.fnExistence_Table [335544569] (-204) " +
                            ToCp932(QStringLiteral("（動的SQL エラー）")) + ",Dynamic SQL Error");

    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[1].kind, MessageKind::Error);
    EXPECT_EQ(messages.shown()[1].text, QStringLiteral("取得に失敗しました。\r\r[詳細情報]\rIBXエラーコード:335544569\r"
                                                       "Dynamic SQL Error\r（動的SQL エラー）"));
    EXPECT_EQ(m_terminateCalls, 0);
}

TEST_F(DbErrorLogTest, AnEmptyMessageOnlyLogs)
{
    RecordingMessageService messages;
    ReportDbError({335544345, -901, QStringLiteral("lock conflict")}, QStringLiteral("TDM.x"), QString());
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_FALSE(ReadBytes(logPath()).empty());
}

TEST_F(DbErrorLogTest, ALostNetworkIsFatalAndLaterReportsAreSilent)
{
    struct Case
    {
        int mode;
        bool note;
    };
    for (const Case c : {Case{0, true}, Case{1, false}}) {
        ResetDbErrorStateForTests();
        m_terminateCalls = 0;
        Shared().ConnectionMode = c.mode;
        std::filesystem::remove_all(m_dir.path().toStdString() + "/log");
        RecordingMessageService messages;
        ReportDbError({335544721, -902, QStringLiteral("Unable to complete network request")},
                      QStringLiteral("TDM.fnGetAccInfo"), QString());
        ASSERT_EQ(messages.shown().size(), 1u);
        const QString text = messages.shown()[0].text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("何らかの原因でネットワークが物理的に切断されている か ")));
        EXPECT_EQ(text.endsWith(QStringLiteral("\r※注意 共有サーバーのデータ利用時は自動保管されません。\r")), c.note);
        EXPECT_TRUE(DbFatalErrorOccurred());
        EXPECT_EQ(m_terminateCalls, 1);

        const std::string logBefore = ReadBytes(logPath());
        ReportDbError({335544569, -204, QStringLiteral("rollback")}, QStringLiteral("TDM.y"), QStringLiteral("x"));
        EXPECT_EQ(ReadBytes(logPath()), logBefore);
        EXPECT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(m_terminateCalls, 1);
    }
}

TEST_F(DbErrorLogTest, EveryWayOfLosingTheServerIsFatal)
{
    // A refused connection, a broken read or write, a lost attachment, a server that stops.
    Shared().ConnectionMode = 1;
    for (const long long code : {335544721LL, 335544726LL, 335544727LL, 335544741LL, 335544856LL}) {
        ResetDbErrorStateForTests();
        m_terminateCalls = 0;
        RecordingMessageService messages;
        ReportDbError({code, -902, QStringLiteral("connection")}, QStringLiteral("TDM.x"), QStringLiteral("x"));
        ASSERT_EQ(messages.shown().size(), 1u) << code;
        EXPECT_TRUE(messages.shown()[0].text.startsWith(QStringLiteral("何らかの原因でネットワークが"))) << code;
        EXPECT_TRUE(DbFatalErrorOccurred()) << code;
        EXPECT_EQ(m_terminateCalls, 1) << code;
    }
    // A refused statement is not.
    ResetDbErrorStateForTests();
    RecordingMessageService messages;
    ReportDbError({335544569, -204, QStringLiteral("unknown")}, QStringLiteral("TDM.x"), QStringLiteral("x"));
    EXPECT_FALSE(DbFatalErrorOccurred());
}

TEST_F(DbErrorLogTest, AnInternalConsistencyFailureShowsItsExplanationAndTheClosingText)
{
    Shared().ConnectionMode = 1;
    RecordingMessageService messages;
    ReportDbError({335544333, -902, QStringLiteral("internal gds software consistency check")}, QStringLiteral("TDM.z"),
                  QStringLiteral("ignored"));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text,
              QStringLiteral(
                  "（isc 内部のソフトウェア一貫性チェック）\r\r[OK]ボタンを押すとアプリケーションの終了処理に入ります。"
                  "（[OK]後、何回かメッセージが表示される場合があります）\r"
                  "アプリケーションが終了しましたら再起動して下さい。\r"));
    EXPECT_TRUE(DbFatalErrorOccurred());
}

TEST_F(DbErrorLogTest, AnUnwritableLogStillShowsTheError)
{
    // A file where the log folder should be makes both log files unwritable.
    std::ofstream(m_dir.path().toStdString() + "/log") << "not a folder";
    RecordingMessageService messages;
    ReportDbError({335544344, -902, QStringLiteral("I/O error")}, QStringLiteral("TDM.a"), QStringLiteral("失敗"));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(messages.shown()[0].text.startsWith(QStringLiteral("失敗\r\r[詳細情報]\r")));
}

// New log files get what the umask allows; the replaced last-error file keeps its mode.
TEST_F(DbErrorLogTest, LogFilesFollowTheUmaskAndKeepTheirMode)
{
    RecordingMessageService messages;
    auto modeOf = [](const std::string& path) {
        struct stat st = {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 01000u;
    };
    const mode_t saved = ::umask(027);
    ReportDbError({335544321, -802, QStringLiteral("one")}, QStringLiteral("first"), QString());
    ::umask(saved);
    EXPECT_EQ(modeOf(logPath()), 0640u);
    EXPECT_EQ(modeOf(lastPath()), 0640u);

    ::chmod(lastPath().c_str(), 0600);
    ReportDbError({335544321, -802, QStringLiteral("two")}, QStringLiteral("second"), QString());
    EXPECT_EQ(modeOf(lastPath()), 0600u);
    EXPECT_NE(ReadBytes(lastPath()).find("second"), std::string::npos);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(m_dir.path().toStdString() + "/log")) {
        ++entries;
    }
    EXPECT_EQ(entries, 2u) << "no scratch file left";
}

// Something planted in the log's place never receives the lines: a link to another file (also
// one that leads nowhere yet), a second name of another file, a FIFO (which would also block
// the report). It is removed, a new log holds the lines, and the file it led to stays as it was.
TEST_F(DbErrorLogTest, APlantedLogIsReplacedNeverWrittenThrough)
{
    const std::string victim = m_dir.path().toStdString() + "/private.txt";
    const std::string nowhere = m_dir.path().toStdString() + "/not-yet";
    const std::vector<std::pair<const char*, std::function<void()>>> plants = {
        {"link", [&] { std::filesystem::create_symlink(victim, logPath()); }},
        {"dangling link", [&] { std::filesystem::create_symlink(nowhere, logPath()); }},
        {"hard link", [&] { std::filesystem::create_hard_link(victim, logPath()); }},
        {"fifo", [&] { ASSERT_EQ(::mkfifo(logPath().c_str(), 0666), 0); }},
    };
    std::filesystem::create_directory(m_dir.path().toStdString() + "/log");
    RecordingMessageService messages;
    for (const auto& [what, plant] : plants) {
        std::ofstream(victim, std::ios::binary) << "private";
        std::filesystem::remove(logPath());
        plant();
        ::testing::internal::CaptureStderr();
        ReportDbError({335544321, -802, QStringLiteral("planted")}, QStringLiteral("TDM.planted"), QString());
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(ReadBytes(victim), "private") << what;
        EXPECT_FALSE(std::filesystem::exists(nowhere)) << what;
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(logPath()))) << what;
        EXPECT_NE(ReadBytes(logPath()).find("TDM.planted"), std::string::npos) << what;
        // Said once in the process, naming the log.
        EXPECT_TRUE(std::string(what) != "link" || said.find(logPath()) != std::string::npos) << what << said;
    }
}

// The log is bounded: past the limit it moves to ".1" (replacing the one before) and a new
// log holds the next lines.
TEST_F(DbErrorLogTest, AFullLogIsRotated)
{
    std::filesystem::create_directory(m_dir.path().toStdString() + "/log");
    const std::string full(DbErrorLogSizeLimit() - 10, 'x');
    std::ofstream(logPath(), std::ios::binary) << full;
    std::ofstream(logPath() + ".1", std::ios::binary) << "oldest";
    RecordingMessageService messages;
    ReportDbError({335544321, -802, QStringLiteral("one")}, QStringLiteral("TDM.rotated"), QString());
    EXPECT_EQ(ReadBytes(logPath() + ".1"), full);
    EXPECT_EQ(ReadBytes(logPath()).rfind("20", 0), 0u) << "the new log starts with the lines";
    EXPECT_NE(ReadBytes(logPath()).find("TDM.rotated"), std::string::npos);

    // Below the limit it grows in place.
    ReportDbError({335544321, -802, QStringLiteral("two")}, QStringLiteral("TDM.again"), QString());
    EXPECT_EQ(ReadBytes(logPath() + ".1"), full);
    EXPECT_NE(ReadBytes(logPath()).find("TDM.rotated"), std::string::npos);
    EXPECT_NE(ReadBytes(logPath()).find("TDM.again"), std::string::npos);
}

TEST(ShowErrorDetailTest, ShowsNothingForTwoEmptyTexts)
{
    RecordingMessageService messages;
    ShowErrorDetail(QString(), QString(), MessageKind::Error);
    EXPECT_TRUE(messages.shown().empty());
    ShowErrorDetail(QStringLiteral("m"), QString(), MessageKind::Warning);
    ShowErrorDetail(QString(), QStringLiteral("d"), MessageKind::Information);
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("m"));
    EXPECT_EQ(messages.shown()[0].kind, MessageKind::Warning);
    EXPECT_EQ(messages.shown()[1].text, QStringLiteral("\r\r[詳細情報]\rd"));
}

} // namespace
} // namespace rendo
