// The start-up's two phases on a sample installation made by the demo builder, and on
// machines where the system settings file is missing or incomplete.

#include "shell/AppEnvironment.h"
#include "DemoRoot.h"
#include "ExportTestSupport.h"
#include "SharedSettingsGuard.h"
#include "data/SharedSettings.h"
#include "platform/SystemFolders.h"
#include "shell/SystemSettings.h"
#include "shell/TAppInfoRec.h"
#include "util/Cp932.h"
#include "util/IniFile.h"
#include "util/RecordingMessageService.h"

#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace rendo {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string DemoAppInfo(const char* section, const char* key)
{
    return IniFile(std::string(RENDO_DEMO_DIR) + "/AppInfo.ini").readString(section, key, "");
}

const QString kInitialSettingsMissing =
    QStringLiteral("アプリケーションの初期設定がおこなわれていないため\rを終了します。");

class AppEnvironmentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedInfo = AppInfo();
        if (const char* temp = std::getenv("TEMP")) {
            m_hadTemp = true;
            m_temp = temp;
        }
    }
    void TearDown() override
    {
        m_settings.restore();
        AppInfo() = m_savedInfo;
        if (m_hadTemp) {
            ::setenv("TEMP", m_temp.c_str(), 1);
        } else {
            ::unsetenv("TEMP");
        }
    }

    // Phase A on the demo's AppInfo.ini, then phase B under root; the preset failure text
    // stays unless phase B replaces it.
    bool startUnder(const std::string& root, QString& failure)
    {
        AppEnvironment environment(DemoRoot::instance().programPath());
        if (!environment.RunPhaseA()) {
            return false;
        }
        ScopedMachineRoot machine(root);
        failure = QStringLiteral("preset");
        return environment.RunPhaseB(failure);
    }
    std::string appDataUnder(const std::string& root) const
    {
        return root + "/ProgramData/" + DemoAppInfo("Zaimu", "HomeDir");
    }
    std::string settingsUnder(const std::string& root) const
    {
        return appDataUnder(root) + "/" + DemoAppInfo("Zaimu", "AppName") + ".ini";
    }

    RecordingMessageService m_messages;
    SharedSettingsGuard m_settings;
    TAppInfoRec m_savedInfo;
    bool m_hadTemp = false;
    std::string m_temp;
};

TEST_F(AppEnvironmentTest, PhaseACopiesTheProductDescription)
{
    AppEnvironment environment(DemoRoot::instance().programPath());
    ASSERT_TRUE(environment.RunPhaseA());
    const TSharedSettings& shared = Shared();
    EXPECT_EQ(shared.EditionKind, 0);
    EXPECT_EQ(shared.AppName, DemoAppInfo("Zaimu", "AppName"));
    EXPECT_EQ(shared.AppTitle, DemoAppInfo("Zaimu", "AppTitle"));
    EXPECT_EQ(shared.HomeDirName, DemoAppInfo("Zaimu", "HomeDir"));
    EXPECT_EQ(shared.ServerTempDirName, DemoAppInfo("Zaimu", "ServerTempDir"));
    EXPECT_EQ(shared.SystemDbFileName, "vxaccdef.fdb");
    EXPECT_EQ(shared.CompanyDbFileName, "vxacc.fdb");
    EXPECT_EQ(shared.CompanyBackupFileName, "vxacc.fbk");
    EXPECT_EQ(shared.DataInfoFileName, "vxacc.ini");
    EXPECT_EQ(shared.TemplateBackupFileNames, (std::vector<std::string>{"vxinit11.fbk", "vxinit21.fbk", "vxinit22.fbk",
                                                                        "vxinit23.fbk", "vxinit31.fbk"}));
    EXPECT_EQ(shared.FixedSlotCount, 120);
    EXPECT_EQ(shared.DataListColor1, 0xFFF0E1u);
    EXPECT_EQ(shared.DataListColor3, 0xFF6B24u);
    EXPECT_TRUE(m_messages.shown().empty());
}

TEST_F(AppEnvironmentTest, EditionIsTheExactOemWord)
{
    struct Case
    {
        const char* oem;
        int edition;
        std::uint32_t colors[3];
    };
    const Case cases[] = {
        {"VelmoraData", 1, {0xEEFFF2, 0xC8FFD6, 0x008000}},
        {"velmoradata", 0, {0xFFF0E1, 0xFFC78E, 0xFF6B24}},
        {"Stelko", 0, {0xFFF0E1, 0xFFC78E, 0xFF6B24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oem);
        QTemporaryDir folder;
        std::ofstream(folder.path().toStdString() + "/AppInfo.ini") << "[Application]\nOEM=" << c.oem << "\n";
        Shared() = TSharedSettings();
        ASSERT_TRUE(AppEnvironment(folder.path().toStdString() + "/mirabos-rendo").RunPhaseA());
        EXPECT_EQ(Shared().EditionKind, c.edition);
        EXPECT_EQ(Shared().DataListColor1, c.colors[0]);
        EXPECT_EQ(Shared().DataListColor2, c.colors[1]);
        EXPECT_EQ(Shared().DataListColor3, c.colors[2]);
    }
}

TEST_F(AppEnvironmentTest, PhaseAStopsWithTheMessageOfEachFailure)
{
    struct Case
    {
        const char* what;
        const char* text; // nullptr: no file; "<dir>": unreadable
        QString message;
    };
    const QString end = QStringLiteral("\rアプリケーションを強制終了します。");
    const Case cases[] = {
        {"missing", nullptr,
         QStringLiteral("アプリケーションの設定ファイル(AppInfo.ini)が見つかりませんでした。") + end},
        {"no OEM", "[Zaimu]\nAppName=X\n",
         QStringLiteral("アプリケーションの設定ファイル(AppInfo.ini)の値を参照できませんでした。") + end},
        {"unreadable", "<dir>",
         QStringLiteral("アプリケーションの設定ファイル(AppInfo.ini)を参照できませんでした。") + end},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const std::string file = folder.path().toStdString() + "/AppInfo.ini";
        if (c.text && std::string(c.text) == "<dir>") {
            fs::create_directory(file);
        } else if (c.text) {
            std::ofstream(file) << c.text;
        }
        m_messages.clear();
        EXPECT_FALSE(AppEnvironment(folder.path().toStdString() + "/mirabos-rendo").RunPhaseA());
        ASSERT_EQ(m_messages.shown().size(), 1u);
        EXPECT_EQ(m_messages.shown()[0].kind, MessageKind::Error);
        EXPECT_EQ(m_messages.shown()[0].text, c.message);
        EXPECT_EQ(m_messages.shown()[0].buttons, MessageButtons(mbOK));
    }
}

TEST_F(AppEnvironmentTest, VersionCheckRefusesAnOlderProductWithItsMessage)
{
    AppEnvironment environment(DemoRoot::instance().programPath());
    ASSERT_TRUE(environment.RunPhaseA());
    struct Case
    {
        const char* found;
        bool accepted;
    };
    // 14.2.0 is the older product the demo registers beside 15.0.3.
    const Case cases[] = {{"15.0.3", true},  {"15.0.0", true},    {"15", true},
                          {"15.10.0", true}, {"14.2.0", false},   {"14.9.9", false},
                          {"", false},       {"15.0.0.1", false}, {"fifteen", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.found);
        m_messages.clear();
        EXPECT_EQ(environment.CheckInstalledVersion(c.found, "15.0.0"), c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(m_messages.shown().empty());
            continue;
        }
        ASSERT_EQ(m_messages.shown().size(), 1u);
        EXPECT_EQ(m_messages.shown()[0].kind, MessageKind::Error);
        EXPECT_EQ(
            m_messages.shown()[0].text,
            QStringLiteral("このアプリケーションはインストールされている「Quendra財務」のバージョンに対応していませ"
                           "ん。\rバージョン:15.0.0以降をインストールしてください。\r\rアプリケーションを強制終"
                           "了します。"));
    }
}

TEST_F(AppEnvironmentTest, PhaseBOnTheSampleInstallationFillsEverySharedSetting)
{
    const DemoRoot& demo = DemoRoot::instance();
    const std::string settingsBefore = ReadAll(demo.settingsFile());
    QTemporaryDir temp;
    ::setenv("TEMP", temp.path().toStdString().c_str(), 1);
    Shared().ProgramName = "left over";
    Shared().CurrentDataPath = "/left/over";
    Shared().GroupId = 1;

    QString failure;
    ASSERT_TRUE(startUnder(demo.root(), failure));
    EXPECT_EQ(failure, QStringLiteral("preset"));

    const TSharedSettings& shared = Shared();
    const std::string programFolder = RENDO_DEMO_DIR;
    const std::string productRoot = fs::path(programFolder).parent_path().string();
    const std::string appData = appDataUnder(demo.root());
    const std::string homeDir = DemoAppInfo("Zaimu", "HomeDir");
    EXPECT_EQ(shared.ProgramName, "");
    EXPECT_EQ(shared.ProgramFolder, programFolder);
    EXPECT_EQ(shared.ProductRootFolder, productRoot);
    EXPECT_EQ(shared.PrintFolder, productRoot + "/print");
    EXPECT_EQ(shared.HelpFolder, productRoot + "/help");
    EXPECT_EQ(shared.SqlFolder, productRoot + "/sql");
    EXPECT_EQ(shared.AppDataFolder, appData);
    EXPECT_EQ(shared.IniFolder, appData + "/ini");
    EXPECT_EQ(shared.LogFolder, appData + "/log");
    EXPECT_EQ(shared.AppTempFolder, appData + "/temp");
    EXPECT_EQ(shared.UserDataFolder, demo.root() + "/Documents/" + homeDir);
    EXPECT_EQ(shared.TempFolder, temp.path().toStdString());
    EXPECT_EQ(shared.EChoboTempFolder, temp.path().toStdString() + "/" + DemoAppInfo("EChobo", "DataDir"));
    EXPECT_EQ(shared.SystemFolder, demo.root() + "/Windows/System32");
    EXPECT_EQ(shared.WindowsUserName, WindowsUserName());
    EXPECT_FALSE(shared.WindowsUserName.empty());
    EXPECT_EQ(shared.ComputerName, ComputerName());
    EXPECT_EQ(shared.CurrentDataPath, "");
    EXPECT_EQ(shared.ConnectionMode, 0);
    EXPECT_EQ(shared.GroupId, 10000);

    // What the demo wrote for its own system database.
    const IniFile settings(demo.settingsFile());
    EXPECT_EQ(shared.SystemDataFolder, demo.dataFolder());
    EXPECT_EQ(shared.DatabaseHost, "");
    EXPECT_EQ(shared.DatabaseUser, settings.readString("LOCAL", "USER", "?"));
    EXPECT_EQ(shared.DatabasePassword, settings.readString("LOCAL", "PASSWORD", "?"));
    EXPECT_FALSE(shared.HostedDesktop);
    EXPECT_FALSE(shared.UserGroupMode);
    // The demo's account is the product description's default one.
    EXPECT_EQ(shared.DatabaseUser, TAppInfoRec().DatabaseUser);
    EXPECT_EQ(shared.DatabasePassword, TAppInfoRec().DatabasePassword);

    EXPECT_EQ(ReadAll(demo.settingsFile()), settingsBefore) << "an existing file is only read";
    EXPECT_TRUE(m_messages.shown().empty());
}

TEST_F(AppEnvironmentTest, PhaseBRecordsTheWindowMeasurements)
{
    const DemoRoot& demo = DemoRoot::instance();
    const struct
    {
        int frame;
        int allowance;
    } cases[] = {{4, 0}, {5, 2}, {8, 8}};
    for (const auto& c : cases) {
        AppEnvironment::SetWindowMeasurement([&] { return AppEnvironment::WindowHeights{19, 23, c.frame}; });
        QString failure;
        ASSERT_TRUE(startUnder(demo.root(), failure));
        EXPECT_EQ(Shared().MenuHeight, 19);
        EXPECT_EQ(Shared().CaptionHeight, 23);
        EXPECT_EQ(Shared().FrameHeight, c.frame);
        EXPECT_EQ(Shared().FrameAllowance, c.allowance) << c.frame;
        EXPECT_EQ(Shared().WindowsMajor, 10);
    }
    // Without windows nothing is measured.
    AppEnvironment::SetWindowMeasurement(nullptr);
    QString failure;
    ASSERT_TRUE(startUnder(demo.root(), failure));
    EXPECT_EQ(Shared().CaptionHeight, 0);
    EXPECT_EQ(Shared().FrameAllowance, 0);
}

TEST_F(AppEnvironmentTest, PhaseBWithoutSettingsWritesTheDefaultsForTheOwnerOnly)
{
    // The demo is built first: the missing TEMP below would also stop the standard
    // library's temporary folder lookup that building it uses.
    DemoRoot::instance();
    QTemporaryDir root;
    ::setenv("TEMP", (root.path() + "/no-such-folder").toStdString().c_str(), 1);
    QString failure;
    ASSERT_TRUE(startUnder(root.path().toStdString(), failure));

    const std::string appData = appDataUnder(root.path().toStdString());
    for (const char* folder : {"/ini", "/log", "/temp"}) {
        EXPECT_TRUE(fs::is_directory(appData + folder)) << folder;
    }
    EXPECT_TRUE(fs::is_directory(Shared().UserDataFolder));
    // Without TEMP the user's own private folder, never "" (which put files at the root).
    EXPECT_EQ(Shared().TempFolder, root.path().toStdString() + "/AppData/Temp");
    struct stat temp
    {
    };
    ASSERT_EQ(::stat(Shared().TempFolder.c_str(), &temp), 0);
    EXPECT_TRUE(S_ISDIR(temp.st_mode));
    EXPECT_EQ(temp.st_mode & 0777, 0700u);

    const std::string path = settingsUnder(root.path().toStdString());
    struct stat info
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const IniFile file(path);
    using Values = std::vector<IniFile::KeyValue>;
    const std::string user = TAppInfoRec().DatabaseUser;
    const std::string password = TAppInfoRec().DatabasePassword;
    EXPECT_EQ(file.sectionNames(), (std::vector<std::string>{"APPLICATION", "LOCAL", "SERVER"}));
    EXPECT_EQ(file.readSection("APPLICATION"),
              (Values{{"TOP", "0"}, {"LEFT", "0"}, {"WIDTH", "1024"}, {"HEIGHT", "738"}, {"CONNECT", "0"}}));
    EXPECT_EQ(file.readSection("LOCAL"), (Values{{"HOSTNAME", ""},
                                                 {"GOGLOBAL", "NO"},
                                                 {"GROUP", "NO"},
                                                 {"SYSDIR", appData + "/data"},
                                                 {"USER", user},
                                                 {"PASSWORD", password}}));
    EXPECT_EQ(file.readSection("SERVER"), (Values{{"HOSTNAME", ""},
                                                  {"GOGLOBAL", "NO"},
                                                  {"GROUP", "NO"},
                                                  {"SYSDIR", ""},
                                                  {"USER", user},
                                                  {"PASSWORD", password}}));
    // The same account as the sample installation's settings hold.
    const IniFile demo(DemoRoot::instance().settingsFile());
    EXPECT_EQ(user, demo.readString("LOCAL", "USER", "?"));
    EXPECT_EQ(password, demo.readString("LOCAL", "PASSWORD", "?"));

    EXPECT_EQ(Shared().SystemDataFolder, appData + "/data");
    EXPECT_EQ(Shared().DatabaseUser, user);
    EXPECT_EQ(Shared().DatabasePassword, password);
}

TEST_F(AppEnvironmentTest, PhaseBTakesTheLocalSectionAsItIs)
{
    struct Case
    {
        const char* what;
        const char* local; // body of [LOCAL]
        std::string host, folder, user, password;
        bool hosted, group;
    };
    const Case cases[] = {
        {"values are mapped",
         "HOSTNAME=pc1\nGOGLOBAL=yes\nGROUP=Yes\nSYSDIR=\\srv\\Data/x\nUSER=owner\nPASSWORD=MixEd\n", "", "/srv/Data/x",
         "OWNER", "mixed", true, true},
        {"absent keys are empty, not defaults", "GOGLOBAL=NO\n", "", "", "", "", false, false},
        {"blank section gets the defaults", "\n   \n", "", "<default>", "<user>", "<password>", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir root;
        const std::string path = settingsUnder(root.path().toStdString());
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << "[APPLICATION]\nTOP=5\n[LOCAL]\n" << c.local << "[SERVER]\nHOSTNAME=db\n[MINE]\nK=v\n";
        QString failure;
        ASSERT_TRUE(startUnder(root.path().toStdString(), failure));
        const TSharedSettings& shared = Shared();
        EXPECT_EQ(shared.DatabaseHost, c.host) << "stand-alone at the end of the start-up";
        EXPECT_EQ(shared.HostedDesktop, c.hosted);
        EXPECT_EQ(shared.UserGroupMode, c.group);
        if (c.folder == "<default>") {
            EXPECT_EQ(shared.SystemDataFolder, shared.AppDataFolder + "/data");
            EXPECT_EQ(shared.DatabaseUser, TAppInfoRec().DatabaseUser);
            EXPECT_EQ(shared.DatabasePassword, TAppInfoRec().DatabasePassword);
            const IniFile file(path);
            EXPECT_EQ(file.readString("MINE", "K", ""), "v") << "other sections stay";
            EXPECT_EQ(file.readString("APPLICATION", "TOP", ""), "0");
        } else {
            EXPECT_EQ(shared.SystemDataFolder, c.folder);
            EXPECT_EQ(shared.DatabaseUser, c.user);
            EXPECT_EQ(shared.DatabasePassword, c.password);
            EXPECT_EQ(IniFile(path).readString("APPLICATION", "TOP", ""), "5") << "the file is only read";
        }
    }
}

TEST_F(AppEnvironmentTest, PhaseBStopsWhenNoSettingsCanBeWritten)
{
    QTemporaryDir root;
    // A file where the application data folder should be: nothing can be created under it.
    const std::string appData = appDataUnder(root.path().toStdString());
    fs::create_directories(fs::path(appData).parent_path());
    std::ofstream(appData) << "x";
    QString failure;
    EXPECT_FALSE(startUnder(root.path().toStdString(), failure));
    EXPECT_EQ(failure, kInitialSettingsMissing);
}

// Only a section without any key counts as blank; it gets the defaults written into the
// file and read back. A key with an empty value is a setting and stays.
TEST_F(AppEnvironmentTest, BlankLocalSectionIsRewrittenWithTheDefaults)
{
    struct Case
    {
        const char* what;
        const char* local; // the [LOCAL] part of the file, header included
        bool rewritten;
    };
    const Case cases[] = {
        {"section absent", "", true},
        {"blank lines only", "[LOCAL]\n\n   \n\n", true},
        {"a key with an empty value", "[LOCAL]\nHOSTNAME=\n", false},
    };
    using Values = std::vector<IniFile::KeyValue>;
    const std::string user = TAppInfoRec().DatabaseUser;
    const std::string password = TAppInfoRec().DatabasePassword;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir root;
        const std::string path = settingsUnder(root.path().toStdString());
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << "[APPLICATION]\nTOP=5\n" << c.local << "[SERVER]\nHOSTNAME=db\nUSER=srv\n";
        QString failure;
        ASSERT_TRUE(startUnder(root.path().toStdString(), failure));
        EXPECT_EQ(failure, QStringLiteral("preset"));

        const IniFile file(path);
        const TSharedSettings& shared = Shared();
        if (c.rewritten) {
            const std::string defaultFolder = shared.AppDataFolder + "/data";
            EXPECT_EQ(file.readSection("LOCAL"), (Values{{"HOSTNAME", ""},
                                                         {"GOGLOBAL", "NO"},
                                                         {"GROUP", "NO"},
                                                         {"SYSDIR", defaultFolder},
                                                         {"USER", user},
                                                         {"PASSWORD", password}}));
            EXPECT_EQ(file.readString("SERVER", "HOSTNAME", "?"), "");
            EXPECT_EQ(file.readString("SERVER", "USER", "?"), user);
            EXPECT_EQ(file.readString("APPLICATION", "TOP", "?"), "0");
            EXPECT_EQ(shared.SystemDataFolder, defaultFolder);
            EXPECT_EQ(shared.DatabaseUser, user);
            EXPECT_EQ(shared.DatabasePassword, password);
        } else {
            EXPECT_EQ(file.readSection("LOCAL"), (Values{{"HOSTNAME", ""}}));
            EXPECT_EQ(file.readString("SERVER", "HOSTNAME", "?"), "db");
            EXPECT_EQ(file.readString("APPLICATION", "TOP", "?"), "5");
            EXPECT_EQ(shared.SystemDataFolder, "");
            EXPECT_EQ(shared.DatabaseUser, "");
            EXPECT_EQ(shared.DatabasePassword, "");
        }
        EXPECT_EQ(shared.DatabaseHost, "");
        EXPECT_EQ(shared.GroupId, 10000);
    }
}

// A blank section that cannot be rewritten (the file size limit of a child process stands
// for a full disk) stops the start-up with its message and leaves the file as it was.
TEST_F(AppEnvironmentTest, PhaseBStopsWhenABlankLocalSectionCannotBeRewritten)
{
    DemoRoot::instance(); // built here, not in the child
    QTemporaryDir root;
    const std::string path = settingsUnder(root.path().toStdString());
    fs::create_directories(fs::path(path).parent_path());
    const std::string content = "[LOCAL]\n   \n";
    std::ofstream(path) << content;
    const int status = testing::runInChild([&] {
        testing::limitFileSize(32);
        QString failure;
        if (startUnder(root.path().toStdString(), failure)) {
            return 1;
        }
        return failure == kInitialSettingsMissing ? 0 : 2;
    });
    EXPECT_EQ(status, 0) << "1: started anyway, 2: another message";
    EXPECT_EQ(ReadAll(path), content);
}

TEST_F(AppEnvironmentTest, InitialSettingsMessageNamesTheProgram)
{
    struct Case
    {
        std::string programName; // CP932
        QString expected;
    };
    const Case cases[] = {
        {"", QStringLiteral("アプリケーションの初期設定がおこなわれていないため\rを終了します。")},
        {ToCp932(QStringLiteral("連動ﾃﾞｰﾀの作成")),
         QStringLiteral("アプリケーションの初期設定がおこなわれていないため\r連動ﾃﾞｰﾀの作成を終了します。")},
        // The name is text, not a further placeholder.
        {"%1 %s", QStringLiteral("アプリケーションの初期設定がおこなわれていないため\r%1 %sを終了します。")},
    };
    for (const Case& c : cases) {
        Shared().ProgramName = c.programName;
        EXPECT_EQ(AppEnvironment::InitialSettingsMissingMessage(), c.expected) << c.programName;
    }
}

TEST_F(AppEnvironmentTest, ComputerNameInTheThirdModeIsTheUserName)
{
    Shared().ConnectionMode = 2;
    QString failure;
    ASSERT_TRUE(startUnder(DemoRoot::instance().root(), failure));
    EXPECT_EQ(Shared().ComputerName, WindowsUserName());
}

} // namespace
} // namespace rendo
