#pragma once

#include <cstddef>
#include <vector>

namespace rendo {

// One piece of a page of the working paper, in the order drawn from the top of the body.
struct TPaperBlock
{
    enum Kind
    {
        Heading,      // the schedule's name (Continued: a section carried over from the page before)
        ColumnTitles, // the titles of the asset columns
        Rows,         // assets First .. First + Count - 1 of the schedule
        Totals,       // the schedule's total line
        GrandTitle,   // the heading and column titles of the closing summary
        GrandRows,    // the summary's lines, one per schedule with rows, and the grand total
        Gap,          // a blank line between two sections
    };
    Kind Type = Rows;
    int Schedule = 0; // 1..6; 0 for the closing summary
    std::size_t First = 0;
    std::size_t Count = 0;
    bool Continued = false;
};

// The pages of the working paper, worked out from the number of assets of each schedule before
// anything is drawn, so that every page can say "n / N". The body of a page holds linesPerPage
// lines of equal height; a heading, the column titles, an asset, a total and a gap take one line
// each, the closing summary two lines of titles and one line per schedule and for the grand total.
// A section starts on a new page unless its heading, titles, first asset (and, for one asset, its
// total) fit; a section carried over repeats its heading and titles; a total is never alone under
// the titles when the section has more than one asset; the closing summary is never split.
class WorkingPaperPages
{
public:
    // rowsOfSchedule[k - 1]: the assets of schedule k (six entries); schedules without assets have
    // no section. linesPerPage is at least 12 (the summary and its titles fit on any page).
    WorkingPaperPages(const std::vector<std::size_t>& rowsOfSchedule, int linesPerPage);

    std::size_t PageCount() const { return m_pages.size(); }
    const std::vector<TPaperBlock>& Page(std::size_t index) const { return m_pages[index]; }
    // Lines the closing summary takes: its titles, one line per schedule with assets, the grand total.
    int GrandLines() const { return m_grandLines; }

private:
    void newPage();
    int freeLines() const { return m_linesPerPage - m_used; }
    void place(TPaperBlock block, int lines);
    void placeSection(int schedule, std::size_t rows);

    int m_linesPerPage = 0;
    int m_used = 0;
    int m_grandLines = 0;
    std::vector<std::vector<TPaperBlock>> m_pages;
};

} // namespace rendo
