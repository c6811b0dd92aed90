// The exporter run as a process on machine places it cannot use: a run folder that is not the
// user's own, something other than a lock file where one belongs, a full file system under the
// database engine's lock folder. Each is refused with its reason (never as "already running"
// and never as a crash of the engine), exit status 2 and no file. The wizard program, run the
// same way, waits on its refusal until a request to end dismisses it, and ends with 2.

#include "ProgramRunSupport.h"
#include "SampleInstallation.h"

#include <QProcessEnvironment>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace rendo {
namespace {

namespace fs = std::filesystem;

const QString kAlreadyRunning = QStringLiteral("アプリケーションは既に起動しています。");

class ExporterPlacesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_sample = std::make_unique<SampleInstallation>();
        const RunResult demo = s_sample->build();
        ASSERT_EQ(demo.exitCode, 0) << demo.err.toStdString();
    }
    static void TearDownTestSuite() { s_sample.reset(); }

    void TearDown() override
    {
        // Every case leaves a run folder the next one can make afresh.
        std::error_code ec;
        fs::remove_all(runFolder(), ec);
        fs::remove_all(runFolder() + ".real", ec);
    }

    static std::string runFolder() { return s_sample->root() + "/run"; }
    static std::string outFile() { return s_sample->path("places.xml"); }

    // The exporter for slot 1, or the same command started through a shell prefix (the full
    // file system below).
    static RunResult runExport(const QStringList& prefix = {})
    {
        QStringList arguments = prefix;
        arguments << QString::fromUtf8(RENDO_EXPORT_PROGRAM) << "--operator"
                  << "10"
                  << "--rec"
                  << "1"
                  << "--out" << QString::fromStdString(outFile());
        const QString program = arguments.takeFirst();
        // The lock folder is the run folder's, as on a user's machine, not the test process's own.
        QProcessEnvironment environment = s_sample->environment();
        environment.remove(QStringLiteral("FIREBIRD_LOCK"));
        return RunProgram(program.toUtf8().constData(), arguments, environment);
    }

    // The wizard on the offscreen platform, its refusal given a second to show, then asked to end:
    // its exit status, or -1 when it had ended before the request or did not end after it.
    static int runWizardUntilSignalled()
    {
        const std::string wizard = (fs::path(RENDO_EXPORT_PROGRAM).parent_path() / "mirabos-rendo").string();
        QProcessEnvironment environment = s_sample->environment();
        environment.remove(QStringLiteral("FIREBIRD_LOCK"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QString::fromStdString(wizard), {});
        if (!process.waitForStarted(30000)) {
            return -1;
        }
        const bool waiting = !process.waitForFinished(1500);
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        const RunResult result = FinishRun(process, 20000);
        if (result.exitCode == -1) {
            process.kill();
            process.waitForFinished(10000);
        }
        return waiting ? result.exitCode : -1;
    }

    static std::unique_ptr<SampleInstallation> s_sample;
};

std::unique_ptr<SampleInstallation> ExporterPlacesTest::s_sample;

TEST_F(ExporterPlacesTest, AnUnusableRunFolderIsNamedWithItsReasonNotTakenForASecondCopy)
{
    const std::string lock = runFolder() + "/MIRABOS_RENDO.lock";
    const auto privateRun = [] {
        fs::create_directories(runFolder());
        fs::permissions(runFolder(), fs::perms::owner_all);
    };
    struct Case
    {
        const char* what;
        std::function<bool()> plant; // false: cannot be made here (skipped)
        std::string named;           // the folder or file the message names
    };
    const Case cases[] = {
        {"run folder of another user",
         [] {
             fs::create_directories(runFolder());
             fs::permissions(runFolder(), fs::perms::owner_all);
             return ::geteuid() == 0 && ::chown(runFolder().c_str(), 65534, 65534) == 0;
         },
         runFolder()},
        {"run folder reached through a link",
         [] {
             fs::create_directories(runFolder() + ".real");
             fs::permissions(runFolder() + ".real", fs::perms::owner_all);
             fs::create_directory_symlink(runFolder() + ".real", runFolder());
             return true;
         },
         runFolder()},
        {"link where the lock file belongs",
         [&] {
             privateRun();
             fs::create_symlink(s_sample->path("elsewhere.lock"), lock);
             return true;
         },
         lock},
        {"FIFO where the lock file belongs",
         [&] {
             privateRun();
             return ::mkfifo(lock.c_str(), 0600) == 0;
         },
         lock},
    };
    for (const Case& c : cases) {
        TearDown();
        if (!c.plant()) {
            std::cout << "skipped (needs root): " << c.what << "\n";
            continue;
        }
        const RunResult result = runExport();
        EXPECT_EQ(result.exitCode, 2) << c.what << ": " << result.err.toStdString();
        EXPECT_FALSE(result.err.contains(kAlreadyRunning)) << c.what << ": " << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(QString::fromStdString(c.named))) << c.what << ": " << result.err.toStdString();
        EXPECT_FALSE(fs::exists(outFile())) << c.what;
        EXPECT_EQ(runWizardUntilSignalled(), 2) << c.what;
    }
    EXPECT_FALSE(fs::exists(s_sample->path("elsewhere.lock"))) << "nothing is made behind the link";
}

// The run folder on a file system with only a few KiB left: the engine would die of SIGBUS on
// its lock table inside the first attach. A mount namespace of the run's own holds the small
// file system (a user namespace as well when not root); without one the case cannot be made here.
TEST_F(ExporterPlacesTest, AFullFileSystemUnderTheLockFolderIsRefusedBeforeTheEngineStarts)
{
    const QString namespaces = ::geteuid() == 0 ? QStringLiteral("-m") : QStringLiteral("-rm");
    const RunResult probe = RunProgram("unshare", {namespaces, "sh", "-c", "mount -t tmpfs -o size=16k tmpfs \"$1\"",
                                                   "sh", QString::fromStdString(s_sample->root())});
    if (probe.exitCode != 0) {
        GTEST_SKIP() << "no mount namespace here: " << probe.err.toStdString();
    }
    fs::create_directories(runFolder());
    const RunResult result = runExport({"unshare", namespaces, "sh", "-c",
                                        "mount -t tmpfs -o size=16k,mode=0700 tmpfs \"$1\" && shift && exec \"$@\"",
                                        "sh", QString::fromStdString(runFolder())});
    EXPECT_EQ(result.exitCode, 2) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(QString::fromStdString(runFolder() + "/firebird-lock")))
        << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(QStringLiteral("空きがありません"))) << result.err.toStdString();
    EXPECT_FALSE(fs::exists(outFile()));
}

} // namespace
} // namespace rendo
