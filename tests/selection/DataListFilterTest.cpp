// The display filter of the data selection: which loaded rows the conditions keep.

#include "selection/DataListFilter.h"
#include "util/Cp932.h"

#include <QString>
#include <gtest/gtest.h>

namespace rendo {
namespace {

// The tests build rows and conditions in memory, so they need no database. Names pass through Sjis
// because rows and conditions hold CP932 bytes, not UTF-8. The first test puts single rows through
// RowPassesFilter, the second checks which row indices DisplayedRows returns for a whole list, and
// the third checks which of two sets of conditions ConditionsInForce picks.
std::string Sjis(const char* utf8)
{
    return ToCp932(QString::fromUtf8(utf8));
}

TEST(DataListFilterTest, DisplayFilter)
{
    auto row = [](int type, int code, int major, int minor, const char* dataCode, const char* name, int tanto) {
        TDataListRec rec;
        rec.DataType = type;
        rec.CodeType = code;
        rec.VerMajor = major;
        rec.VerMinor1 = minor;
        rec.DataCode = dataCode;
        rec.EntText = Sjis(name);
        rec.Tantou = tanto;
        return rec;
    };
    // A type or code of 0 and an empty version leave that condition out.
    auto conditions = [](int type, int code, const char* ver, int compare) {
        TDataKensakuRec c;
        c.DATATYPE = type;
        c.CODETYPE = code;
        c.DATAVER = ver;
        c.VersionCompareKind = compare;
        return c;
    };
    struct Case
    {
        TDataListRec row;
        TDataKensakuRec conditions;
        bool kept;
    };
    // Matches 株式会社ミホンＡＢＣ: width and letter case are ignored, and the name may stand anywhere in
    // the text.
    TDataKensakuRec byName;
    byName.DATANAME = Sjis("ﾐﾎﾝabc"); // half width, small letters
    // The blanks around the code are dropped and case is ignored, so it finds both AB01 and ab01,
    // but not the shorter A.
    TDataKensakuRec byCode;
    byCode.DATACODE = " ab ";
    TDataKensakuRec byTanto;
    byTanto.TANTO = 20;
    // Type -13 takes types 1 and 3 but not 2. Comparison 0 wants the very version: 15.2 passes and
    // 15.3 does not. With 2, later versions pass: 16.0 is kept against 15.2 although its minor
    // number is smaller, because the major number decides first.
    const Case cases[] = {
        {row(1, 1, 15, 1, "", "", 0), conditions(-13, 0, "15", 1), true},
        {row(3, 2, 15, 0, "", "", 0), conditions(-13, 0, "15", 1), true},
        {row(2, 1, 15, 0, "", "", 0), conditions(-13, 0, "15", 1), false},
        {row(1, 1, 14, 2, "", "", 0), conditions(-13, 0, "15", 1), false},
        {row(0, 0, 0, 0, "", "", 0), conditions(-13, 0, "15", 1), false},
        {row(2, 3, 15, 0, "", "", 0), conditions(2, 3, "", 0), true},
        {row(2, 1, 15, 0, "", "", 0), conditions(2, 3, "", 0), false},
        {row(2, 1, 15, 0, "", "", 0), conditions(2, 0, "", 0), true},
        {row(2, 1, 15, 0, "", "", 0), conditions(-5, 0, "", 0), true},
        {row(1, 1, 15, 2, "", "", 0), conditions(0, 0, "15.2", 0), true},
        {row(1, 1, 15, 3, "", "", 0), conditions(0, 0, "15.2", 0), false},
        {row(1, 1, 15, 3, "", "", 0), conditions(0, 0, "15.2", 2), true},
        {row(1, 1, 16, 0, "", "", 0), conditions(0, 0, "15.2", 2), true},
        {row(1, 1, 15, 1, "", "", 0), conditions(0, 0, "15.2", 2), false},
        {row(1, 1, 15, 0, "", "株式会社ミホンＡＢＣ", 0), byName, true},
        {row(1, 1, 15, 0, "", "見本", 0), byName, false},
        {row(1, 1, 15, 0, "AB01", "", 0), byCode, true},
        {row(1, 1, 15, 0, "ab01", "", 0), byCode, true},
        {row(1, 1, 15, 0, "A", "", 0), byCode, false},
        {row(1, 1, 15, 0, "", "", 20), byTanto, true},
        {row(1, 1, 15, 0, "", "", 10), byTanto, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(RowPassesFilter(c.row, c.conditions), c.kept) << "case " << index;
        ++index;
    }
}

TEST(DataListFilterTest, MemberRowsAreNotListedOnTheirOwn)
{
    TDataSentakuRecArray rows(4);
    rows[0].DataType = 1;
    rows[1].DataType = 2;
    rows[2].DataType = 1;
    // Row 2 has the same type as row 0, so only the member mark can keep it out.
    rows[2].Gassan = TGassanKind::Member;
    rows[3].DataType = 3;
    TDataKensakuRec corporations;
    corporations.DATATYPE = -13;
    // The result holds indices into rows, not copies, so the gaps left by dropped rows show in the
    // numbers.
    EXPECT_EQ(DisplayedRows(rows, corporations), (TDataSentakuRecDispArray{0, 3}));
    // Without conditions the type 2 row comes back, but the member row stays out.
    EXPECT_EQ(DisplayedRows(rows, TDataKensakuRec{}), (TDataSentakuRecDispArray{0, 1, 3}));
}

TEST(DataListFilterTest, TheCallersConditionsGoBeforeTheOperatorsStoredOnes)
{
    TDataKensakuRec stored;
    stored.DATATYPE = 2;
    stored.SORTCOL = 3;
    TDataKensakuRec launch;
    launch.DATATYPE = -13;
    struct Case
    {
        int storedUse;
        int launchUse;
        std::int32_t dataType;
    };
    // With neither set in use the type falls back to 0, not to the stored 2; with both in use the
    // launch conditions win.
    const Case cases[] = {{0, 0, 0}, {1, 0, 2}, {0, 1, -13}, {1, 1, -13}};
    for (const Case& c : cases) {
        stored.JYOKENUSE = c.storedUse;
        launch.JYOKENUSE = c.launchUse;
        const TDataKensakuRec active = ConditionsInForce(stored, launch);
        EXPECT_EQ(active.DATATYPE, c.dataType) << c.storedUse << c.launchUse;
        // The stored sort column 3 holds even when the stored conditions are switched off; only
        // launch conditions in use replace it, here with their unset 0.
        EXPECT_EQ(active.SORTCOL, c.launchUse == 1 ? 0 : 3) << "the sort goes with the conditions chosen";
    }
}

} // namespace
} // namespace rendo
