// A server-side copy is reported done only once it is on the disk: the test runs itself again
// with a preloaded shim that fails the n-th flush, as a failing disk would.

#include "ServerFileOperations.h"

#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace rendo {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// The child: with RENDO_COPY_FOLDER set, the program copies "new.txt" over "target.txt" in that
// folder before any test runs and ends with 0 when the copy said it failed, 1 when done.
const bool g_childRan = [] {
    const char* folder = std::getenv("RENDO_COPY_FOLDER");
    if (folder) {
        const bool done = ServerFileOperation("FCOPY", std::string(folder) + "/new.txt",
                                              std::string(folder) + "/target.txt", {folder});
        std::_Exit(done ? 1 : 0);
    }
    return false;
}();

TEST(ServerFileCopyDurabilityTest, AFailedFlushIsAFailedCopy)
{
    // The first flush is the copy's own, the second the folder's after the rename.
    struct Case
    {
        const char* failedFlush;
        const char* targetAfter;
    };
    for (const Case& c : {Case{"0", "old"}, Case{"1", "new"}}) {
        SCOPED_TRACE(c.failedFlush);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const std::string folder = fs::canonical(dir.path().toStdString()).string();
        std::ofstream(folder + "/target.txt") << "old";
        std::ofstream(folder + "/new.txt") << "new";

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("RENDO_COPY_FOLDER"), QString::fromStdString(folder));
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(RENDO_FAILING_IO));
        env.insert(QStringLiteral("RENDO_FAIL_CALL"), QStringLiteral("fsync"));
        env.insert(QStringLiteral("RENDO_FAIL_AFTER"), QString::fromLatin1(c.failedFlush));
        env.insert(QStringLiteral("RENDO_FAIL_ERRNO"), QStringLiteral("EIO"));
        // A sanitized build would refuse a library preloaded before its own run-time.
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
        child.setProcessEnvironment(env);
        child.start(QString::fromStdString(fs::read_symlink("/proc/self/exe").string()), {});
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
        EXPECT_EQ(ReadFile(folder + "/target.txt"), c.targetAfter);
        EXPECT_EQ(ReadFile(folder + "/new.txt"), "new");
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) {
            ++entries;
        }
        EXPECT_EQ(entries, 2u) << "a scratch file was left";
    }
}

} // namespace
} // namespace rendo
