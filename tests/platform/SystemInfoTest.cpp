#include "platform/SystemInfo.h"
#include "platform/MachineRegistry.h"
#include "platform/SystemFolders.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>

namespace rendo {
namespace {

std::string WriteFile(const QTemporaryDir& dir, const char* name, const std::string& text)
{
    const std::string path = dir.filePath(QString::fromUtf8(name)).toStdString();
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(SystemInfoTest, WindowsMajorVersionComesFromTheRegistryFileElseTen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct
    {
        const char* contents;
        int expected;
    } cases[] = {
        {"[SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion]\r\nCurrentMajorVersionNumber=6\r\n", 6},
        {"[SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion]\r\nCurrentMajorVersionNumber=x6\r\n", 10},
        {"[SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion]\r\nCurrentMajorVersionNumber=0\r\n", 10},
        {"", 10},
    };
    for (const auto& c : cases) {
        const MachineRegistry registry(WriteFile(dir, "registry.ini", c.contents));
        EXPECT_EQ(WindowsMajorVersion(registry), c.expected) << c.contents;
    }
}

TEST(SystemInfoTest, NetworkComputersAreThisOneThenTheHostsFileNamesOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string hosts = WriteFile(dir, "hosts",
                                        "127.0.0.1\tlocalhost\n"
                                        "::1 localhost ip6-localhost\n"
                                        "# 10.0.0.9 commented\n"
                                        "10.0.0.5  server1 server1.office.lan # the data server\n"
                                        "10.0.0.6 SERVER1 desk2\n"
                                        "\n"
                                        "ff02::1 ip6-allnodes\n");
    std::vector<std::string> expected;
    if (!ComputerName().empty()) {
        expected.push_back(ComputerName());
    }
    for (const char* name : {"server1", "server1.office.lan", "desk2"}) {
        if (name != ComputerName()) {
            expected.push_back(name);
        }
    }
    EXPECT_EQ(NetworkComputerNames(hosts), expected);
    EXPECT_EQ(NetworkComputerNames(dir.filePath(QStringLiteral("missing")).toStdString()),
              std::vector<std::string>(expected.begin(), expected.begin() + (ComputerName().empty() ? 0 : 1)));
}

} // namespace
} // namespace rendo
