#include "platform/MachineLayout.h"

#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rendo {
namespace {

TEST(MachineLayoutTest, EveryPlaceLivesUnderTheRoot)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    QString error;
    const auto layout = MachineLayout::underRoot(root + "/", &error);
    ASSERT_TRUE(layout.has_value()) << error.toStdString();
    EXPECT_EQ(layout->root(), root);
    EXPECT_EQ(layout->systemDriveRoot(), root);
    EXPECT_EQ(layout->commonAppData(), root + "/ProgramData");
    EXPECT_EQ(layout->documents(), root + "/Documents");
    EXPECT_EQ(layout->systemFolder(), root + "/Windows/System32");
    EXPECT_EQ(layout->registryFile(), root + "/registry.ini");
    EXPECT_EQ(layout->runFolder(), root + "/run");
}

TEST(MachineLayoutTest, AMissingOrUnreadableRootIsAClearError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    EXPECT_FALSE(MachineLayout::underRoot(dir.path().toStdString() + "/missing", &error).has_value());
    EXPECT_TRUE(error.contains(QStringLiteral("MBRENDO_ROOT")));
    EXPECT_FALSE(MachineLayout::underRoot("", &error).has_value());

    const std::string locked = dir.path().toStdString() + "/locked";
    std::filesystem::create_directory(locked);
    chmod(locked.c_str(), 0);
    if (geteuid() != 0) { // root reads any folder
        error.clear();
        EXPECT_FALSE(MachineLayout::underRoot(locked, &error).has_value());
        EXPECT_FALSE(error.isEmpty());
    }
    chmod(locked.c_str(), 0700);
}

TEST(MachineLayoutTest, FromEnvironmentFollowsTheVariable)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const char* saved = std::getenv("MBRENDO_ROOT");
    const std::string savedValue = saved ? saved : "";

    setenv("MBRENDO_ROOT", dir.path().toUtf8().constData(), 1);
    QString error;
    auto layout = MachineLayout::fromEnvironment(&error);
    ASSERT_TRUE(layout.has_value());
    EXPECT_EQ(layout->root(), dir.path().toStdString());

    setenv("MBRENDO_ROOT", "/nonexistent/mbrendo-root", 1);
    EXPECT_FALSE(MachineLayout::fromEnvironment(&error).has_value());

    unsetenv("MBRENDO_ROOT");
    layout = MachineLayout::fromEnvironment(&error);
    ASSERT_TRUE(layout.has_value());
    EXPECT_TRUE(layout->root().empty());
    EXPECT_EQ(layout->systemDriveRoot(), "/");
    EXPECT_EQ(layout->commonAppData(), "/var/lib");
    EXPECT_EQ(layout->registryFile(), "/etc/mirabos-rendo/registry.ini");

    if (saved) {
        setenv("MBRENDO_ROOT", savedValue.c_str(), 1);
    }
}

} // namespace
} // namespace rendo
