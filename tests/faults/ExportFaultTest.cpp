// The exporter under injected faults, run as a program on a sample installation: a disk that
// fills up or fails while the intermediate file or the data set's information file is
// written (a preloaded shim fails write, fsync, rename or close on the n-th call), and a
// process killed at any moment of an export. Whatever happens, the target is the earlier
// file or the complete new one, the information file is whole, and nothing is left behind
// once a later run has cleaned up.

#include "FailingIoEnvironment.h"
#include "ProgramRunSupport.h"
#include "SampleInstallation.h"
#include "TestDatabase.h"
#include "data/firebird/FbAttachment.h"
#include "data/firebird/FbStatement.h"
#include "data/firebird/FbTransaction.h"
#include "util/Cp932.h"
#include "util/IniFile.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <random>
#include <thread>

namespace rendo {
namespace {

namespace fs = std::filesystem;

const char* const kEarlier = "<earlier file/>\n";

// Runs one statement on a data set's database; the first column of a query's rows.
std::vector<std::string> RunOn(const std::string& database, const std::string& sql)
{
    return TestDatabase::run(database, sql);
}

struct Fault
{
    const char* call;
    std::string path; // a text of the paths whose calls count
    int after;        // calls that succeed before the one that fails
    bool all = false; // every counted call after those fails, not only one
    const char* errnoName = nullptr;
};

class ExportFaultTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_sample = std::make_unique<SampleInstallation>();
        const RunResult demo = s_sample->build();
        ASSERT_EQ(demo.exitCode, 0) << demo.err.toStdString();
        s_golden = ReadBytes(std::string(RENDO_GOLDEN_DIR) + "/demo-slot1.xml");
        ASSERT_FALSE(s_golden.empty());
    }
    static void TearDownTestSuite() { s_sample.reset(); }
    void SetUp() override
    {
        m_outDir =
            s_sample->path("out-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(m_outDir);
        m_out = m_outDir + "/slot1.xml";
    }

    static std::string infoFile() { return s_sample->slotFolder(1) + "/vxacc.ini"; }

    static QProcessEnvironment environment(const Fault* fault)
    {
        QProcessEnvironment env = s_sample->environment(kAdminPassword);
        env.remove(QStringLiteral("FIREBIRD_LOCK"));
        if (fault) {
            AddFailingIo(env, RENDO_FAILING_IO,
                         {fault->call, QString::fromStdString(fault->path), fault->after, nullptr, fault->all});
        }
        return env;
    }
    RunResult exportSlot1(const Fault* fault = nullptr) const
    {
        return RunProgram(RENDO_EXPORT_PROGRAM,
                          {QStringLiteral("--operator"), QStringLiteral("10"), QStringLiteral("--rec"),
                           QStringLiteral("1"), QStringLiteral("--out"), QString::fromStdString(m_out)},
                          environment(fault));
    }
    void writeEarlierFile() const { std::ofstream(m_out, std::ios::binary) << kEarlier; }
    // Names in the output folder other than the target.
    std::vector<std::string> strays() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_outDir)) {
            if (entry.path() != fs::path(m_out)) {
                names.push_back(entry.path().filename().string());
            }
        }
        return names;
    }

    static std::unique_ptr<SampleInstallation> s_sample;
    static std::string s_golden;
    std::string m_outDir;
    std::string m_out;
};

std::unique_ptr<SampleInstallation> ExportFaultTest::s_sample;
std::string ExportFaultTest::s_golden;

// Each call of each kind fails in turn, until a run no longer meets the fault: every failed
// run ends with 2 and leaves the earlier file, the run that passes writes the whole file.
TEST_F(ExportFaultTest, ADiskFailingWhileTheFileIsWrittenLeavesTheEarlierFile)
{
    for (const char* call : {"write", "fsync", "close", "rename"}) {
        bool passed = false;
        for (int after = 0; after < 400 && !passed; ++after) {
            writeEarlierFile();
            const Fault fault{call, m_outDir, after};
            const RunResult run = exportSlot1(&fault);
            const std::string what = std::string(call) + " failing after " + std::to_string(after);
            if (run.exitCode == 0) {
                passed = true;
                EXPECT_TRUE(ReadBytes(m_out) == s_golden) << what << ": the file is not whole";
            } else {
                EXPECT_EQ(run.exitCode, 2) << what << ": " << run.err.toStdString();
                // A failure after the rename (flushing the folder) leaves the new file whole.
                const std::string now = ReadBytes(m_out);
                EXPECT_TRUE(now == kEarlier || now == s_golden) << what << ": a partial file";
                EXPECT_FALSE(run.err.isEmpty()) << what << ": a failure without a word";
            }
            EXPECT_TRUE(strays().empty()) << what << ": " << strays().front();
            if (::testing::Test::HasFailure()) {
                return;
            }
        }
        EXPECT_TRUE(passed) << call << ": the run never passed";
    }
}

// The file of a large register is written while its rows are read, a megabyte at a time: a
// disk that fails part-way (full, or failing) ends the run with the file named, the earlier
// file as it was and no scratch file left.
TEST_F(ExportFaultTest, ADiskFailingPartWayThroughALargeFileLeavesTheEarlierFile)
{
    SampleInstallation large;
    const RunResult demo = large.build({"--assets", "8000"});
    ASSERT_EQ(demo.exitCode, 0) << demo.err.toStdString();
    const auto run = [&](const Fault* fault) {
        QProcessEnvironment env = large.environment(kAdminPassword);
        env.remove(QStringLiteral("FIREBIRD_LOCK"));
        if (fault) {
            AddFailingIo(env, RENDO_FAILING_IO,
                         {fault->call, QString::fromStdString(fault->path), fault->after, fault->errnoName});
        }
        return RunProgram(RENDO_EXPORT_PROGRAM,
                          {QStringLiteral("--operator"), QStringLiteral("10"), QStringLiteral("--rec"),
                           QStringLiteral("1"), QStringLiteral("--out"), QString::fromStdString(m_out)},
                          env);
    };
    const RunResult whole = run(nullptr);
    ASSERT_EQ(whole.exitCode, 0) << whole.err.toStdString();
    const std::string complete = ReadBytes(m_out);
    ASSERT_GT(complete.size(), std::size_t{16} << 20) << "too small to be written part by part";

    // The writes of a megabyte each: the first, one in the middle, one near the end; and the
    // first flush of the scratch file, made while it is written unless the file was done first.
    for (const Fault& fault :
         {Fault{"write", m_outDir, 0, false, "ENOSPC"}, Fault{"write", m_outDir, 7, false, "EIO"},
          Fault{"write", m_outDir, 14, false, "ENOSPC"}, Fault{"fsync", "slot1.xml.rendo-tmp.", 0, false, "EIO"}}) {
        writeEarlierFile();
        const RunResult failed = run(&fault);
        const std::string what =
            std::string(fault.errnoName) + " after " + std::to_string(fault.after) + " calls of " + fault.call;
        EXPECT_EQ(failed.exitCode, 2) << what << ": " << failed.err.toStdString();
        EXPECT_TRUE(failed.err.contains(QString::fromStdString(m_out))) << what << ": " << failed.err.toStdString();
        EXPECT_EQ(ReadBytes(m_out), kEarlier) << what;
        EXPECT_TRUE(strays().empty()) << what << ": " << strays().front();
    }
    writeEarlierFile();
    ASSERT_EQ(run(nullptr).exitCode, 0);
    EXPECT_TRUE(ReadBytes(m_out) == complete) << "a later run writes the whole file again";
}

// Rows are written as they are read: an asset without its acquisition date in the middle of the third
// form, met after megabytes of the first two were written, ends the run as it always did, with the
// asset named, the earlier file as it was and no scratch file left.
TEST_F(ExportFaultTest, AnAssetFailingPartWayThroughALargeFileLeavesTheEarlierFile)
{
    SampleInstallation large;
    const RunResult demo = large.build({"--assets", "8000"});
    ASSERT_EQ(demo.exitCode, 0) << demo.err.toStdString();
    const std::string company = large.slotFolder(1) + "/vxacc.fdb";
    const std::vector<std::string> leases =
        RunOn(company, "SELECT REC FROM KS_SISAN WHERE GSHOUHOU=6 ORDER BY KANRI,REC");
    ASSERT_GT(leases.size(), 10u);
    const std::string rec = leases[leases.size() / 2];
    const std::string kanri = RunOn(company, "SELECT KANRI FROM KS_SISAN WHERE REC=" + rec).at(0);
    const std::string name = RunOn(company, "SELECT MEISYOU FROM KS_SISAN WHERE REC=" + rec).at(0);
    RunOn(company, "UPDATE KS_SISAN SET SYUTODATE=NULL WHERE REC=" + rec);
    ASSERT_GT(RunOn(company, "SELECT COUNT(*) FROM KS_SISAN WHERE GSHOUHOU IN (1,2)").at(0).size(), 3u)
        << "the first two forms hold too few rows to be written before the failure";

    writeEarlierFile();
    QProcessEnvironment env = large.environment(kAdminPassword);
    env.remove(QStringLiteral("FIREBIRD_LOCK"));
    const RunResult failed = RunProgram(RENDO_EXPORT_PROGRAM,
                                        {QStringLiteral("--operator"), QStringLiteral("10"), QStringLiteral("--rec"),
                                         QStringLiteral("1"), QStringLiteral("--out"), QString::fromStdString(m_out)},
                                        env);
    EXPECT_EQ(failed.exitCode, 2) << failed.err.toStdString();
    EXPECT_EQ(failed.err, QStringLiteral("例外エラー\n取得年月が設定されていません。\n管理番号 %1 「%2」\n"
                                         "減価償却資産の取得に失敗しました。\n中間ファイルの作成に失敗しました。\n")
                              .arg(FromCp932(kanri), FromCp932(name)))
        << failed.err.toStdString();
    EXPECT_EQ(ReadBytes(m_out), kEarlier);
    EXPECT_TRUE(strays().empty()) << strays().front();
}

// The data set's information file is rewritten when the data set is opened and closed.
TEST_F(ExportFaultTest, ADiskFailingWhileTheInformationFileIsWrittenLeavesItWhole)
{
    const IniFile before(infoFile());
    const auto sections = before.sectionNames();
    ASSERT_FALSE(sections.empty());
    std::vector<std::pair<std::string, std::vector<std::string>>> keys;
    for (const std::string& section : sections) {
        keys.emplace_back(section, before.keyNames(section));
    }
    for (const char* call : {"write", "fsync", "rename"}) {
        bool passed = false;
        for (int after = 0; after < 40 && !passed; ++after) {
            const Fault fault{call, "vxacc.ini", after};
            const RunResult run = exportSlot1(&fault);
            const std::string what = std::string(call) + " failing after " + std::to_string(after);
            passed = run.exitCode == 0 && !run.err.contains(QStringLiteral("失敗"));
            const IniFile now(infoFile());
            for (const auto& [section, names] : keys) {
                EXPECT_EQ(now.keyNames(section), names) << what << ": [" << section << "]";
            }
            // A later run is not stopped by what the failed one left.
            const RunResult next = exportSlot1();
            EXPECT_EQ(next.exitCode, 0) << what << ": the next run: " << next.err.toStdString();
            EXPECT_TRUE(ReadBytes(m_out) == s_golden) << what;
            EXPECT_EQ(IniFile(infoFile()).readString("DATASTS", "STATUS", ""), "1") << what;
            if (::testing::Test::HasFailure()) {
                return;
            }
        }
        EXPECT_TRUE(passed) << call << ": the run never passed";
    }
}

// A disk that takes no write of the information file: the data set is used all the same, but the
// "in use" mark it could not get is said, naming the folder.
TEST_F(ExportFaultTest, AnInUseMarkTheDiskRefusesIsWarnedOfAndTheExportGoesOn)
{
    const std::string before = ReadBytes(infoFile());
    const Fault fault{"write", "vxacc.ini", 0, true};
    const RunResult run = exportSlot1(&fault);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("データの情報ファイルに「使用中」を書き込めませんでした。")))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QString::fromStdString(s_sample->slotFolder(1)))) << run.err.toStdString();
    EXPECT_TRUE(ReadBytes(m_out) == s_golden);
    EXPECT_EQ(ReadBytes(infoFile()), before);

    // With the disk taking writes again, nothing is said.
    const RunResult next = exportSlot1();
    EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
    EXPECT_FALSE(next.err.contains(QStringLiteral("使用中"))) << next.err.toStdString();
}

// SIGKILL at any moment: the old file or the complete new one, and once a later run has gone
// through, no temporary file anywhere in the folder.
TEST_F(ExportFaultTest, AProcessKilledAtAnyMomentLeavesTheEarlierFileOrTheNewOne)
{
    writeEarlierFile();
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(exportSlot1().exitCode, 0);
    const auto whole = clock.elapsed();
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> moment(0, static_cast<int>(whole));
    for (int round = 0; round < 16; ++round) {
        writeEarlierFile();
        QProcess process;
        process.setProcessEnvironment(environment(nullptr));
        process.start(QString::fromUtf8(RENDO_EXPORT_PROGRAM),
                      {QStringLiteral("--operator"), QStringLiteral("10"), QStringLiteral("--rec"), QStringLiteral("1"),
                       QStringLiteral("--out"), QString::fromStdString(m_out)});
        ASSERT_TRUE(process.waitForStarted());
        const int delay = moment(random);
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
        process.waitForFinished(60000);
        const std::string now = ReadBytes(m_out);
        EXPECT_TRUE(now == kEarlier || now == s_golden) << "killed after " << delay << " ms: a partial file";

        const RunResult next = exportSlot1();
        EXPECT_EQ(next.exitCode, 0) << "after a kill at " << delay << " ms: " << next.err.toStdString();
        EXPECT_TRUE(ReadBytes(m_out) == s_golden);
        EXPECT_TRUE(strays().empty()) << "after a kill at " << delay << " ms: " << strays().front();
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
}

} // namespace
} // namespace rendo
