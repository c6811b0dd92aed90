// The start-up of the programs on an installation whose accounting product is older than the link
// needs (the version message, exit status 2 and no file), and on a computer where it is not
// installed at all.

#include "ProgramRunSupport.h"
#include "SampleInstallation.h"

#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <thread>

namespace rendo {
namespace {

TEST(InstalledVersionTest, AnOlderAccountingProductEndsTheStartUpWithItsMessageAndNoFile)
{
    SampleInstallation sample;
    const RunResult made = sample.build();
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    // The installed product of this version's key says it is older than the link needs.
    const std::string registry = sample.root() + "/registry.ini";
    std::string text;
    {
        std::ifstream in(registry, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string current = "Version=15.0.3";
    const std::size_t at = text.find(current);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, current.size(), "Version=14.9.9");
    std::ofstream(registry, std::ios::binary | std::ios::trunc) << text;

    const std::string out = sample.path("old.xml");
    const RunResult run =
        RunProgram(RENDO_EXPORT_PROGRAM, {"--operator", "10", "--rec", "1", "--out", QString::fromStdString(out)},
                   sample.environment());
    EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("のバージョンに対応していません。"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("以降をインストールしてください。"))) << run.err.toStdString();
    EXPECT_FALSE(std::filesystem::exists(out));
}

// What a run left under the machine root besides the run folder, which is the user's own.
std::vector<std::string> MadeOutsideTheRunFolder(const std::string& root)
{
    std::vector<std::string> made;
    for (const auto& entry : std::filesystem::directory_iterator(root)) {
        if (entry.path().filename() != "run") {
            made.push_back(entry.path().filename().string());
        }
    }
    return made;
}

TEST(InstalledVersionTest, WithoutAnInstallationBothProgramsSaySoAndMakeNothingOnTheMachine)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const std::string machine = root.path().toStdString();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MBRENDO_ROOT"), root.path());
    environment.insert(QStringLiteral("MBRENDO_PASSWORD"), QString::fromUtf8(kAdminPassword));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    const std::string out = machine + "/out.xml";
    const RunResult run = RunProgram(
        RENDO_EXPORT_PROGRAM, {"--operator", "10", "--rec", "1", "--out", QString::fromStdString(out)}, environment);
    EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
    const QString registry = root.filePath(QStringLiteral("registry.ini"));
    for (const QString& told : {QStringLiteral("「Quendra財務」のインストールが見つかりませんでした。"),
                                QStringLiteral("探した場所: ") + registry, QStringLiteral("mirabos-rendo-demo --root"),
                                QStringLiteral("MBRENDO_ROOT")}) {
        EXPECT_TRUE(run.err.contains(told)) << told.toStdString() << "\n" << run.err.toStdString();
    }
    EXPECT_FALSE(run.err.contains(QStringLiteral("バージョンに対応していません"))) << run.err.toStdString();
    EXPECT_EQ(MadeOutsideTheRunFolder(machine), std::vector<std::string>{});

    // The wizard shows the same refusal in a box; a request to end closes it with the start-up's 2.
    const std::string wizard = (std::filesystem::path(RENDO_EXPORT_PROGRAM).parent_path() / "mirabos-rendo").string();
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QString::fromStdString(wizard), {});
    ASSERT_TRUE(process.waitForStarted(30000));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_EQ(::kill(static_cast<pid_t>(process.processId()), SIGTERM), 0);
    const RunResult ended = FinishRun(process, 20000);
    EXPECT_EQ(ended.exitCode, 2) << ended.err.toStdString();
    EXPECT_EQ(MadeOutsideTheRunFolder(machine), std::vector<std::string>{});
}

} // namespace
} // namespace rendo
