// The sorts of the data selection's grid: the stored code and the list's order kind of each
// sortable column, and what a header click does.

#include "selection/DataListSort.h"
#include "selection/DataSentakuModel.h"

#include <gtest/gtest.h>

namespace rendo {
namespace {

TEST(DataListSortTest, EachSortableColumnHasItsStoredCodeAndOrderKind)
{
    struct Case
    {
        int column;
        std::int32_t stored;
        int orderKind;
    };
    const Case cases[] = {
        {DataSentakuModel::ColNo, 0, 1},      {DataSentakuModel::ColCode, 6, 7},   {DataSentakuModel::ColName, 1, 2},
        {DataSentakuModel::ColNendo, 2, 3},   {DataSentakuModel::ColPeriod, 3, 4}, {DataSentakuModel::ColFolder, 4, 5},
        {DataSentakuModel::ColVersion, 5, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_TRUE(IsSortColumn(c.column));
        EXPECT_EQ(SortColumnToCode(c.column), c.stored);
        EXPECT_EQ(SortCodeToColumn(c.stored), c.column);
        EXPECT_EQ(OrderKindOfColumn(c.column), c.orderKind);
    }
    // The other columns do not sort; unknown codes and columns give list order.
    for (const int column :
         {-1, int(DataSentakuModel::ColCloud), int(DataSentakuModel::ColLock), int(DataSentakuModel::ColShare), 10}) {
        EXPECT_FALSE(IsSortColumn(column)) << column;
        EXPECT_EQ(SortColumnToCode(column), 0) << column;
        EXPECT_EQ(OrderKindOfColumn(column), 1) << column;
    }
    EXPECT_EQ(SortCodeToColumn(7), DataSentakuModel::ColNo);
    EXPECT_EQ(SortCodeToColumn(-1), DataSentakuModel::ColNo);
}

TEST(DataListSortTest, AHeaderClickedAgainTurnsTheOrderRound)
{
    struct Case
    {
        TGridSort before;
        int column;
        TGridSort after;
    };
    const Case cases[] = {
        {{3, false}, 3, {3, true}}, {{3, true}, 3, {3, false}},  {{3, true}, 5, {5, false}},
        {{0, false}, 0, {0, true}}, {{-1, true}, 0, {0, false}}, {{1, true}, 0, {0, false}},
    };
    for (const Case& c : cases) {
        const TGridSort after = SortAfterClick(c.before, c.column);
        EXPECT_EQ(after.Column, c.after.Column) << c.before.Column << " -> " << c.column;
        EXPECT_EQ(after.Descending, c.after.Descending) << c.before.Column << " -> " << c.column;
    }
}

} // namespace
} // namespace rendo
