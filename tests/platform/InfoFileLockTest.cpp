#include "platform/InfoFileLock.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <thread>

namespace rendo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class InfoFileLockTest : public ::testing::Test
{
protected:
    std::string lockPath() const { return m_dir.path().toStdString() + "/.vxacc.ini.lock"; }

    QTemporaryDir m_dir;
};

// Held, the lock file is there for everyone to open; let go, it is gone. A second holder waits
// while the first has it and gives up at the end of its wait.
TEST_F(InfoFileLockTest, OneHolderAtATimeAndNoLockFileLeft)
{
    auto first = std::make_unique<InfoFileLock>(lockPath());
    ASSERT_TRUE(first->held());
    struct stat st = {};
    ASSERT_EQ(::lstat(lockPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);

    const auto start = std::chrono::steady_clock::now();
    const InfoFileLock second(lockPath(), 150ms);
    EXPECT_FALSE(second.held());
    EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms);

    first.reset();
    EXPECT_FALSE(fs::exists(fs::symlink_status(lockPath())));
    const InfoFileLock third(lockPath(), 0ms);
    EXPECT_TRUE(third.held());
}

// A holder that lets go while another waits hands the lock over; a lock file a dead process
// left behind (nobody holds it) is taken and removed afterwards.
TEST_F(InfoFileLockTest, AWaiterGetsTheLockOnceItIsLetGo)
{
    std::ofstream(lockPath()) << "";
    {
        auto first = std::make_unique<InfoFileLock>(lockPath());
        ASSERT_TRUE(first->held());
        std::thread release([&first] {
            std::this_thread::sleep_for(100ms);
            first.reset();
        });
        const InfoFileLock waiter(lockPath(), 5000ms);
        release.join();
        EXPECT_TRUE(waiter.held());
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(lockPath())));
}

// What cannot be waited out fails at once and is left as it was: a link in the lock file's
// place (never followed), a folder there, a missing folder.
TEST_F(InfoFileLockTest, WhatCannotBeWaitedOutFailsAtOnce)
{
    const std::string pointee = m_dir.path().toStdString() + "/elsewhere";
    struct Case
    {
        const char* what;
        std::string path;
        void (*plant)(const std::string& path, const std::string& pointee);
    };
    const Case cases[] = {
        {"a link", lockPath(), [](const std::string& p, const std::string& to) { fs::create_symlink(to, p); }},
        {"a folder", lockPath(), [](const std::string& p, const std::string&) { fs::create_directory(p); }},
        {"a missing folder", m_dir.path().toStdString() + "/none/.vxacc.ini.lock",
         [](const std::string&, const std::string&) {}},
    };
    for (const Case& c : cases) {
        fs::remove_all(lockPath());
        c.plant(c.path, pointee);
        const fs::file_type planted = fs::symlink_status(c.path).type();
        const auto start = std::chrono::steady_clock::now();
        const InfoFileLock lock(c.path, 5000ms);
        EXPECT_FALSE(lock.held()) << c.what;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms) << c.what;
        EXPECT_FALSE(fs::exists(fs::symlink_status(pointee))) << c.what;
        EXPECT_EQ(fs::symlink_status(c.path).type(), planted) << c.what;
    }
}

} // namespace
} // namespace rendo
