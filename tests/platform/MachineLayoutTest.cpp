#include "platform/MachineLayout.h"

#include <QTemporaryDir>
#include <cstdlib>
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

// Qt's runtime folder when XDG_RUNTIME_DIR names none: the run folder, only when it is private.
TEST(MachineLayoutTest, TheRunFolderStandsInForAMissingRuntimeFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    const std::string run = root + "/run";
    const char* savedRoot = std::getenv("MBRENDO_ROOT");
    const std::string savedRootValue = savedRoot ? savedRoot : "";
    const char* savedRuntime = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedRuntimeValue = savedRuntime ? savedRuntime : "";
    setenv("MBRENDO_ROOT", root.c_str(), 1);

    struct Case
    {
        const char* name;
        const char* runtime;     // XDG_RUNTIME_DIR before, or null
        int runMode;             // of an existing run folder, or -1 for none
        const char* runtimeThen; // XDG_RUNTIME_DIR after: "RUN" for the run folder
    };
    const Case cases[] = {
        {"made when missing", nullptr, -1, "RUN"},
        {"a private one taken", nullptr, 0700, "RUN"},
        {"one others can enter left to the start-up", nullptr, 0755, nullptr},
        {"a set variable kept", "/somewhere/else", -1, "/somewhere/else"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(run);
        if (c.runMode >= 0) {
            ASSERT_EQ(::mkdir(run.c_str(), static_cast<mode_t>(c.runMode)), 0);
            ASSERT_EQ(::chmod(run.c_str(), static_cast<mode_t>(c.runMode)), 0);
        }
        c.runtime ? setenv("XDG_RUNTIME_DIR", c.runtime, 1) : unsetenv("XDG_RUNTIME_DIR");
        MachineLayout::provideRuntimeFolder();
        const char* then = std::getenv("XDG_RUNTIME_DIR");
        const std::string expected = c.runtimeThen == nullptr ? "" : c.runtimeThen;
        EXPECT_EQ(then ? std::string(then) : std::string(), expected == "RUN" ? run : expected);
        struct stat st = {};
        if (expected == "RUN") {
            ASSERT_EQ(::stat(run.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0700u);
        } else if (c.runMode >= 0) {
            ASSERT_EQ(::stat(run.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, static_cast<mode_t>(c.runMode)); // not narrowed here
        }
    }

    // The fallback named there for Qt is still the run folder without a root, for every program.
    unsetenv("MBRENDO_ROOT");
    unsetenv("XDG_RUNTIME_DIR");
    const std::string fallback = MachineLayout::systemWide().runFolder();
    setenv("XDG_RUNTIME_DIR", fallback.c_str(), 1);
    EXPECT_EQ(MachineLayout::systemWide().runFolder(), fallback);
    setenv("XDG_RUNTIME_DIR", "/run/user/4242", 1);
    EXPECT_EQ(MachineLayout::systemWide().runFolder(), "/run/user/4242/mirabos-rendo");

    savedRoot ? setenv("MBRENDO_ROOT", savedRootValue.c_str(), 1) : unsetenv("MBRENDO_ROOT");
    savedRuntime ? setenv("XDG_RUNTIME_DIR", savedRuntimeValue.c_str(), 1) : unsetenv("XDG_RUNTIME_DIR");
}

} // namespace
} // namespace rendo
