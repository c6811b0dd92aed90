// The pages of the working paper laid out before drawing: every page within its lines, every
// asset once and in order, sections carried over with their heading, totals never orphaned,
// the closing summary whole on the last page.

#include "report/WorkingPaperPages.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>
#include <string>
#include <vector>

namespace rendo {
namespace {

int LinesOf(const TPaperBlock& block)
{
    switch (block.Type) {
    case TPaperBlock::Rows:
    case TPaperBlock::GrandRows:
        return static_cast<int>(block.Count);
    case TPaperBlock::GrandTitle:
        return 2;
    default:
        return 1;
    }
}

// Walks the layout and checks every rule; the message names the page where one broke.
void ExpectSoundLayout(const std::vector<std::size_t>& rows, int linesPerPage)
{
    const WorkingPaperPages pages(rows, linesPerPage);
    std::vector<std::size_t> next(6, 0);
    std::vector<int> totals(6, 0);
    int grand = 0;
    for (std::size_t p = 0; p < pages.PageCount(); ++p) {
        const std::vector<TPaperBlock>& blocks = pages.Page(p);
        const std::string where = "page " + std::to_string(p + 1);
        ASSERT_FALSE(blocks.empty()) << where;
        int used = 0;
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            const TPaperBlock& block = blocks[b];
            used += LinesOf(block);
            const std::size_t k = static_cast<std::size_t>(block.Schedule > 0 ? block.Schedule - 1 : 0);
            if (block.Type == TPaperBlock::Heading) {
                EXPECT_EQ(block.Continued, next[k] > 0) << where;
                if (block.Continued) {
                    EXPECT_EQ(b, 0u) << where << ": a carried-over section opens its page";
                }
                ASSERT_LT(b + 1, blocks.size()) << where;
                EXPECT_EQ(blocks[b + 1].Type, TPaperBlock::ColumnTitles) << where;
            }
            if (block.Type == TPaperBlock::Rows) {
                EXPECT_EQ(block.First, next[k]) << where;
                EXPECT_GT(block.Count, 0u) << where;
                next[k] += block.Count;
            }
            if (block.Type == TPaperBlock::Totals) {
                EXPECT_EQ(next[k], rows[k]) << where << ": the total follows the last asset";
                EXPECT_EQ(blocks[b - 1].Type, TPaperBlock::Rows) << where << ": a total is never alone";
                ++totals[k];
            }
            if (block.Type == TPaperBlock::GrandTitle) {
                EXPECT_EQ(p + 1, pages.PageCount()) << where;
                ASSERT_LT(b + 1, blocks.size()) << where;
                EXPECT_EQ(blocks[b + 1].Type, TPaperBlock::GrandRows) << where;
                ++grand;
            }
        }
        EXPECT_LE(used, linesPerPage) << where;
    }
    for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(next[k], rows[k]) << "schedule " << k + 1;
        EXPECT_EQ(totals[k], rows[k] > 0 ? 1 : 0) << "schedule " << k + 1;
    }
    EXPECT_EQ(grand, 1);
    const auto sections = std::count_if(rows.begin(), rows.end(), [](std::size_t n) { return n > 0; });
    EXPECT_EQ(pages.GrandLines(), 2 + static_cast<int>(sections) + 1);
}

TEST(WorkingPaperPagesTest, EveryLayoutKeepsItsRules)
{
    constexpr int kLines = 30;
    const std::vector<std::vector<std::size_t>> cases = {
        {0, 0, 0, 0, 0, 0},  // nothing but the summary
        {1, 0, 0, 0, 0, 0},  // a lone asset
        {27, 0, 0, 0, 0, 0}, // heading, titles, assets and total fill the page exactly
        {28, 0, 0, 0, 0, 0}, // one asset too many: the last goes over with the total
        {29, 0, 0, 0, 0, 0},
        {56, 0, 0, 0, 0, 0},     // two pages exactly
        {25, 1, 0, 0, 0, 0},     // the second section starts at the foot: moved to the next page
        {24, 2, 3, 4, 5, 6},     // every schedule
        {0, 0, 0, 0, 0, 1},      // only the last schedule
        {3, 3, 3, 3, 3, 3},      // the summary still fits after small sections
        {100000, 0, 0, 0, 0, 0}, // a large register
        {40000, 30000, 10000, 10000, 5000, 5000},
    };
    for (const std::vector<std::size_t>& rows : cases) {
        SCOPED_TRACE(::testing::PrintToString(rows));
        ExpectSoundLayout(rows, kLines);
    }
}

TEST(WorkingPaperPagesTest, PagesAreFilledRatherThanSpread)
{
    // 100,000 assets at 30 lines a page carry 28 assets a page (heading and titles repeat).
    const WorkingPaperPages large({100000, 0, 0, 0, 0, 0}, 30);
    EXPECT_EQ(large.PageCount(), 100000u / 28 + 1);
    // Small sections share a page with the summary.
    const WorkingPaperPages small({3, 0, 2, 0, 0, 1}, 30);
    EXPECT_EQ(small.PageCount(), 1u);
}

} // namespace
} // namespace rendo
