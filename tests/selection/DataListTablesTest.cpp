#include "selection/DataListTables.h"
#include "SharedSettingsGuard.h"
#include "util/ShiftJisText.h"

#include "data/SharedSettings.h"

#include <gtest/gtest.h>
#include <tuple>
#include <utility>

namespace rendo {
namespace {

// "ソ" is 0x83 0x5C: its trail byte is a backslash and must never split a path.
const std::string kSo = "\x83\x5C";

TEST(DataListPathsTest, SeparatorsOnlyWhereACharacterStarts)
{
    EXPECT_EQ(PathComponents("C:\\" + kSo + "\\0001/02"), (std::vector<std::string>{"C:", kSo, "0001", "02"}));
    EXPECT_EQ(WithoutTrailingDelimiter("/data/" + kSo), "/data/" + kSo);
    EXPECT_EQ(WithoutTrailingDelimiter("/data/" + kSo + "\\/"), "/data/" + kSo);
    EXPECT_EQ(LastComponent("/data/" + kSo + "/"), kSo);
    EXPECT_EQ(UpperAscii("/a/\x82\x81"
                         "b"),
              "/A/\x82\x81"
              "B");

    struct Case
    {
        std::string a;
        std::string b;
        bool same;
    };
    const Case cases[] = {
        {"/Data/0001", "/data/0001", true},
        {"C:\\DATA\\0001\\", "c:/data/0001", true},
        {"/data/" + kSo, "/data/" + kSo + "/", true},
        // A backslash trail byte is part of its character, not a separator.
        {"/data/" + kSo, "/data/\x83", false},
        {"/data/0001", "/data/0002", false},
        // Full-width letters keep their case.
        {"/\x82\x81", "/\x82\x60", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SameDataPath(c.a, c.b), c.same) << c.a << " | " << c.b;
    }
}

TEST(DataListPathsTest, LocalPathOfSharedRowsIsTheWorkingCopy)
{
    struct Case
    {
        std::int32_t rec;
        std::int32_t netDrive;
        std::uint8_t gassan;
        std::string pasName;
        std::string localPath;
    };
    const Case cases[] = {
        {7, 0, 0, "/data/DATA/0007/", "/data/DATA/0007"},
        {7, 1, 0, "/mnt/share/co/", "/sys/DATA/0007"},
        {12, 1, 2, "/mnt/share/co", "/sys/DATA/0012"},
        {12345, 1, 1, "/mnt/share/co", "/sys/DATA/12345"},
        {7, 1, 10, "C:\\share\\co\\03\\", "/sys/DATA/0007/03"},
        {7, 1, 0, "", ""},
        // Kinds without a working copy keep their folder.
        {7, 1, 5, "/mnt/share/co", "/mnt/share/co"},
    };
    for (const Case& c : cases) {
        TDataListRec row;
        row.Rec = c.rec;
        row.NetDrive = c.netDrive;
        row.Gassan = c.gassan;
        row.PasName = c.pasName;
        EXPECT_EQ(LocalPathOf(row, "/sys/DATA"), c.localPath) << c.pasName;
    }

    SharedSettingsGuard settings;
    Shared().SystemDataFolder = "/sys/DATA";
    TDataListRec shared;
    shared.Rec = 3;
    shared.NetDrive = 1;
    shared.PasName = "/mnt/share/co";
    SetLocalPath(shared);
    EXPECT_EQ(shared.LocalPath, "/sys/DATA/0003");
    EXPECT_EQ(shared.NetDrive, 1);
    // A kind without a working copy is no shared row after all.
    shared.Gassan = 5;
    SetLocalPath(shared);
    EXPECT_EQ(shared.LocalPath, "/mnt/share/co");
    EXPECT_EQ(shared.NetDrive, 0);
}

TEST(DataListNamesTest, StatusNamesAndDataKinds)
{
    const std::pair<int, const char*> statuses[] = {
        {0, "－"},     {1, "－"},        {2, "使用中"},     {3, "データロック中"}, {4, "保存中"},
        {5, "復元中"}, {6, "コピー中"},  {7, "貼り付け中"}, {8, "削除中"},         {9, "新規作成中"},
        {10, "破損"},  {11, "状態不明"}, {-1, "状態不明"},
    };
    for (const auto& [status, name] : statuses) {
        EXPECT_EQ(DataStatusName(status), QString::fromUtf8(name)) << status;
    }

    const std::tuple<const char*, int, int> kinds[] = {
        {"法人", 1, 1},     {"個人(一般)", 2, 1},       {"個人(不動産)", 2, 2},
        {"医療法人", 3, 1}, {"個人(クリニック)", 2, 3}, {"個人(農業)", 2, 4},
    };
    const auto table = DataKindTable();
    ASSERT_EQ(table.size(), std::size(kinds));
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].Name, QString::fromUtf8(std::get<0>(kinds[i])));
        EXPECT_EQ(table[i].DataType, std::get<1>(kinds[i]));
        EXPECT_EQ(table[i].CodeType, std::get<2>(kinds[i]));
    }
}

} // namespace
} // namespace rendo
