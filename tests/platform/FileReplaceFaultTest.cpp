// A settings file's write and the protected copy, each in a program of its own run under the
// failing-call shim of tests/faults, with the disk failing to flush or rename in the target's
// folder: the call reports failure, and the earlier file stays unless the rename was done;
// no scratch file is left either way.

#include "FailingIoEnvironment.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace rendo {
namespace {

namespace fs = std::filesystem;

const char kEarlier[] = "[Section]\r\nKey=old\r\n";
const char kNew[] = "[Section]\r\nKey=new\r\n";

std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The probe's answer ("ok" or "failed"), empty when it did not run.
QString runProbe(const QStringList& arguments, const char* call, int after, const QString& failingPath)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    AddFailingIo(env, RENDO_FAILING_IO, {call, failingPath, after, "EIO"});
    QProcess probe;
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(RENDO_FILE_REPLACE_PROBE), arguments);
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0) {
        ADD_FAILURE() << "the probe did not run: " << probe.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromLatin1(probe.readAllStandardOutput().trimmed());
}

TEST(FileReplaceFaultTest, AFailedFlushOrRenameIsReportedAndLeavesNoScratchFile)
{
    struct Case
    {
        bool copy;
        const char* call;
        int after; // counted calls that succeed before the one that fails
        bool replaced;
    };
    // Counted are the calls in the target's folder: the scratch file's flush and rename, then
    // the folder's own flush, after which the new file is already in place.
    const Case cases[] = {
        {false, "fsync", 0, false}, {false, "rename", 0, false}, {false, "fsync", 1, true},
        {true, "fsync", 0, false},  {true, "rename", 0, false},  {true, "fsync", 1, true},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        QTemporaryDir sourceDir;
        const std::string target = dir.path().toStdString() + "/target.ini";
        const std::string source = sourceDir.path().toStdString() + "/source.ini";
        std::ofstream(target, std::ios::binary) << kEarlier;
        std::ofstream(source, std::ios::binary) << kNew;
        const std::string what =
            std::string(c.copy ? "copy, " : "settings write, ") + c.call + " failing after " + std::to_string(c.after);

        const QStringList arguments =
            c.copy ? QStringList{QStringLiteral("copy"), QString::fromStdString(source), QString::fromStdString(target)}
                   : QStringList{QStringLiteral("ini"), QString::fromStdString(target)};
        EXPECT_EQ(runProbe(arguments, c.call, c.after, dir.path()), QStringLiteral("failed")) << what;
        EXPECT_EQ(readBytes(target), c.replaced ? kNew : kEarlier) << what;
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.path().toStdString())) {
            names.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(names, std::vector<std::string>{"target.ini"}) << what;
    }
}

} // namespace
} // namespace rendo
