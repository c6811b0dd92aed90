// The start-up of the exporter on an installation whose accounting product is older than the link
// needs: the version message, exit status 2 and no file.

#include "ProgramRunSupport.h"
#include "SampleInstallation.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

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

} // namespace
} // namespace rendo
