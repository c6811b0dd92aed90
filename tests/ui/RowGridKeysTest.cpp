/*
 * Sends real key clicks to a shown table view and checks where the current row and the selection
 * land after RowGridKeys::Install. The fixture starts each test on row 30, so Home, End and the
 * page keys all have room to move. Expected rows follow from its 60 rows of 20 pixels.
 */
#include "ui/RowGridKeys.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace rendo {
namespace {

// A row-selecting grid of 60 rows, about ten of them in view, the current cell in column 1.
class RowGridKeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_model.setRowCount(60);
        m_model.setColumnCount(3);
        m_view.setModel(&m_model);
        m_view.setSelectionBehavior(QAbstractItemView::SelectRows);
        m_view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        m_view.verticalHeader()->setDefaultSectionSize(20);
        m_view.resize(300, 240);
        RowGridKeys::Install(&m_view);
        m_view.show();
        // Page size and visualRect depend on the laid-out viewport, so no key is sent before the
        // window is up.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_view));
        m_view.setCurrentIndex(m_model.index(30, 1));
    }

    int row() const { return m_view.currentIndex().row(); }

    // Declared before the view, which does not own it, so the view is destroyed first.
    QStandardItemModel m_model;
    QTableView m_view;
};

TEST_F(RowGridKeysTest, HomeAndEndGoToTheFirstAndLastRowWithOrWithoutCtrl)
{
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int row;
    } cases[] = {
        {Qt::Key_Home, Qt::NoModifier, 0},
        {Qt::Key_End, Qt::NoModifier, 59},
        {Qt::Key_Home, Qt::ControlModifier, 0},
        {Qt::Key_End, Qt::ControlModifier, 59},
    };
    for (const auto& c : cases) {
        // Back to the middle, so no case starts from the row the previous one reached.
        m_view.setCurrentIndex(m_model.index(30, 1));
        QTest::keyClick(&m_view, c.key, c.modifiers);
        EXPECT_EQ(row(), c.row) << c.key << " " << c.modifiers;
        EXPECT_EQ(m_view.currentIndex().column(), 1) << "the column stays";
        EXPECT_EQ(m_view.selectionModel()->selectedRows().size(), 1);
        EXPECT_TRUE(m_view.selectionModel()->isRowSelected(c.row, {}));
        EXPECT_TRUE(m_view.viewport()->rect().intersects(m_view.visualRect(m_view.currentIndex()))) << "in view";
    }
}

TEST_F(RowGridKeysTest, ShiftEndSelectsTheRowsToTheLast)
{
    QTest::keyClick(&m_view, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(row(), 59);
    // Rows 30 to 59, both ends included: 59 - 30 + 1 = 30.
    EXPECT_EQ(m_view.selectionModel()->selectedRows().size(), 30);
    EXPECT_TRUE(m_view.selectionModel()->isRowSelected(30, {}));
}

TEST_F(RowGridKeysTest, PageKeysMoveAPageOfRows)
{
    const int page = m_view.viewport()->height() / 20;
    QTest::keyClick(&m_view, Qt::Key_PageDown);
    // The division drops a partly visible row, hence the tolerance of one: a 210 pixel viewport
    // gives 10 and accepts rows 39 to 41.
    EXPECT_NEAR(row(), 30 + page, 1);
    QTest::keyClick(&m_view, Qt::Key_PageUp);
    EXPECT_NEAR(row(), 30, 1);
    QTest::keyClick(&m_view, Qt::Key_Home);
    QTest::keyClick(&m_view, Qt::Key_PageUp);
    EXPECT_EQ(row(), 0) << "Page Up on the first row stays";
}

TEST_F(RowGridKeysTest, AnEmptyGridTakesTheKeysQuietly)
{
    // Removing the rows also takes away the current index set in SetUp.
    m_model.setRowCount(0);
    QTest::keyClick(&m_view, Qt::Key_End);
    EXPECT_FALSE(m_view.currentIndex().isValid());
}

} // namespace
} // namespace rendo
