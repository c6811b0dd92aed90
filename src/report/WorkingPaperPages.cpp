#include "WorkingPaperPages.h"

#include <algorithm>

namespace rendo {

WorkingPaperPages::WorkingPaperPages(const std::vector<std::size_t>& rowsOfSchedule, int linesPerPage)
    : m_linesPerPage(std::max(linesPerPage, 12))
{
    m_pages.emplace_back();
    int sections = 0;
    for (std::size_t k = 0; k < rowsOfSchedule.size(); ++k) {
        if (rowsOfSchedule[k] > 0) {
            placeSection(static_cast<int>(k) + 1, rowsOfSchedule[k]);
            ++sections;
        }
    }
    m_grandLines = 2 + sections + 1;
    const int gap = m_used > 0 ? 1 : 0;
    if (freeLines() < gap + m_grandLines) {
        newPage();
    } else if (gap > 0) {
        place({TPaperBlock::Gap}, 1);
    }
    place({TPaperBlock::GrandTitle}, 2);
    place({TPaperBlock::GrandRows, 0, 0, static_cast<std::size_t>(sections) + 1}, sections + 1);
}

// Starts the next page.
void WorkingPaperPages::newPage()
{
    m_pages.emplace_back();
    m_used = 0;
}

// Puts a block on the current page.
void WorkingPaperPages::place(TPaperBlock block, int lines)
{
    m_pages.back().push_back(block);
    m_used += lines;
}

// One schedule's section: heading, titles, its assets over as many pages as they need, its total.
void WorkingPaperPages::placeSection(int schedule, std::size_t rows)
{
    const int gap = m_used > 0 ? 1 : 0;
    // A lone asset keeps its total beside it.
    const int start = 2 + 1 + (rows == 1 ? 1 : 0);
    if (freeLines() < gap + start) {
        newPage();
    } else if (gap > 0) {
        place({TPaperBlock::Gap, schedule}, 1);
    }
    place({TPaperBlock::Heading, schedule}, 1);
    place({TPaperBlock::ColumnTitles, schedule}, 1);
    std::size_t first = 0;
    for (;;) {
        const std::size_t remaining = rows - first;
        const std::size_t free = static_cast<std::size_t>(std::max(freeLines(), 0));
        if (remaining + 1 <= free) {
            place({TPaperBlock::Rows, schedule, first, remaining}, static_cast<int>(remaining));
            place({TPaperBlock::Totals, schedule}, 1);
            return;
        }
        std::size_t count = std::min(remaining, free);
        if (count == remaining) {
            // The total would stand alone on the next page: the last asset goes with it.
            --count;
        }
        if (count > 0) {
            place({TPaperBlock::Rows, schedule, first, count}, static_cast<int>(count));
            first += count;
        }
        newPage();
        place({TPaperBlock::Heading, schedule, 0, 0, true}, 1);
        place({TPaperBlock::ColumnTitles, schedule}, 1);
    }
}

} // namespace rendo
