/*
 * Checks how TxWizard steps through named pages with a Next and a Back button, and what it tells
 * its owner on the way. The fixture builds a window with the wizard, two buttons and two labels; a
 * test adds pages, then usually calls Wire, which assigns the widgets and installs handlers. The
 * handlers go through Record, which appends a snapshot of the wizard to m_raised, so a test can
 * compare both the result of a click and the moment of each event. Pages come before Wire because
 * the Next caption is chosen when the button is assigned.
 */
#include "ui/TxWizard.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace rendo {
namespace {

// The wizard's default captions, repeated here as the expected values. The ampersand marks the
// shortcut letter and stays in what text() returns, so the comparisons include it.
const QString kNextCap = QStringLiteral("次へ(&N) >");
const QString kFinCap = QStringLiteral("完了(&F)");
const QString kBackCap = QStringLiteral("< 戻る(&B)");

// What an event handler saw.
struct Raised
{
    // A Next click on an allowed step gives Clicking, then Click; a refused one gives Clicking
    // alone. Back gives a single BackClick.
    enum Kind
    {
        Clicking,
        Click,
        BackClick
    };
    Kind kind;
    // Compared as an address and not followed. Null when the wizard has no button assigned at the
    // time of the event.
    QObject* sender;
    // OnBackClick carries no such flag, so BackClick records hold false.
    bool final;
    int pageIndex;    // when it was raised
    QString nextText; // the Next button's caption when it was raised
};

// The owner's window: a wizard with pages "page1".."pageN", its two buttons and two labels.
class TxWizardTest : public ::testing::Test
{
protected:
    // The window is the parent of the wizard, buttons and labels and deletes them, so the raw
    // pointers own nothing. It is never shown, which is why the tests ask isHidden(), the button's
    // own state, and not isVisible(), which would be false throughout.
    void SetUp() override
    {
        m_window = std::make_unique<QWidget>();
        m_wizard = new TxWizard(m_window.get());
        m_wizard->setObjectName(QStringLiteral("Wizard1"));
        m_next = new QPushButton(m_window.get());
        m_next->setObjectName(QStringLiteral("btnNext"));
        m_back = new QPushButton(m_window.get());
        m_back->setObjectName(QStringLiteral("btnBack"));
        m_header = new QLabel(QStringLiteral("(header)"), m_window.get());
        m_info = new QLabel(QStringLiteral("(info)"), m_window.get());
    }

    // Names count from 1 but indexes from 0, so "page3" is at index 2. The pages are handed to the
    // wizard without a parent and nothing here deletes them.
    void AddPages(int count)
    {
        for (int i = 1; i <= count; ++i) {
            m_wizard->AddPage(QStringLiteral("page%1").arg(i), new QWidget);
        }
    }

    // Assigns the buttons and labels and records the events; refuse decides OnNextClicking.
    void Wire()
    {
        // The widgets are assigned before the handlers, so m_raised holds nothing from the
        // assignment itself.
        m_wizard->SetNextButton(m_next);
        m_wizard->SetBackButton(m_back);
        m_wizard->SetLblHeader(m_header);
        m_wizard->SetLblInfo(m_info);
        m_wizard->OnNextClicking = [this](QObject* sender, bool final, bool& allow) {
            // The permission arrives as true, so a handler that leaves it alone lets the step
            // happen.
            EXPECT_TRUE(allow);
            Record(Raised::Clicking, sender, final);
            // m_refuse is read at each click, so a test can switch between refusing and allowing
            // without wiring again.
            allow = !m_refuse;
        };
        m_wizard->OnNextClick = [this](QObject* sender, bool final) { Record(Raised::Click, sender, final); };
        m_wizard->OnBackClick = [this](QObject* sender) { Record(Raised::BackClick, sender, false); };
    }

    // Reads the page index and caption live, while the handler runs; that is how a test tells an
    // event raised before the step from one raised after it. m_next must point to a living button
    // whenever an event can arrive.
    void Record(Raised::Kind kind, QObject* sender, bool final)
    {
        m_raised.push_back({kind, sender, final, m_wizard->PageIndex(), m_next->text()});
    }

    // Owns the widgets below as their Qt parent.
    std::unique_ptr<QWidget> m_window;
    TxWizard* m_wizard = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_back = nullptr;
    QLabel* m_header = nullptr;
    QLabel* m_info = nullptr;
    // Answer to the next OnNextClicking: true forbids the step.
    bool m_refuse = false;
    // Events in the order they were raised. Tests clear it before a click whose events they count.
    std::vector<Raised> m_raised;
};

// Covers three states in turn: a new wizard, one that has pages and lines but no widgets, and one
// that is wired.
TEST_F(TxWizardTest, DefaultsAndAssignedButtonsAndLabels)
{
    EXPECT_EQ(m_wizard->NextButtonCap(), kNextCap);
    EXPECT_EQ(m_wizard->NextButtonFinCap(), kFinCap);
    EXPECT_EQ(m_wizard->BackButtonCap(), kBackCap);
    EXPECT_EQ(m_wizard->NextButton(), nullptr);
    EXPECT_EQ(m_wizard->BackButton(), nullptr);
    EXPECT_EQ(m_wizard->LblHeader(), nullptr);
    EXPECT_EQ(m_wizard->LblInfo(), nullptr);
    EXPECT_TRUE(m_wizard->HeaderCaption().isEmpty());
    EXPECT_TRUE(m_wizard->InfoCaption().isEmpty());
    EXPECT_EQ(m_wizard->PageCount(), 0);
    // -1 stands for "no page" as long as the wizard is empty; the first page added becomes index
    // 0.
    EXPECT_EQ(m_wizard->PageIndex(), -1);
    EXPECT_EQ(m_wizard->ActivePage(), QString());

    AddPages(3);
    QStringList header{QStringLiteral("見出し1"), QStringLiteral("見出し2")};
    m_wizard->SetHeaderCaption(header);
    m_wizard->SetInfoCaption({QStringLiteral("説明1")});
    header[0] = QStringLiteral("changed"); // the wizard holds its own copy
    EXPECT_EQ(m_header->text(), QStringLiteral("(header)")) << "assigning the lines shows nothing yet";

    Wire();
    EXPECT_EQ(m_wizard->NextButton(), m_next);
    EXPECT_EQ(m_wizard->BackButton(), m_back);
    // Three pages with the first one visible: there is a page ahead, so Next does not say
    // "finish", and none behind, so Back is hidden.
    EXPECT_EQ(m_next->text(), kNextCap);
    EXPECT_EQ(m_back->text(), kBackCap);
    EXPECT_TRUE(m_back->isHidden());
    EXPECT_FALSE(m_next->isHidden());
    EXPECT_EQ(m_header->text(), QStringLiteral("見出し1"));
    EXPECT_EQ(m_info->text(), QStringLiteral("説明1"));
    EXPECT_TRUE(m_raised.empty());
}

// The Next caption on assignment: "finish" only for a wizard of exactly one page.
TEST_F(TxWizardTest, NextCaptionOnAssignmentDependsOnPageCount)
{
    // With two or more pages the visible first page is not the last one. An empty wizard keeps the
    // ordinary caption too, so a check for "at most one page" would fail on the first row.
    const struct
    {
        int pages;
        QString caption;
    } cases[] = {{0, kNextCap}, {1, kFinCap}, {2, kNextCap}, {10, kNextCap}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pages);
        // A new wizard for each row, as the caption is settled by the page count at the moment of
        // assignment.
        TxWizard wizard;
        for (int i = 0; i < c.pages; ++i) {
            wizard.AddPage(QStringLiteral("p%1").arg(i), new QWidget);
        }
        // Declared after the wizard, so it is destroyed first, while still assigned.
        QPushButton next;
        wizard.SetNextButton(&next);
        EXPECT_EQ(next.text(), c.caption);
    }
}

// Two pages are enough to show each caption: "Next" on index 0, "Done" after one step to index 1,
// and "Next" again after Back.
TEST_F(TxWizardTest, CaptionsSetBeforeAssignmentAreUsed)
{
    AddPages(2);
    m_wizard->SetNextButtonCap(QStringLiteral("Next"));
    m_wizard->SetNextButtonFinCap(QStringLiteral("Done"));
    m_wizard->SetBackButtonCap(QStringLiteral("Back"));
    Wire();
    EXPECT_EQ(m_next->text(), QStringLiteral("Next"));
    EXPECT_EQ(m_back->text(), QStringLiteral("Back"));
    QTest::mouseClick(m_next, Qt::LeftButton);
    EXPECT_EQ(m_next->text(), QStringLiteral("Done"));
    m_back->click();
    EXPECT_EQ(m_next->text(), QStringLiteral("Next"));
}

// Each row is the state expected after one more click. With three pages the index goes 0, 1, 2 and
// then stays at 2 for the third and fourth click.
TEST_F(TxWizardTest, ForwardThroughAllPagesThenFinalClick)
{
    AddPages(3);
    m_wizard->SetHeaderCaption({QStringLiteral("H1"), QStringLiteral("H2"), QStringLiteral("H3")});
    m_wizard->SetInfoCaption({QStringLiteral("I1"), QStringLiteral("I2"), QStringLiteral("I3")});
    Wire();

    // The second row shows the difference between caption and flag: that click arrives on the last
    // page, so the caption turns to "finish", but it still made a step and is not final. A click
    // is final when it starts on the last page.
    const struct
    {
        int index;
        QString page;
        QString nextText;
        QString header;
        QString info;
        bool final;
    } steps[] = {
        {1, QStringLiteral("page2"), kNextCap, QStringLiteral("H2"), QStringLiteral("I2"), false},
        {2, QStringLiteral("page3"), kFinCap, QStringLiteral("H3"), QStringLiteral("I3"), false},
        // on the last page the click stays there and is final
        {2, QStringLiteral("page3"), kFinCap, QStringLiteral("H3"), QStringLiteral("I3"), true},
        {2, QStringLiteral("page3"), kFinCap, QStringLiteral("H3"), QStringLiteral("I3"), true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.page.toStdString() + (s.final ? " final" : ""));
        // Taken before the click, to be compared with the index in the Clicking snapshot. For the
        // first click that is 0, while the Click snapshot holds 1.
        const int before = m_wizard->PageIndex();
        m_raised.clear();
        QTest::mouseClick(m_next, Qt::LeftButton);
        EXPECT_EQ(m_wizard->PageIndex(), s.index);
        EXPECT_EQ(m_wizard->ActivePage(), s.page);
        EXPECT_EQ(m_next->text(), s.nextText);
        EXPECT_EQ(m_header->text(), s.header);
        EXPECT_EQ(m_info->text(), s.info);
        EXPECT_FALSE(m_back->isHidden());
        // ASSERT rather than EXPECT, because the lines below index into the vector and would read
        // past its end if an event were absent.
        ASSERT_EQ(m_raised.size(), 2u);
        // asked first, on the page the click was made on, and never told it is final
        EXPECT_EQ(m_raised[0].kind, Raised::Clicking);
        EXPECT_EQ(m_raised[0].sender, m_next);
        EXPECT_FALSE(m_raised[0].final);
        EXPECT_EQ(m_raised[0].pageIndex, before);
        // told afterwards, once the step and the caption are done
        EXPECT_EQ(m_raised[1].kind, Raised::Click);
        EXPECT_EQ(m_raised[1].sender, m_next);
        EXPECT_EQ(m_raised[1].final, s.final);
        EXPECT_EQ(m_raised[1].pageIndex, s.index);
        EXPECT_EQ(m_raised[1].nextText, s.nextText);
    }
}

// Starts on the last of three pages and goes back three times: index 2, 1, 0 and again 0. The
// third Back cannot move but still raises its event.
TEST_F(TxWizardTest, BackToTheFirstPageAndBeyond)
{
    AddPages(3);
    m_wizard->SetHeaderCaption({QStringLiteral("H1"), QStringLiteral("H2"), QStringLiteral("H3")});
    Wire();
    QTest::mouseClick(m_next, Qt::LeftButton);
    QTest::mouseClick(m_next, Qt::LeftButton);
    // The rows below only make sense from the last page, so the test stops here if the two clicks
    // did not get there.
    ASSERT_EQ(m_wizard->PageIndex(), 2);
    ASSERT_EQ(m_next->text(), kFinCap);
    m_raised.clear();

    const struct
    {
        int index;
        QString header;
        bool backHidden;
    } steps[] = {
        {1, QStringLiteral("H2"), false},
        {0, QStringLiteral("H1"), true},
        {0, QStringLiteral("H1"), true}, // on the first page: only hides the button
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.index);
        m_raised.clear();
        m_back->click(); // hidden on the first page, so no mouse click there
        EXPECT_EQ(m_wizard->PageIndex(), s.index);
        EXPECT_EQ(m_header->text(), s.header);
        // The first step back leaves the last page, which restores the ordinary caption; the later
        // ones keep it.
        EXPECT_EQ(m_next->text(), kNextCap);
        EXPECT_EQ(m_back->isHidden(), s.backHidden);
        ASSERT_EQ(m_raised.size(), 1u) << "Back never asks";
        EXPECT_EQ(m_raised[0].kind, Raised::BackClick);
        EXPECT_EQ(m_raised[0].sender, m_back);
        // The index recorded is the one after the step, so BackClick, like Click, is raised once
        // the move is done.
        EXPECT_EQ(m_raised[0].pageIndex, s.index);
    }

    // forward again: Back shows after the first step
    QTest::mouseClick(m_next, Qt::LeftButton);
    EXPECT_EQ(m_wizard->PageIndex(), 1);
    EXPECT_FALSE(m_back->isHidden());
}

// Back without a page behind must not run the code that follows a real step. The foreign caption
// and the signal counter would both give that away.
TEST_F(TxWizardTest, BackOnTheFirstPageOnlyHidesTheButton)
{
    AddPages(3);
    Wire();
    m_back->show(); // as if the owner had shown it
    // A marker text: rewriting the caption, even with the right default, would replace it.
    m_next->setText(QStringLiteral("owner's"));
    int changes = 0;
    // Connected after the pages are added, since adding the first page emits PageChanged as well.
    QObject::connect(m_wizard, &TxWizard::PageChanged, [&] { ++changes; });

    m_back->click();
    EXPECT_TRUE(m_back->isHidden());
    EXPECT_EQ(m_wizard->PageIndex(), 0);
    EXPECT_EQ(m_next->text(), QStringLiteral("owner's"));
    EXPECT_EQ(changes, 0);
    ASSERT_EQ(m_raised.size(), 1u);
    EXPECT_EQ(m_raised[0].kind, Raised::BackClick);
}

// A refused step changes nothing, on any page, and is not reported as a click. On the page
// before the last this keeps the Next caption until a step is allowed.
TEST_F(TxWizardTest, RefusedNextChangesNothing)
{
    AddPages(3);
    m_wizard->SetHeaderCaption({QStringLiteral("H1"), QStringLiteral("H2"), QStringLiteral("H3")});
    Wire();
    int changes = 0;
    QObject::connect(m_wizard, &TxWizard::PageChanged, [&] { ++changes; });

    // On index 0 the refusal comes straight away; for 1 and 2 an allowed click first moves there.
    // Each pass then compares the state before and after one refused click.
    for (int page : {0, 1, 2}) {
        SCOPED_TRACE(page);
        if (page > 0) {
            m_refuse = false;
            QTest::mouseClick(m_next, Qt::LeftButton);
            ASSERT_EQ(m_wizard->PageIndex(), page);
        }
        const QString nextText = m_next->text();
        const bool backHidden = m_back->isHidden();
        const QString header = m_header->text();
        // The allowed steps raise the counter too, so only the difference across the refused click
        // counts.
        const int changesBefore = changes;
        m_raised.clear();
        m_refuse = true;

        QTest::mouseClick(m_next, Qt::LeftButton);
        EXPECT_EQ(m_wizard->PageIndex(), page);
        EXPECT_EQ(m_next->text(), nextText);
        EXPECT_EQ(m_back->isHidden(), backHidden);
        EXPECT_EQ(m_header->text(), header);
        EXPECT_EQ(changes, changesBefore);
        ASSERT_EQ(m_raised.size(), 1u) << "no OnNextClick";
        EXPECT_EQ(m_raised[0].kind, Raised::Clicking);
        EXPECT_FALSE(m_raised[0].final);
        // Index 1 is the page before the last. Comparing with nextText alone would also pass if
        // the caption had turned to "finish" on arrival, so the value itself is pinned here.
        if (page == 1) {
            EXPECT_EQ(m_next->text(), kNextCap);
        }
    }
}

// The owner removes pages after assigning the buttons; the captions stay as they were.
TEST_F(TxWizardTest, ReducedToOnePageAfterAssignment)
{
    // After the removals index 0 is both the first and the last page, while the button still shows
    // the caption chosen for three pages.
    AddPages(3);
    Wire();
    ASSERT_TRUE(m_wizard->RemovePage(QStringLiteral("page2")));
    ASSERT_TRUE(m_wizard->RemovePage(QStringLiteral("page3")));
    ASSERT_EQ(m_wizard->PageCount(), 1);
    EXPECT_EQ(m_next->text(), kNextCap) << "not re-evaluated on removal";

    // The click finds no page ahead, so it is final at once and leaves the index at 0, and it sets
    // the caption that the removals had left alone. Back stays hidden, as there is nothing behind.
    QTest::mouseClick(m_next, Qt::LeftButton);
    EXPECT_EQ(m_next->text(), kFinCap);
    EXPECT_EQ(m_wizard->PageIndex(), 0);
    EXPECT_TRUE(m_back->isHidden());
    ASSERT_EQ(m_raised.size(), 2u);
    EXPECT_FALSE(m_raised[0].final);
    EXPECT_TRUE(m_raised[1].final);

    m_raised.clear();
    m_back->click();
    EXPECT_TRUE(m_back->isHidden());
    EXPECT_EQ(m_next->text(), kFinCap) << "no step back, so the caption stays";
    ASSERT_EQ(m_raised.size(), 1u);
    EXPECT_EQ(m_raised[0].kind, Raised::BackClick);
}

TEST_F(TxWizardTest, RemovedPagesAreSkippedAndTheLastRemainingPageIsFinal)
{
    // Taking seven of ten pages away leaves page1, page4 and page10 at indexes 0, 1 and 2. Two
    // clicks reach page10 and the third stays on it.
    AddPages(10);
    for (int i : {2, 3, 5, 6, 7, 8, 9}) {
        ASSERT_TRUE(m_wizard->RemovePage(QStringLiteral("page%1").arg(i)));
    }
    Wire();
    QStringList seen{m_wizard->ActivePage()};
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(m_next, Qt::LeftButton);
        seen << m_wizard->ActivePage();
    }
    EXPECT_EQ(seen, (QStringList{"page1", "page4", "page10", "page10"}));
    // Each click adds two records, so the odd places hold the Click events: place 3 belongs to the
    // click that arrived on page10, place 5 to the one made there.
    ASSERT_EQ(m_raised.size(), 6u);
    EXPECT_FALSE(m_raised[3].final);
    EXPECT_TRUE(m_raised[5].final);
}

// Fewer lines than pages: a page without a line leaves the label as it is, both ways.
TEST_F(TxWizardTest, MissingCaptionLinesLeaveTheLabels)
{
    // Index 3 has no line in either list and index 2 has no header. What a label shows on such a
    // page is whatever the page visited before left in it.
    AddPages(4);
    m_wizard->SetHeaderCaption({QStringLiteral("H1"), QStringLiteral("H2")});
    m_wizard->SetInfoCaption({QStringLiteral("I1"), QString(), QStringLiteral("I3")});
    Wire();

    // Going forward, the header stops at "H2" from index 1 on. The info line is cleared at 1, set
    // to "I3" at 2 and kept at 3; on the way back it is cleared again at 1.
    const struct
    {
        bool forward;
        int index;
        QString header;
        QString info;
    } steps[] = {
        {true, 1, QStringLiteral("H2"), QString()}, // an empty line is a line
        {true, 2, QStringLiteral("H2"), QStringLiteral("I3")},
        {true, 3, QStringLiteral("H2"), QStringLiteral("I3")},
        {false, 2, QStringLiteral("H2"), QStringLiteral("I3")},
        {false, 1, QStringLiteral("H2"), QString()},
        {false, 0, QStringLiteral("H1"), QStringLiteral("I1")},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.index);
        if (s.forward) {
            QTest::mouseClick(m_next, Qt::LeftButton);
        } else {
            m_back->click();
        }
        EXPECT_EQ(m_wizard->PageIndex(), s.index);
        EXPECT_EQ(m_header->text(), s.header);
        EXPECT_EQ(m_info->text(), s.info);
    }

    // a label assigned while on a page without a line keeps its text
    m_wizard->SetPageIndex(3);
    // Index 3 has no header line, so the assignment has nothing to write. On a page with a line
    // the label would be filled at once, as Wire shows.
    QLabel other(QStringLiteral("keep"));
    m_wizard->SetLblHeader(&other);
    EXPECT_EQ(other.text(), QStringLiteral("keep"));
}

// Goes through three stages on one wizard: replacing Next, replacing Back, then deleting assigned
// widgets. Each stage relies on the page index the previous one left.
TEST_F(TxWizardTest, ReassignedAndDestroyedWidgetsAreLeftAlone)
{
    AddPages(3);
    m_wizard->SetHeaderCaption({QStringLiteral("H1"), QStringLiteral("H2"), QStringLiteral("H3")});
    Wire();

    QPushButton newNext;
    m_wizard->SetNextButton(&newNext);
    QTest::mouseClick(m_next, Qt::LeftButton);
    EXPECT_EQ(m_wizard->PageIndex(), 0) << "the old button no longer steps";
    // The old button raises no event either, not even the question before a step.
    EXPECT_TRUE(m_raised.empty());
    QTest::mouseClick(&newNext, Qt::LeftButton);
    EXPECT_EQ(m_wizard->PageIndex(), 1);
    ASSERT_EQ(m_raised.size(), 2u);
    // The sender follows the assignment: it is the new button, not the one that was wired first.
    EXPECT_EQ(m_raised[1].sender, &newNext);

    // assigning the same button twice still steps once per click
    m_wizard->SetNextButton(&newNext);
    QTest::mouseClick(&newNext, Qt::LeftButton);
    EXPECT_EQ(m_wizard->PageIndex(), 2);

    QPushButton newBack;
    m_wizard->SetBackButton(&newBack);
    // This button has no parent and was never shown, and assigning it on index 2 does not show it.
    EXPECT_TRUE(newBack.isHidden());
    m_back->click();
    EXPECT_EQ(m_wizard->PageIndex(), 2);
    // click() works on a hidden button, so Back can be tried without showing it.
    newBack.click();
    EXPECT_EQ(m_wizard->PageIndex(), 1);

    // destroyed buttons and labels: the wizard forgets them and still steps
    m_wizard->SetNextButton(m_next);
    // The fixture's own buttons are assigned again so that the deletions below hit widgets the
    // wizard currently holds.
    m_wizard->SetBackButton(m_back);
    // Deleting a child takes it out of its parent's list, so the window does not delete it a
    // second time. m_back and m_header dangle from here on and must not be used again.
    delete m_next;
    delete m_back;
    delete m_header;
    m_next = &newNext; // Record reads the caption from here
    EXPECT_EQ(m_wizard->NextButton(), nullptr);
    EXPECT_EQ(m_wizard->BackButton(), nullptr);
    EXPECT_EQ(m_wizard->LblHeader(), nullptr);
    m_raised.clear();
    m_wizard->Next();
    EXPECT_EQ(m_wizard->PageIndex(), 2);
    m_wizard->Back();
    EXPECT_EQ(m_wizard->PageIndex(), 1);
    // Next gives Clicking and Click, Back gives BackClick. The events still arrive without
    // buttons, with a null sender.
    ASSERT_EQ(m_raised.size(), 3u);
    EXPECT_EQ(m_raised[1].sender, nullptr);
    EXPECT_EQ(m_raised[2].sender, nullptr);
}

// Called by the owner rather than through a click, the assigned button stands as the sender.
TEST_F(TxWizardTest, DirectCallsUseTheAssignedButtons)
{
    // Next() and Back() take the same path as the buttons, including the question before the step,
    // hence three records for two calls.
    AddPages(2);
    Wire();
    m_wizard->Next();
    EXPECT_EQ(m_wizard->PageIndex(), 1);
    EXPECT_EQ(m_next->text(), kFinCap);
    EXPECT_FALSE(m_back->isHidden());
    m_wizard->Back();
    EXPECT_EQ(m_wizard->PageIndex(), 0);
    EXPECT_TRUE(m_back->isHidden());
    ASSERT_EQ(m_raised.size(), 3u);
    for (const Raised& r : m_raised) {
        EXPECT_EQ(r.sender, r.kind == Raised::BackClick ? static_cast<QObject*>(m_back) : m_next);
    }

    // without events and buttons a step still works
    TxWizard bare;
    // With no handler installed nobody can refuse, so the step counts as allowed.
    bare.AddPage(QStringLiteral("a"), new QWidget);
    bare.AddPage(QStringLiteral("b"), new QWidget);
    bare.Next();
    EXPECT_EQ(bare.PageIndex(), 1);
    bare.Back();
    EXPECT_EQ(bare.PageIndex(), 0);
}

// Needs no buttons, so it uses a wizard of its own. The page order and the two counters carry over
// from one block to the next.
TEST(TxWizardPages, AddInsertRemoveAndSelectByName)
{
    TxWizard wizard;
    int signalled = 0;
    int called = 0;
    QObject* calledSender = nullptr;
    // The signal and the callback report the same event and must stay in step. Both are hooked up
    // before the first page is added, because that already raises them.
    QObject::connect(&wizard, &TxWizard::PageChanged, [&] { ++signalled; });
    wizard.OnPageChanged = [&](QObject* sender) {
        ++called;
        calledSender = sender;
    };

    EXPECT_EQ(wizard.AddPage(QStringLiteral("page1"), new QWidget), 0);
    EXPECT_EQ(wizard.PageIndex(), 0);
    EXPECT_EQ(signalled, 1) << "the first page becomes visible";
    EXPECT_EQ(called, 1);
    EXPECT_EQ(calledSender, &wizard);

    auto* named = new QWidget;
    named->setObjectName(QStringLiteral("page3"));
    // This overload takes the name from the widget's objectName.
    EXPECT_EQ(wizard.AddPage(named), 1);
    auto* inserted = new QWidget;
    // Inserting at 1 pushes page3 from index 1 to 2. The name given here is written into the
    // widget's objectName.
    EXPECT_EQ(wizard.InsertPage(1, QStringLiteral("page2"), inserted), 1);
    EXPECT_EQ(inserted->objectName(), QStringLiteral("page2"));
    auto* designed = new QWidget; // as a form adds it, through the base class
    designed->setObjectName(QStringLiteral("page4"));
    wizard.addWidget(designed);
    EXPECT_EQ(wizard.PageCount(), 4);
    // A page added past AddPage is still found by its objectName.
    EXPECT_EQ(wizard.IndexOfPage(QStringLiteral("page4")), 3);
    EXPECT_EQ(wizard.Page(QStringLiteral("page2")), inserted);
    EXPECT_EQ(signalled, 1) << "adding behind the visible page shows nothing new";

    // names must say which page they mean
    QWidget orphan;
    // One reason for refusal per row: a name already in use, an empty name, no widget, and a
    // widget that is already a page.
    const struct
    {
        QString name;
        QWidget* page;
    } refused[] = {{QStringLiteral("page2"), &orphan},
                   {QString(), &orphan},
                   {QStringLiteral("x"), nullptr},
                   {QStringLiteral("again"), inserted}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name.toStdString());
        EXPECT_EQ(wizard.AddPage(r.name, r.page), -1);
    }
    // A refused page stays with the caller. This matters here, as orphan lives on the stack and
    // must not get an owner that deletes it.
    EXPECT_EQ(orphan.parent(), nullptr);
    // The refused second name did not overwrite the first one.
    EXPECT_EQ(inserted->objectName(), QStringLiteral("page2"));
    EXPECT_EQ(wizard.PageCount(), 4);

    EXPECT_TRUE(wizard.SetActivePage(QStringLiteral("page3")));
    EXPECT_EQ(wizard.PageIndex(), 2);
    EXPECT_EQ(wizard.ActivePage(), QStringLiteral("page3"));
    EXPECT_EQ(signalled, 2);
    EXPECT_TRUE(wizard.SetPageIndex(3));
    EXPECT_EQ(wizard.ActivePage(), QStringLiteral("page4"));
    EXPECT_EQ(signalled, 3);
    EXPECT_EQ(called, 3);
    // With four pages the valid indexes are 0 to 3, so 4 is the first one past the end.
    for (int bad : {-1, 4, 100}) {
        EXPECT_FALSE(wizard.SetPageIndex(bad));
    }
    EXPECT_FALSE(wizard.SetActivePage(QStringLiteral("page9")));
    EXPECT_FALSE(wizard.SetActivePage(QString()));
    EXPECT_EQ(wizard.PageIndex(), 3);
    EXPECT_EQ(signalled, 3);

    // removal deletes the page; an unknown name changes nothing
    QPointer<QWidget> removed = inserted;
    EXPECT_TRUE(wizard.RemovePage(QStringLiteral("page2")));
    // A QPointer turns null when its widget is destroyed, so the page is gone as soon as
    // RemovePage returns and not at some later event.
    EXPECT_TRUE(removed.isNull());
    EXPECT_FALSE(wizard.RemovePage(QStringLiteral("page2")));
    EXPECT_FALSE(wizard.RemovePage(QString()));
    EXPECT_EQ(wizard.PageCount(), 3);
    EXPECT_EQ(wizard.ActivePage(), QStringLiteral("page4"));
    // page4 stays visible but moves from index 3 to 2, because a page in front of it went away. An
    // index kept by the owner is stale after a removal.
    EXPECT_EQ(wizard.PageIndex(), 2);

    // removing the visible page shows another one
    EXPECT_TRUE(wizard.RemovePage(QStringLiteral("page4")));
    EXPECT_EQ(wizard.ActivePage(), QStringLiteral("page3"));
    // One signal more than before the two removals.
    EXPECT_EQ(signalled, 4);
    EXPECT_TRUE(wizard.RemovePage(QStringLiteral("page1")));
    EXPECT_TRUE(wizard.RemovePage(QStringLiteral("page3")));
    EXPECT_EQ(wizard.PageCount(), 0);
    // Back to the state of a new wizard.
    EXPECT_EQ(wizard.PageIndex(), -1);
    EXPECT_EQ(wizard.ActivePage(), QString());
}

} // namespace
} // namespace rendo
