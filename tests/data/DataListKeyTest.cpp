#include "data/DataListKey.h"

#include <gtest/gtest.h>

namespace rendo {
namespace {

TEST(DataListKey, InTheDataFolderOnlySlotFoldersOfThatFolderCount)
{
    struct Case
    {
        const char* path;
        const char* dataFolder;
        std::int32_t rec;
        std::int32_t rowNo;
        const char* member = "";
    };
    const Case cases[] = {
        {"/srv/rendo/data/DATA/0001", "/srv/rendo/data", 1, 0},
        {"/srv/rendo/data//data/12/3/", "/SRV/rendo/data/", 12, 3, "3"},
        {"/srv/rendo/data/CB_DATA/0007/02/sub", "/srv/rendo/data", 7, 2, "02"},
        {"/srv/rendo/data/DATA/0007/x", "/srv/rendo/data", 7, 0}, // not a member folder
        {"C:\\Prog\\DATA\\12\\3", "C:/Prog/DATA", 12, 3, "3"},    // the data folder itself is the slots' folder
        {"/srv/DATA/DATA/5", "/srv/DATA", 5, 0},
        {"/home/data/DATA/0004/02", "/home/data", 4, 2, "02"}, // a "data" above the slots' folder
        // Spaces of either width are ignored in the names, kept in the member folder's.
        {"/srv/ D A T A /1 2\x81\x40/ 3", "/srv", 12, 3, " 3"},
        // "\x83\x5C" is one character (a katakana whose trail byte is a backslash), not a
        // separator.
        {"/srv/\x83\x5C"
         "DATA/5",
         "/srv", 0, 0},
        // Copies elsewhere that still read ".../DATA/<n>".
        {"/home/op/backup/DATA/0001", "/srv/rendo/data", 0, 0},
        {"/srv/rendo/data/backup/DATA/0001", "/srv/rendo/data", 0, 0},
        {"/srv/rendo/data2/DATA/0001", "/srv/rendo/data", 0, 0},
        {"/srv/rendo/data/DATA", "/srv/rendo/data", 0, 0},
        {"/srv/rendo/data/DATA/0001", "", 0, 0},
    };
    for (const Case& c : cases) {
        std::string member = "x";
        const TDataListKey key = GetDataListKeyInDataFolder(c.path, c.dataFolder, &member);
        EXPECT_EQ(key.Rec, c.rec) << c.path << " in " << c.dataFolder;
        EXPECT_EQ(key.RowNo, c.rowNo) << c.path << " in " << c.dataFolder;
        EXPECT_EQ(member, c.member) << c.path << " in " << c.dataFolder;
    }
}

} // namespace
} // namespace rendo
