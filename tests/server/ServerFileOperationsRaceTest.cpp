// The confinement of the server-side file operations while someone who may write in a data
// root swaps a folder there for a link to a folder outside, again and again, as the operations
// run: whatever the operations answer, nothing outside the roots may change.

#include "FolderContents.h"
#include "ServerFileOperations.h"

#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <stdio.h>
#include <thread>
#include <unistd.h>

namespace rendo {
namespace {

namespace fs = std::filesystem;

// Puts the work files back into the folder that is swapped about, through a descriptor that
// follows the folder wherever its name is at the moment.
void Refill(int folder)
{
    for (const char* name : {"a.dat", "b.dat", "sub"}) {
        if (std::string(name) == "sub") {
            ::mkdirat(folder, name, 0755);
            continue;
        }
        const int fd = ::openat(folder, name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::write(fd, "work", 4);
            ::close(fd);
        }
    }
}

TEST(ServerFileOperationsRaceTest, AFolderSwappedForALinkMidwayLeavesTheOutsideAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string base = fs::canonical(dir.path().toStdString()).string();
    const std::string root = base + "/root";
    const std::string outside = base + "/outside";
    fs::create_directories(root + "/work");
    fs::create_directories(outside + "/sub");
    for (const char* name : {"a.dat", "b.dat", "keep.txt", "sub/deep.txt"}) {
        std::ofstream(outside + "/" + name) << "victim " << name;
    }
    std::ofstream(root + "/source.txt") << "copied";
    fs::create_directory_symlink(outside, root + "/swap");
    const std::map<std::string, std::string> before = FolderContents(outside);
    const std::vector<std::string> roots{root};

    const int work = ::open((root + "/work").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(work, 0);
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        while (!stop.load()) {
            ::renameat2(AT_FDCWD, (root + "/work").c_str(), AT_FDCWD, (root + "/swap").c_str(), RENAME_EXCHANGE);
        }
    });

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    for (int attempt = 0; attempt < 3000 && std::chrono::steady_clock::now() < deadline; ++attempt) {
        Refill(work);
        ServerFileOperation("FDEL", root + "/work/*.dat", {}, roots);
        ServerFileOperation("FDEL", root + "/work/b.dat", {}, roots);
        ServerFileOperation("FCOPY", root + "/source.txt", root + "/work/a.dat", roots);
        ServerFileOperation("FCOPY", root + "/source.txt", root + "/work", roots);
        ServerDirectoryTest("RMDIR", root + "/work/sub", roots);
        ServerDirectoryTest("MKDIR", root + "/work/made/deeper", roots);
        if (FolderContents(outside) != before) {
            break;
        }
    }
    stop = true;
    swapper.join();
    ::close(work);
    EXPECT_EQ(FolderContents(outside), before);
}

} // namespace
} // namespace rendo
