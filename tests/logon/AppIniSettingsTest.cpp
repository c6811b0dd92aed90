// The connection part of the system settings file: defaults, sections per mode, last mode.

#include "SharedSettingsGuard.h"
#include "data/SharedSettings.h"
#include "logon/AppIniCreate.h"
#include "util/Cp932.h"
#include "util/IniFile.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace rendo {
namespace {

class AppIniSettingsTest : public ::testing::Test
{
protected:
    void TearDown() override { m_settings.restore(); }

    std::string path() const { return m_folder.path().toStdString() + "/QuendraZaimu.ini"; }
    TAppIniSettings settings() const { return TAppIniSettings(path(), "DEFUSER", "defpass"); }

    QTemporaryDir m_folder;
    SharedSettingsGuard m_settings;
};

TEST_F(AppIniSettingsTest, DefaultSettingsOnAMissingFileAreForTheOwnerOnly)
{
    Shared().ConnectionMode = 0;
    Shared().DatabaseHost = "machine";
    Shared().SystemDataFolder = QStringLiteral("/srv/データ").toStdString();
    Shared().DatabaseUser = "OWNER";
    Shared().DatabasePassword = "pw";
    TAppIniSettings file = settings();
    ASSERT_TRUE(file.WriteDefaultSettings());

    EXPECT_EQ(Shared().DatabaseHost, "") << "stand-alone has no host";
    struct stat info
    {
    };
    ASSERT_EQ(::stat(path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const IniFile ini(path());
    EXPECT_EQ(ini.readString("APPLICATION", "CONNECT", "?"), "0");
    EXPECT_EQ(ini.readString("APPLICATION", "HEIGHT", "?"), "738");
    EXPECT_EQ(ini.readString("LOCAL", "HOSTNAME", "?"), "");
    EXPECT_EQ(ini.readString("LOCAL", "SYSDIR", "?"), ToCp932(QStringLiteral("/srv/データ")));
    EXPECT_EQ(ini.readString("LOCAL", "PASSWORD", "?"), "pw");
    EXPECT_EQ(ini.readString("SERVER", "HOSTNAME", "?"), "");
    EXPECT_EQ(ini.readString("SERVER", "SYSDIR", "?"), "");
    EXPECT_EQ(ini.readString("SERVER", "USER", "?"), "OWNER");
}

TEST_F(AppIniSettingsTest, DefaultSettingsReplaceTheirKeysAndKeepTheRest)
{
    std::ofstream(path()) << "[APPLICATION]\nTOP=300\nRECENT=a.fdb\n[DATABASE]\nOLD=1\n[MAINFORM]\nX=1\n"
                             "[LOCAL]\nHOSTNAME=h\nEXTRA=kept\n[TOOLS]\nK=v\n";
    ::chmod(path().c_str(), 0640);
    Shared().ConnectionMode = 1;
    Shared().DatabaseHost = "dbhost";
    TAppIniSettings file = settings();
    ASSERT_TRUE(file.WriteDefaultSettings());

    const IniFile ini(path());
    EXPECT_FALSE(ini.sectionExists("DATABASE"));
    EXPECT_FALSE(ini.sectionExists("MAINFORM"));
    EXPECT_EQ(ini.readString("APPLICATION", "TOP", "?"), "0");
    EXPECT_EQ(ini.readString("APPLICATION", "RECENT", "?"), "a.fdb");
    EXPECT_EQ(ini.readString("LOCAL", "HOSTNAME", "?"), "dbhost") << "the host stays outside stand-alone mode";
    EXPECT_EQ(ini.readString("LOCAL", "EXTRA", "?"), "kept");
    EXPECT_EQ(ini.readString("TOOLS", "K", "?"), "v");
    struct stat info
    {
    };
    ASSERT_EQ(::stat(path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "an existing file keeps its mode";
}

TEST_F(AppIniSettingsTest, EachModeRoundTripsThroughItsSection)
{
    struct Case
    {
        int mode;
        const char* section;
        std::string folder; // as held in Shared()
        std::string folderInFile;
    };
    const Case cases[] = {
        {0, "LOCAL", QStringLiteral("/home/x/データ").toStdString(), ToCp932(QStringLiteral("/home/x/データ"))},
        // A server's folder is the server's, separators and case as given.
        {1, "SERVER", "C:\\StelkoZaimu\\Data", "C:\\StelkoZaimu\\Data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        TAppIniSettings file = settings();
        Shared().ConnectionMode = c.mode;
        Shared().DatabaseHost = "dbserver";
        Shared().HostedDesktop = true;
        Shared().UserGroupMode = false;
        Shared().SystemDataFolder = c.folder;
        Shared().DatabaseUser = "Admin";
        Shared().DatabasePassword = "PaSS";
        ASSERT_TRUE(file.SaveConnectionSettings());
        EXPECT_EQ(IniFile(path()).readString(c.section, "SYSDIR", "?"), c.folderInFile);
        EXPECT_EQ(IniFile(path()).readString(c.section, "GOGLOBAL", "?"), "YES");

        Shared() = TSharedSettings();
        Shared().UserGroupMode = true;
        ASSERT_TRUE(file.ReadConnectionSection(c.mode));
        EXPECT_EQ(Shared().DatabaseHost, "dbserver");
        EXPECT_TRUE(Shared().HostedDesktop);
        EXPECT_FALSE(Shared().UserGroupMode);
        EXPECT_EQ(Shared().SystemDataFolder, c.folder);
        EXPECT_EQ(Shared().DatabaseUser, "ADMIN");
        EXPECT_EQ(Shared().DatabasePassword, "pass");
    }
    // Each mode wrote its own section only.
    EXPECT_EQ(IniFile(path()).sectionNames(), (std::vector<std::string>{"LOCAL", "SERVER"}));
}

TEST_F(AppIniSettingsTest, AnAbsentSectionReadsAsItsDefaults)
{
    std::ofstream(path()) << "[LOCAL]\nSYSDIR=C:\\data\\x\nUSER=\n";
    TAppIniSettings file = settings();
    Shared().DatabaseHost = "old";
    ASSERT_TRUE(file.ReadConnectionSection(1));
    EXPECT_EQ(Shared().DatabaseHost, "");
    EXPECT_FALSE(Shared().HostedDesktop);
    EXPECT_EQ(Shared().SystemDataFolder, "");
    EXPECT_EQ(Shared().DatabaseUser, "DEFUSER");
    EXPECT_EQ(Shared().DatabasePassword, "defpass");
    // A local folder written with backslashes is native here; an empty USER stays empty.
    ASSERT_TRUE(file.ReadConnectionSection(0));
    EXPECT_EQ(Shared().SystemDataFolder, "C:/data/x");
    EXPECT_EQ(Shared().DatabaseUser, "");
}

TEST_F(AppIniSettingsTest, UnreadableFileIsReported)
{
    TAppIniSettings file(m_folder.path().toStdString(), "U", "p"); // a folder, not a file
    EXPECT_FALSE(file.ReadConnectionSection(0));
}

TEST_F(AppIniSettingsTest, LastConnectionMode)
{
    TAppIniSettings file = settings();
    EXPECT_EQ(file.ReadLastConnectionMode(), 0) << "no file";
    for (const char* junk : {"abc", "", "1x"}) {
        std::ofstream(path()) << "[APPLICATION]\nCONNECT=" << junk << "\n";
        EXPECT_EQ(file.ReadLastConnectionMode(), 0) << junk;
    }
    for (const int mode : {1, 2, 0}) {
        ASSERT_TRUE(file.WriteLastConnectionMode(mode));
        EXPECT_EQ(file.ReadLastConnectionMode(), mode);
    }
    ASSERT_TRUE(file.WriteLastConnectionMode(1));
    for (const int mode : {3, -1}) {
        EXPECT_FALSE(file.WriteLastConnectionMode(mode));
        EXPECT_EQ(file.ReadLastConnectionMode(), 1) << "unchanged by " << mode;
    }
    EXPECT_EQ(IniFile(path()).readString("APPLICATION", "CONNECT", "?"), "1");
}

} // namespace
} // namespace rendo
