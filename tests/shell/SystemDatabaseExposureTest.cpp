// The system database holds the operators' passwords as readable text: a stand-alone one that others
// than its owner and the office's group may read or write is warned of, once per run.

#include "shell/SystemDatabaseExposure.h"

#include "SharedSettingsGuard.h"
#include "data/SharedSettings.h"
#include "util/RecordingMessageService.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace rendo {
namespace {

TEST(SystemDatabaseExposureTest, OnlyOthersRightsAreWarnedOf)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string file = dir.path().toStdString() + "/vxaccdef.fdb";
    std::ofstream(file) << "x";
    const struct
    {
        mode_t mode;
        bool warned;
    } cases[] = {{0600, false}, {0640, false}, {0660, false}, {0604, true}, {0602, true}, {0664, true}, {0666, true}};
    for (const auto& c : cases) {
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        const QString warning = SystemDatabaseExposure(file);
        EXPECT_EQ(!warning.isEmpty(), c.warned) << std::oct << c.mode;
        if (c.warned) {
            EXPECT_TRUE(warning.contains(QString::fromStdString(file))) << warning.toStdString();
        }
    }
    // Nothing to say of what is not a plain file here: a missing file, a link, a folder.
    EXPECT_TRUE(SystemDatabaseExposure(file + ".missing").isEmpty());
    std::filesystem::create_symlink(file, file + ".link");
    EXPECT_TRUE(SystemDatabaseExposure(file + ".link").isEmpty());
    EXPECT_TRUE(SystemDatabaseExposure(dir.path().toStdString()).isEmpty());
}

TEST(SystemDatabaseExposureTest, TheInstallationsDatabaseIsWarnedOfOncePerRun)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SharedSettingsGuard settings;
    Shared().SystemDataFolder = dir.path().toStdString();
    Shared().SystemDbFileName = "vxaccdef.fdb";
    const std::string file = Shared().SystemDataFolder + "/vxaccdef.fdb";
    std::ofstream(file) << "x";
    RecordingMessageService messages;

    ASSERT_EQ(::chmod(file.c_str(), 0660), 0);
    WarnIfSystemDatabaseExposed();
    EXPECT_TRUE(messages.shown().empty());

    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    WarnIfSystemDatabaseExposed();
    WarnIfSystemDatabaseExposed();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].kind, MessageKind::Warning);
    EXPECT_TRUE(messages.shown()[0].text.startsWith(QStringLiteral("財務システムデータベースは")));
}

} // namespace
} // namespace rendo
