// AtomicFileWriter in a program of its own run under the failing-call shim of tests/faults: the
// disk fails at each step in turn. A step before the rename leaves the earlier file; a failure
// after it (flushing the folder) leaves the whole new one; never a scratch file.

#include "FailingIoEnvironment.h"
#include "util/AtomicFileWriter.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace rendo {
namespace {

namespace fs = std::filesystem;
using Step = AtomicFileWriter::Step;

std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Outcome
{
    int step = -1;
    int error = -1;
};

Outcome runProbe(const std::string& target, const char* call, int after, const QString& failingPath, int megabytes = 0)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    AddFailingIo(env, RENDO_FAILING_IO, {call, failingPath, after, "EIO"});
    QProcess probe;
    probe.setProcessEnvironment(env);
    QStringList arguments{QString::fromStdString(target), QStringLiteral("new")};
    if (megabytes > 0) {
        arguments << QString::number(megabytes);
    }
    probe.start(QStringLiteral(RENDO_ATOMIC_WRITE_PROBE), arguments);
    Outcome outcome;
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0) {
        ADD_FAILURE() << "the probe did not run: " << probe.readAllStandardError().toStdString();
        return outcome;
    }
    const QList<QByteArray> fields = probe.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() == 2) {
        outcome = {fields[0].toInt(), fields[1].toInt()};
    }
    return outcome;
}

std::vector<std::string> namesIn(const QTemporaryDir& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path().toStdString())) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

TEST(AtomicFileWriterFaultTest, EachFailingStepLeavesTheEarlierFileOrTheWholeNewOne)
{
    struct Case
    {
        const char* call;
        int after; // counted calls that succeed before the one that fails
        Step step;
        bool replaced;
    };
    // Counted are the calls on the test folder: the scratch file's, then the folder's own.
    const Case cases[] = {
        {"write", 0, Step::Write, false},   {"fsync", 0, Step::Flush, false},      {"close", 0, Step::Close, false},
        {"rename", 0, Step::Rename, false}, {"fsync", 1, Step::FlushFolder, true},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const std::string target = dir.path().toStdString() + "/target.ini";
        std::ofstream(target, std::ios::binary) << "earlier";
        const std::string what = std::string(c.call) + " failing after " + std::to_string(c.after);

        const Outcome outcome = runProbe(target, c.call, c.after, dir.path());
        EXPECT_EQ(outcome.step, static_cast<int>(c.step)) << what;
        EXPECT_EQ(outcome.error, EIO) << what;
        EXPECT_EQ(readBytes(target), c.replaced ? "new" : "earlier") << what;
        EXPECT_EQ(namesIn(dir), std::vector<std::string>{"target.ini"}) << what;
    }
}

// A large file is flushed by a thread while it is written. The first flush of the scratch file
// fails: the thread's, unless the file was done before it began. The kernel reports a failed
// writeback once, so the final fsync would pass: the save must fail all the same.
TEST(AtomicFileWriterFaultTest, AFlushFailingWhileALargeFileIsWrittenFailsTheSave)
{
    for (const int megabytes : {0, 64}) {
        QTemporaryDir dir;
        const std::string target = dir.path().toStdString() + "/large.xml";
        std::ofstream(target, std::ios::binary) << "earlier";
        const std::string what = std::to_string(megabytes) + " MB";

        const Outcome outcome = runProbe(target, "fsync", 0, QStringLiteral(".rendo-tmp."), megabytes);
        EXPECT_EQ(outcome.step, static_cast<int>(Step::Flush)) << what;
        EXPECT_EQ(outcome.error, EIO) << what;
        EXPECT_EQ(readBytes(target), "earlier") << what;
        EXPECT_EQ(namesIn(dir), std::vector<std::string>{"large.xml"}) << what;

        const Outcome whole = runProbe(target, "fsync", 1000, dir.path(), megabytes);
        EXPECT_EQ(whole.step, static_cast<int>(Step::Done)) << what;
        EXPECT_EQ(fs::file_size(target), 3u + (static_cast<std::uintmax_t>(megabytes) << 20)) << what;
    }
}

} // namespace
} // namespace rendo
