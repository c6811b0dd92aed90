// The programs that start Qt, run where XDG_RUNTIME_DIR is not set (as root, or from a service):
// Qt is given the run folder and prints nothing of it.

#include "ProgramRunSupport.h"
#include "SampleInstallation.h"

#include <QProcess>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace rendo {
namespace {

TEST(QtRuntimeFolderTest, WithoutXdgRuntimeDirTheWizardAndTheReportSayNothingOfIt)
{
    SampleInstallation sample;
    const RunResult made = sample.build();
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    QProcessEnvironment environment = sample.environment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    // The wizard up to its log-on dialog, then asked to end.
    const std::string wizard = (std::filesystem::path(RENDO_EXPORT_PROGRAM).parent_path() / "mirabos-rendo").string();
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QString::fromStdString(wizard), {});
    ASSERT_TRUE(process.waitForStarted(30000));
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    ASSERT_EQ(::kill(static_cast<pid_t>(process.processId()), SIGTERM), 0);
    const RunResult ended = FinishRun(process, 20000);
    EXPECT_NE(ended.exitCode, -1) << ended.err.toStdString();
    EXPECT_FALSE(ended.err.contains(QStringLiteral("XDG_RUNTIME_DIR"))) << ended.err.toStdString();

    // The exporter starts Qt for the working paper only.
    const std::string paper = sample.path("paper.pdf");
    const RunResult report =
        RunProgram(RENDO_EXPORT_PROGRAM, {"--operator", "10", "--rec", "1", "--report", QString::fromStdString(paper)},
                   environment);
    EXPECT_EQ(report.exitCode, 0) << report.err.toStdString();
    EXPECT_TRUE(std::filesystem::is_regular_file(paper));
    EXPECT_FALSE(report.err.contains(QStringLiteral("XDG_RUNTIME_DIR"))) << report.err.toStdString();
}

} // namespace
} // namespace rendo
