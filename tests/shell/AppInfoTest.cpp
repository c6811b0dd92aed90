// The product description beside the program, and the text rules of the settings files.

#include "shell/SettingsText.h"
#include "shell/TAppInfoRec.h"
#include "util/Cp932.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace rendo {
namespace {

class AppInfoTest : public ::testing::Test
{
protected:
    std::string program() const { return m_folder.path().toStdString() + "/mirabos-rendo"; }
    void writeAppInfo(const std::string& text) const
    {
        std::ofstream(m_folder.path().toStdString() + "/AppInfo.ini", std::ios::binary) << text;
    }

    QTemporaryDir m_folder;
};

TEST_F(AppInfoTest, ResultTellsMissingEmptyOemAndUnreadableApart)
{
    struct Case
    {
        const char* what;
        const char* text; // nullptr: no file; "<dir>": a folder of that name
        int expected;
    };
    const Case cases[] = {
        {"no file", nullptr, kAppInfoMissing},
        {"a folder in its place", "<dir>", kAppInfoUnreadable},
        {"no OEM key", "[Application]\r\nRegKey=SOFTWARE\\X\r\n", kAppInfoNoOem},
        {"OEM blank", "[Application]\r\nOEM=   \r\n[Zaimu]\r\nAppName=X\r\n", kAppInfoNoOem},
        {"OEM only", "[Application]\r\nOEM=Stelko\r\n", kAppInfoRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const std::string file = folder.path().toStdString() + "/AppInfo.ini";
        if (c.text && std::string(c.text) == "<dir>") {
            std::filesystem::create_directory(file);
        } else if (c.text) {
            std::ofstream(file, std::ios::binary) << c.text;
        }
        TAppInfoRec rec;
        rec.OEM = "before";
        EXPECT_EQ(ReadAppInfo(folder.path().toStdString() + "/mirabos-rendo", rec), c.expected);
        if (c.expected != kAppInfoRead) {
            EXPECT_EQ(rec.OEM, "before") << "a failed read leaves the record alone";
        }
    }
}

TEST_F(AppInfoTest, ReadsEveryNamedKeyAndKeepsFurtherKeys)
{
    writeAppInfo(ToCp932(QStringLiteral("[Application]\r\nOEM=Stelko\r\nRegKey=SOFTWARE\\Stelko\r\nSince=2008\r\n"
                                        "VerMajorDiff=2\r\nVerTest=beta\r\nStorageKind=usb\r\n"
                                        "[Company]\r\nName=ステルコ株式会社\r\nTEL=03-1\r\nURL=https://x/\r\n"
                                        "[Zaimu]\r\nAppName=QuendraZaimu\r\nAppTitle=Quendra財務\r\n"
                                        "AppTitle_CL=Quendra財務 クライアント\r\nHomeDir=QuendraZaimu\r\n"
                                        "ServerTempDir=\\stelkozaimu\\temp\r\nDataDefFile=vxaccdef.fdb\r\n"
                                        "DataFile=vxacc.fdb\r\nDataInitFile=vxinit%d.fbk\r\nDataListCnt=80\r\n"
                                        "[EChobo]\r\nDataDir=EChobo\r\n[Suitocho]\r\nRegKey=QuendraSuitocho\r\n"
                                        "[Menu]\r\nDataCon02=menu2\r\n[WebService]\r\nUrl=https://web/\r\n")));
    TAppInfoRec rec;
    ASSERT_EQ(ReadAppInfo(program(), rec), kAppInfoRead);
    EXPECT_EQ(rec.RegKey, "SOFTWARE\\Stelko");
    EXPECT_EQ(rec.Since, "2008");
    EXPECT_EQ(rec.VerMajorDiff, 2);
    EXPECT_EQ(rec.VerTest, "beta");
    EXPECT_EQ(FromCp932(rec.CompanyName), QStringLiteral("ステルコ株式会社"));
    EXPECT_EQ(rec.CompanyTel, "03-1");
    EXPECT_EQ(rec.CompanyUrl, "https://x/");
    EXPECT_EQ(rec.ZaimuAppName, "QuendraZaimu");
    EXPECT_EQ(FromCp932(rec.ZaimuAppTitle), QStringLiteral("Quendra財務"));
    EXPECT_EQ(FromCp932(rec.ZaimuAppTitleCL), QStringLiteral("Quendra財務 クライアント"));
    EXPECT_EQ(rec.ZaimuServerTempDir, "\\stelkozaimu\\temp");
    EXPECT_EQ(rec.ZaimuDataDefFile, "vxaccdef.fdb");
    EXPECT_EQ(rec.ZaimuDataListCnt, 80);
    EXPECT_EQ(rec.EChoboDataDir, "EChobo");
    EXPECT_EQ(rec.SuitochoRegKey, "QuendraSuitocho");
    EXPECT_EQ(rec.MenuDataCon02, "menu2");
    // Absent values stay empty.
    EXPECT_EQ(rec.ZaimuShareDir, "");
    EXPECT_EQ(rec.CompanyFax, "");
    EXPECT_EQ(rec.MenuDataCon, "");
    // Keys and sections no field names are kept all the same.
    EXPECT_EQ(rec.value("application", "storagekind"), "usb");
    EXPECT_EQ(rec.value("WebService", "Url"), "https://web/");
    EXPECT_EQ(rec.value("WebService", "Nothing"), "");
}

TEST_F(AppInfoTest, IntegersThatAreNotNumbersReadAsTheirDefault)
{
    struct Case
    {
        const char* value; // nullptr: key absent
        int diff;          // VerMinorDiff and SuitochoBlind: 0 when not a number
        int slotCount;     // DataListCnt: 120 when not a number
    };
    const Case cases[] = {
        {nullptr, 0, 120},       {"", 0, 120}, {"abc", 0, 120}, {"12abc", 0, 120},
        {"99999999999", 0, 120}, {"7", 7, 7},  {"-3", -3, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(absent)");
        std::string text = "[Application]\r\nOEM=Stelko\r\n";
        if (c.value) {
            text += std::string("VerMinorDiff=") + c.value + "\r\nSuitochoBlind=" + c.value + "\r\n[Zaimu]\r\n" +
                    "DataListCnt=" + c.value + "\r\n";
        }
        writeAppInfo(text);
        TAppInfoRec rec;
        ASSERT_EQ(ReadAppInfo(program(), rec), kAppInfoRead);
        EXPECT_EQ(rec.VerMinorDiff, c.diff);
        EXPECT_EQ(rec.SuitochoBlind, c.diff);
        EXPECT_EQ(rec.ZaimuDataListCnt, c.slotCount);
    }
}

TEST_F(AppInfoTest, DatabaseAccountComesFromTheFileOrItsDefaults)
{
    const TAppInfoRec defaults;
    ASSERT_FALSE(defaults.DatabaseUser.empty());
    ASSERT_FALSE(defaults.DatabasePassword.empty());
    struct Case
    {
        const char* section;
        std::string user;
        std::string password;
    };
    const Case cases[] = {
        {"", defaults.DatabaseUser, defaults.DatabasePassword},
        {"[Database]\r\n", defaults.DatabaseUser, defaults.DatabasePassword},
        {"[Database]\r\nUser=\r\nPassword=\r\n", defaults.DatabaseUser, defaults.DatabasePassword},
        {"[Database]\r\nUser=OWNER\r\n", "OWNER", defaults.DatabasePassword},
        {"[Database]\r\nUser=OWNER\r\nPassword=s3cret\r\n", "OWNER", "s3cret"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        writeAppInfo(std::string("[Application]\r\nOEM=Stelko\r\n") + c.section);
        TAppInfoRec rec;
        ASSERT_EQ(ReadAppInfo(program(), rec), kAppInfoRead);
        EXPECT_EQ(rec.DatabaseUser, c.user);
        EXPECT_EQ(rec.DatabasePassword, c.password);
    }
}

TEST(AppInfoRecTest, TemplateNamesFillInOnlyTheNumber)
{
    struct Case
    {
        const char* pattern;
        int number;
        const char* expected;
    };
    const Case cases[] = {
        {"vxinit%d.fbk", 11, "vxinit11.fbk"},
        {"vxinit.fbk", 21, "vxinit.fbk"},
        // Other conversions of a format are text here, never read as arguments.
        {"%s%n%d%d.fbk", 31, "%s%n31%d.fbk"},
        {"", 22, ""},
    };
    for (const Case& c : cases) {
        TAppInfoRec rec;
        rec.ZaimuDataInitFile = c.pattern;
        EXPECT_EQ(rec.DataInitFileName(c.number), c.expected) << c.pattern;
    }
}

TEST(SettingsTextTest, CaseMappingLeavesDoubleByteCharactersAlone)
{
    // "ア" is 0x83 0x41 and "ャ" 0x83 0x61: their trail bytes look like letters.
    const std::string mixed = "Ab" + ToCp932(QStringLiteral("アャ")) + "zZ";
    EXPECT_EQ(UpperSettingText(mixed), "AB" + ToCp932(QStringLiteral("アャ")) + "ZZ");
    EXPECT_EQ(LowerSettingText(mixed), "ab" + ToCp932(QStringLiteral("アャ")) + "zz");
}

TEST(SettingsTextTest, FoldersBecomeNativeAndBack)
{
    // "ソ" ends in 0x5C, the backslash byte.
    const std::string setting = ToCp932(QStringLiteral("\\srv\\ソフト/data"));
    EXPECT_EQ(NativeFolder(setting), QStringLiteral("/srv/ソフト/data").toStdString());
    const std::string native = QStringLiteral("/tmp/データ").toStdString();
    EXPECT_EQ(NativeFolder(FolderSettingText(native)), native);
}

TEST(SettingsTextTest, DriveOfAPath)
{
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\stelkozaimu\\data", "C:"},
        {"e:/data", "e:"},
        {"\\\\server\\share\\data", "\\\\server\\share"},
        {"//server/share", "//server/share"},
        {"/srv/data", ""},
        {"", ""},
        {"1:\\x", ""},
    };
    for (const auto& [path, drive] : cases) {
        EXPECT_EQ(DriveOf(path), drive) << path;
    }
}

} // namespace
} // namespace rendo
