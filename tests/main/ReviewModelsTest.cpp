// The review's models without a window: amounts in whole yen with separators, and the asset
// grid's sort (stable, back to the file's order), search by number or name and copied text.

#include "main/ReviewAssetsModel.h"
#include "main/ScheduleReviewModel.h"

#include "calendar/EraTable.h"
#include "util/Currency.h"

#include <gtest/gtest.h>
#include <limits>

namespace rendo {
namespace {

TEST(ReviewModelsTest, YenTextIsTheFilesWholeYenWithSeparators)
{
    struct Case
    {
        WideCurrency amount;
        const char* text;
    };
    const WideCurrency most = std::numeric_limits<std::int64_t>::max();
    const Case cases[] = {
        {0, "0"},
        {999 * kCurrencyScale, "999"},
        {1000 * kCurrencyScale, "1,000"},
        {-1234567 * kCurrencyScale, "-1,234,567"},
        {-4000, "0"},                              // less than half a yen is no yen, and no sign
        {12345 * kCurrencyScale + 9999, "12,346"}, // rounded as the file rounds its totals
        {most * 1000, "922,337,203,685,477,581"},  // beyond 64 bits
        {-most * 1000 - 1, "-922,337,203,685,477,581"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(YenText(c.amount), QString::fromLatin1(c.text)) << c.text;
    }
    EXPECT_EQ(CountText(100000), QStringLiteral("100,000"));
}

class ReviewAssetsModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetEraTable({});
        const auto asset = [](const char* kanri, const char* name, int day, std::int64_t life, std::int64_t cost) {
            TReviewAsset a;
            a.Kanri = QString::fromUtf8(kanri);
            a.Name = QString::fromUtf8(name);
            a.Account = QStringLiteral("器具備品");
            a.Acquired = EncodeDate(2023, 4, day);
            a.Life = life;
            a.Cost = cost * kCurrencyScale;
            a.Depreciation = cost / 4 * kCurrencyScale;
            a.BookValueEnd = (cost - cost / 4) * kCurrencyScale;
            return a;
        };
        // The file's order: by management number.
        m_assets = {asset("A-001", "応接セット", 3, 8, 400000), asset("A-002", "複合機", 1, 5, 1200000),
                    asset("B-010", "応接テーブル", 2, 8, 400000), asset("b-020", "金庫", 1, 20, 90000)};
    }
    QStringList column(const ReviewAssetsModel& model, int col) const
    {
        QStringList texts;
        for (int row = 0; row < model.rowCount(); ++row) {
            texts << model.index(row, col).data().toString();
        }
        return texts;
    }
    std::vector<TReviewAsset> m_assets;
};

TEST_F(ReviewAssetsModelTest, ShowsEveryColumnAndSortsStablyBackToTheFilesOrder)
{
    ReviewAssetsModel model(m_assets);
    ASSERT_EQ(model.rowCount(), 4);
    ASSERT_EQ(model.columnCount(), 8);
    const QStringList first = {QStringLiteral("A-001"),    QStringLiteral("応接セット"),
                               QStringLiteral("器具備品"), QStringLiteral("令和 5年 4月 3日"),
                               QStringLiteral("8"),        QStringLiteral("400,000"),
                               QStringLiteral("100,000"),  QStringLiteral("300,000")};
    for (int col = 0; col < 8; ++col) {
        EXPECT_EQ(model.index(0, col).data().toString(), first[col]) << col;
    }

    // Equal costs keep the file's order, whichever way round.
    model.sort(ReviewAssetsModel::ColCost, Qt::AscendingOrder);
    EXPECT_EQ(column(model, 0), (QStringList{"b-020", "A-001", "B-010", "A-002"}));
    model.sort(ReviewAssetsModel::ColCost, Qt::DescendingOrder);
    EXPECT_EQ(column(model, 0), (QStringList{"A-002", "A-001", "B-010", "b-020"}));
    model.sort(ReviewAssetsModel::ColAcquired, Qt::AscendingOrder);
    EXPECT_EQ(column(model, 0), (QStringList{"A-002", "b-020", "B-010", "A-001"}));
    model.sort(ReviewAssetsModel::ColLife, Qt::DescendingOrder);
    EXPECT_EQ(column(model, 0), (QStringList{"b-020", "A-001", "B-010", "A-002"}));
    model.sort(-1);
    EXPECT_EQ(column(model, 0), (QStringList{"A-001", "A-002", "B-010", "b-020"}));
}

TEST_F(ReviewAssetsModelTest, SearchFindsTheNextRowByNumberOrNameAndCopyGivesTabSeparatedRows)
{
    ReviewAssetsModel model(m_assets);
    struct Case
    {
        const char* text;
        int after;
        int found;
    };
    const Case cases[] = {
        {"b", -1, 2},       // any case, from the top
        {"b", 2, 3},        // the next one after the current row
        {"b", 3, 2},        // wrapping round
        {"応接", 0, 2},     // by name
        {"金", -1, 3},      //
        {"A-0021", -1, -1}, // nothing begins with it
        {"", -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(model.FindRow(QString::fromUtf8(c.text), c.after), c.found) << c.text << " " << c.after;
    }
    // After a sort the rows are the sorted ones.
    model.sort(ReviewAssetsModel::ColKanri, Qt::DescendingOrder);
    EXPECT_EQ(model.FindRow(QStringLiteral("a-00"), -1), 2);

    m_assets[3].Name = QStringLiteral("金庫\t(耐火)");
    EXPECT_EQ(model.CopyText({0, 3}),
              QStringLiteral("管理番号\t資産名\t科目\t取得年月日\t耐用年数\t取得価額\t当期償却額\t期末帳簿価額\r\n"
                             "b-020\t金庫 (耐火)\t器具備品\t令和 5年 4月 1日\t20\t90000\t22500\t67500\r\n"
                             "A-001\t応接セット\t器具備品\t令和 5年 4月 3日\t8\t400000\t100000\t300000\r\n"));
}

} // namespace
} // namespace rendo
