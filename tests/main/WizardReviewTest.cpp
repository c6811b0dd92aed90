// The review on the summary page of the wizard, on the sample installation: its figures are
// the written file's, Enter and a double click open a schedule's assets (sorted by a header,
// searched by typing, copied with Ctrl+C), a register the builder refuses shows the problem
// in the review's place while Finish still gives the export's own messages, and a large
// register is reviewed quickly.

#include "WizardTestSupport.h"
#include "WrittenFormFigures.h"
#include "data/AccInfo.h"
#include "data/TDM.h"
#include "data/firebird/FbStatement.h"
#include "data/firebird/FbTransaction.h"
#include "data/firebird/TransactionScope.h"
#include "demo/DemoAssets.h"
#include "demo/DemoDepreciation.h"
#include "demo/DemoRandom.h"
#include "export/ScheduleLayouts.h"
#include "main/ReviewAssetsDialog.h"
#include "main/ReviewAssetsModel.h"
#include "main/ScheduleReviewModel.h"
#include "main/WizardProgram.h"
#include "report/TWorkingPaperHeader.h"
#include "util/Currency.h"

#include <QClipboard>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStackedWidget>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <pugixml.hpp>

namespace rendo {
namespace {

// One line of the review as the written file gives it: form name, rows, the three sums.
QStringList FileLine(const QString& name, long long rows, const long long (&sums)[3])
{
    // The sums from the file are whole yen, while YenText takes currency values scaled by
    // kCurrencyScale, so each is multiplied first. The strings are later compared literally with
    // the cells of the grid.
    return {name, CountText(static_cast<std::size_t>(rows)), YenText(sums[0] * kCurrencyScale),
            YenText(sums[1] * kCurrencyScale), YenText(sums[2] * kCurrencyScale)};
}

// The review the written file stands for: a line per form with rows, then the total line.
std::vector<QStringList> ReviewOfFile(const std::string& file)
{
    pugi::xml_document read;
    // Not fatal, because GoogleTest's fatal assertions work just in functions that return void.
    // After a failed load the figures come from an empty document and the comparison fails too.
    EXPECT_TRUE(read.load_file(file.c_str()));
    std::vector<QStringList> lines;
    long long totalRows = 0;
    long long total[3] = {0, 0, 0};
    const std::array<WrittenFormFigures, kScheduleKindCount> figures = ReadWrittenFigures(read);
    // Kinds count from 1 and the array from 0, so kind 1 is read from figures[0]. The lines come
    // out in the order of the kinds, which the grid has to match.
    for (int kind = 1; kind <= kScheduleKindCount; ++kind) {
        const WrittenFormFigures& form = figures[static_cast<std::size_t>(kind - 1)];
        const long long rows = static_cast<long long>(form.rows);
        const long long sums[3] = {form.cost, form.depreciation, form.bookValueEnd};
        if (rows > 0) {
            lines.push_back(FileLine(ScheduleReview::FormName(kind), rows, sums));
        }
        totalRows += rows;
        for (int i = 0; i < 3; ++i) {
            total[i] += sums[i];
        }
    }
    // Added even when no form has rows, so the result has at least this one line.
    lines.push_back(FileLine(QStringLiteral("合計"), totalRows, total));
    return lines;
}

// data() without a role returns the display text, so the lines hold what the operator reads,
// formatting included.
std::vector<QStringList> Shown(const QAbstractItemModel& model)
{
    std::vector<QStringList> lines;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList line;
        for (int column = 0; column < model.columnCount(); ++column) {
            line << model.index(row, column).data().toString();
        }
        lines.push_back(line);
    }
    return lines;
}

// The standard output of a tool of the PDF tools, UTF-8; empty when it failed.
QString ToolOutput(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    // The exit code means something only after a normal exit, so that is asked first. A tool that
    // is not installed ends up here as well and fails the test.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << ": " << process.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Brings a real main form to the file page before each test, with the first data set chosen and
// the output file entered. A test therefore begins with next(), which leads to the summary and its
// review.
class WizardReviewTest : public WizardWindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_demo.Run());
        WizardProgram::InstallWindowServices();
        m_startup = std::make_unique<ProgramStartup>(DemoRoot::instance().programPath());
        ASSERT_TRUE(m_output.isValid());
        // The default command line stands for a run started by the operator. A launched run would
        // skip the file page that SetUp stops on.
        m_form = std::make_unique<TForm1>(*m_startup, TWizardCommandLine());
        ASSERT_TRUE(m_form->FormCreate());
        ASSERT_TRUE(m_form->Initialise());
        // Set up before show(), so that the answer is ready when the log-on box opens.
        WhenModal<TLogonBox>([](TLogonBox* box) { AnswerLogOn(box); });
        m_form->show();
        // Keeps the event loop running while it waits, up to 15 seconds, because the log-on
        // proceeds through events.
        QTRY_VERIFY_WITH_TIMEOUT(m_form->LoggedOn(), 15000);
        next();
        WhenModal<TDataSentakuBox>([](TDataSentakuBox* box) { ChooseSlot(box, 1); });
        QTest::mouseClick(child<QPushButton>("btnDataSentaku"), Qt::LeftButton);
        ASSERT_TRUE(m_form->DataConnected()) << told();
        next();
        ASSERT_EQ(page(), QStringLiteral("page4"));
        child<QLineEdit>("Edit4a")->setText(QString::fromStdString(outputFile("review.xml")));
    }
    void TearDown() override
    {
        // The form goes before the startup object it was constructed with, and both go before the
        // sample installation is restored.
        m_form.reset();
        m_startup.reset();
        m_demo.Restore();
    }
    // Runs SQL on the open data set.
    void execute(const char* sql)
    {
        // Uses the wizard's own connection and commits at once. The tests call it before next(),
        // so the review is built from the changed rows.
        FbStatement statement(DM().IBDatabaseDAT, DM().IBTransactionDAT);
        TransactionScope scope(DM().IBTransactionDAT);
        statement.addSql(sql);
        statement.execute();
        scope.commit();
    }
    QTableView* reviewGrid() const { return child<QTableView>("gridReview"); }
};

TEST_F(WizardReviewTest, ReviewIsTheWrittenFilesAndOpensEachSchedulesAssets)
{
    next();
    ASSERT_EQ(page(), QStringLiteral("page5"));
    EXPECT_EQ(child<QStackedWidget>("stkReview")->currentWidget(), reviewGrid());
    EXPECT_TRUE(child<QPushButton>("btnSaveWorkingPaper")->isEnabled());
    const auto& review = static_cast<const ScheduleReviewModel&>(*reviewGrid()->model());
    ASSERT_GE(review.rowCount(), 2);
    // Taken as text before the export, to be compared at the end with the figures read back from
    // the written file.
    const std::vector<QStringList> shown = Shown(review);

    // Enter on a schedule opens its assets: sorted by a header click, searched by typing,
    // copied with Ctrl+C, closed with Esc.
    const int kind = review.KindAt(0);
    const std::vector<TReviewAsset>& assets = review.Review()->Assets(kind);
    // Two assets are the least that the copy of two rows further down can work with.
    ASSERT_GE(assets.size(), 2u);
    bool opened = false;
    WhenModal<ReviewAssetsDialog>([&](ReviewAssetsDialog* dialog) {
        // Without this flag the checks inside the hook would be skipped unnoticed if the dialog
        // never opened.
        opened = true;
        auto* grid = dialog->findChild<QTableView*>(QStringLiteral("gridAssets"));
        ReviewAssetsModel* model = dialog->model();
        EXPECT_EQ(model->rowCount(), static_cast<int>(assets.size()));
        EXPECT_EQ(grid->currentIndex().row(), 0);
        // The file's order until a header is clicked; then by cost, the larger first on a second click.
        EXPECT_EQ(model->AssetAt(0).Kanri, assets[0].Kanri);
        QHeaderView* header = grid->horizontalHeader();
        // Five pixels inside the cost section, so the click lands on the header itself and not on
        // the border that resizes it.
        const QPoint costHeader(header->sectionViewportPosition(ReviewAssetsModel::ColCost) + 5, 5);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, costHeader);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, costHeader);
        for (int row = 1; row < model->rowCount(); ++row) {
            // Neighbours are compared pair by pair, and equal costs are allowed to stand in either
            // order.
            EXPECT_GE(model->AssetAt(row - 1).Cost, model->AssetAt(row).Cost) << row;
        }
        // Ctrl+1 sorts by number.
        QTest::keyClick(grid, Qt::Key_1, Qt::ControlModifier);
        for (int row = 1; row < model->rowCount(); ++row) {
            EXPECT_LE(model->AssetAt(row - 1).Kanri, model->AssetAt(row).Kanri) << row;
        }
        // Typing the last asset's number goes to it once typing pauses.
        const TReviewAsset& last = model->AssetAt(model->rowCount() - 1);
        QTest::keyClicks(grid, last.Kanri);
        // Polled for up to 3 seconds, because the search starts after a pause in typing and not
        // with the last key.
        QTRY_COMPARE_WITH_TIMEOUT(grid->currentIndex().row(), model->rowCount() - 1, 3000);
        // Two rows copied: the header line and each row, tab-separated.
        grid->selectRow(0);
        // selectRow replaces the selection; this call adds the second row to it.
        grid->selectionModel()->select(model->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        const QStringList lines = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
        // Every line ends with "\r\n", the last one too, so the header and two rows split into
        // four pieces, the fourth empty.
        ASSERT_EQ(lines.size(), 4) << QApplication::clipboard()->text().toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("管理番号\t資産名\t科目\t取得年月日")));
        EXPECT_EQ(lines[1].split(QChar('\t')).size(), 8);
        EXPECT_EQ(lines[1].split(QChar('\t')).first(), model->AssetAt(0).Kanri);
        EXPECT_EQ(lines[2].split(QChar('\t')).first(), model->AssetAt(1).Kanri);
        EXPECT_TRUE(lines[3].isEmpty());
        QTest::keyClick(grid, Qt::Key_Escape);
    });
    reviewGrid()->setFocus();
    reviewGrid()->setCurrentIndex(review.index(0, 0));
    // Returns after the dialog has been closed by the Escape in the hook, so the flag can be
    // checked straight away.
    QTest::keyClick(reviewGrid(), Qt::Key_Return);
    EXPECT_TRUE(opened);
    EXPECT_EQ(page(), QStringLiteral("page5")) << "Enter on the review does not finish the wizard";
    EXPECT_TRUE(m_form->isVisible());

    // A double click on another schedule opens that one; none on the total row.
    int rowsShown = -1;
    WhenModal<ReviewAssetsDialog>([&rowsShown](ReviewAssetsDialog* dialog) {
        rowsShown = dialog->model()->rowCount();
        dialog->reject();
    });
    const QRect second = reviewGrid()->visualRect(review.index(1, 0));
    QTest::mouseClick(reviewGrid()->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(reviewGrid()->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(rowsShown, static_cast<int>(review.Review()->Totals(review.KindAt(1)).Rows));
    // Kind 0 marks the total row, which stands for no schedule and so has no assets to open.
    EXPECT_EQ(review.KindAt(review.rowCount() - 1), 0);

    // Finish writes the file whose figures the review showed.
    m_messages.clear();
    next();
    ASSERT_EQ(m_form->EndCodeValue(), TForm1::kWritten) << told();
    EXPECT_EQ(shown, ReviewOfFile(outputFile("review.xml")));
}

TEST_F(WizardReviewTest, TheReviewAndItsAssetsTakeTheGridKeysOfWindows)
{
    next();
    ASSERT_EQ(page(), QStringLiteral("page5"));
    QTableView* review = reviewGrid();
    // The last row of the grid, the total line included: three schedules and the total make four
    // rows and give 3 here.
    const int lastSchedule = review->model()->rowCount() - 1;
    ASSERT_GE(lastSchedule, 1);
    review->setFocus();
    // Starts in the second column. Qt's own table view would take a plain End to the last column
    // of the same row, while here it must reach the last row.
    review->setCurrentIndex(review->model()->index(0, 1));
    QTest::keyClick(review, Qt::Key_End);
    EXPECT_EQ(review->currentIndex().row(), lastSchedule);
    QTest::keyClick(review, Qt::Key_Home);
    EXPECT_EQ(review->currentIndex().row(), 0);

    bool opened = false;
    WhenModal<ReviewAssetsDialog>([&](ReviewAssetsDialog* dialog) {
        opened = true;
        auto* grid = dialog->findChild<QTableView*>(QStringLiteral("gridAssets"));
        const int last = grid->model()->rowCount() - 1;
        QTest::keyClick(grid, Qt::Key_End);
        EXPECT_EQ(grid->currentIndex().row(), last);
        QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(grid->currentIndex().row(), 0);
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(grid->currentIndex().row(), last);
        QTest::keyClick(grid, Qt::Key_Home);
        EXPECT_EQ(grid->currentIndex().row(), 0);
        QTest::keyClick(grid, Qt::Key_PageDown);
        // How far a page goes depends on the height of the window, so any move down is accepted.
        // One page up must then be back on the first row.
        EXPECT_GT(grid->currentIndex().row(), 0);
        QTest::keyClick(grid, Qt::Key_PageUp);
        EXPECT_EQ(grid->currentIndex().row(), 0);
        QTest::keyClick(grid, Qt::Key_Escape);
    });
    QTest::keyClick(review, Qt::Key_Return);
    EXPECT_TRUE(opened);
}

TEST_F(WizardReviewTest, AnAssetWithoutAcquisitionDateIsShownInThePlaceOfTheReview)
{
    // The asset gets a number and a name that are easy to find, so the message can be checked for
    // naming the right one.
    execute("UPDATE KS_SISAN SET SYUTODATE = NULL, KANRI = 'X-9', MEISYOU = 'NODATE' WHERE REC = "
            "(SELECT MIN(REC) FROM KS_SISAN WHERE GSHOUHOU = 1)");
    next();
    ASSERT_EQ(page(), QStringLiteral("page5"));
    EXPECT_EQ(child<QStackedWidget>("stkReview")->currentWidget(), child<QPlainTextEdit>("memoReviewProblem"));
    const QString problem = child<QPlainTextEdit>("memoReviewProblem")->toPlainText();
    // The memo separates lines with "\n"; the export's message for the same problem, checked
    // below, has "\r" in that place.
    EXPECT_TRUE(problem.contains(QStringLiteral("取得年月が設定されていません。\n管理番号 X-9 「NODATE」")))
        << problem.toStdString();
    EXPECT_FALSE(child<QPushButton>("btnSaveWorkingPaper")->isEnabled());
    // The review reports the problem in its own place and opens no message box.
    EXPECT_TRUE(m_messages.shown().empty()) << told();

    // Finish takes the export's own road: its message, the failure, no file.
    next();
    // The first message gives the cause and the last one the failure of the export, so at least
    // two are needed.
    ASSERT_GE(m_messages.shown().size(), 2u) << told();
    EXPECT_TRUE(m_messages.shown().front().text.contains(
        QStringLiteral("取得年月が設定されていません。\r管理番号 X-9 「NODATE」")))
        << told();
    EXPECT_EQ(m_messages.shown().back().text, QStringLiteral("中間ファイルの作成に失敗しました。\r"));
    EXPECT_EQ(m_form->EndCodeValue(), TForm1::kFailed);
    EXPECT_FALSE(std::filesystem::exists(outputFile("review.xml")));
}

TEST_F(WizardReviewTest, ALargeRegisterIsReviewedQuicklyAndItsGridOpensAtOnce)
{
    // The sample's register gives way to a large generated one.
    execute("DELETE FROM KS_SISAN");
    {
        DemoFiscalYear year;
        year.start = AccInfo().Kishu;
        year.end = AccInfo().Kimatu;
        DemoAssets assets(year, AccInfo().SdaiHasuu1, true);
        // A fixed seed gives the same register in each run, so the row counts can be compared
        // between runs.
        DemoRandom random(20240401);
        assets.addGenerated(random, 100000);
        FbTransaction transaction(DM().IBDatabaseDAT);
        transaction.start();
        assets.insertInto(DM().IBDatabaseDAT, transaction);
        // Committed before next(), so the review reads the generated rows.
        transaction.commit();
    }
    const auto started = std::chrono::steady_clock::now();
    next();
    const auto reviewed = std::chrono::steady_clock::now();
    ASSERT_EQ(page(), QStringLiteral("page5"));
    const auto& review = static_cast<const ScheduleReviewModel&>(*reviewGrid()->model());
    ASSERT_TRUE(review.Review());
    // Small-amount assets of other years are not listed.
    EXPECT_GT(review.Review()->GrandTotal().Rows, 90000u);
    int largest = 0;
    // Looks for the schedule with the most rows, starting from row 0 and leaving out the total
    // row. With five rows in the grid, rows 1 to 3 are compared with the best so far; on a tie the
    // earlier one stays.
    for (int row = 1; row + 1 < review.rowCount(); ++row) {
        if (review.Review()->Totals(review.KindAt(row)).Rows > review.Review()->Totals(review.KindAt(largest)).Rows) {
            largest = row;
        }
    }
    std::optional<std::chrono::steady_clock::time_point> shown;
    WhenModal<ReviewAssetsDialog>([&shown](ReviewAssetsDialog* dialog) {
        shown = std::chrono::steady_clock::now();
        dialog->reject();
    });
    reviewGrid()->setFocus();
    reviewGrid()->setCurrentIndex(review.index(largest, 0));
    const auto opening = std::chrono::steady_clock::now();
    QTest::keyClick(reviewGrid(), Qt::Key_Enter);
    // Fatal, because the value is read below; it is empty if the dialog never opened.
    ASSERT_TRUE(shown);
    const auto ms = [](auto a, auto b) { return std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count(); };
    // The times go to the test output for the reader. What the test asserts is the number of rows
    // and that the grid opened.
    std::cout << "review of " << review.Review()->GrandTotal().Rows << " assets: " << ms(started, reviewed)
              << " ms; grid of " << review.Review()->Totals(review.KindAt(largest)).Rows << " rows shown after "
              << ms(opening, *shown) << " ms\n";
}

TEST_F(WizardReviewTest, SaveButtonWritesTheWorkingPaperWhereTheOperatorChose)
{
    next();
    ASSERT_EQ(page(), QStringLiteral("page5"));
    const auto& review = static_cast<const ScheduleReviewModel&>(*reviewGrid()->model());

    // A folder that does not exist: the paper's own message, no file.
    const QString nowhere = QString::fromStdString(outputFile("no-such-folder/paper.pdf"));
    // The answer is stored before the click, since the button's handler asks for the file name
    // while the click is being handled.
    m_input.answerSaveFile(nowhere);
    QTest::mouseClick(child<QPushButton>("btnSaveWorkingPaper"), Qt::LeftButton);
    ASSERT_EQ(m_messages.shown().size(), 1u) << told();
    EXPECT_EQ(m_messages.shown().front().kind, MessageKind::Error);
    EXPECT_TRUE(m_messages.shown().front().text.contains(nowhere)) << told();
    EXPECT_FALSE(std::filesystem::exists(nowhere.toStdString()));

    m_messages.clear();
    const QString path = QString::fromStdString(outputFile("paper.pdf"));
    m_input.answerSaveFile(path);
    QTest::mouseClick(child<QPushButton>("btnSaveWorkingPaper"), Qt::LeftButton);
    // The first request belongs to the failed attempt above, so back() is the one for this save.
    ASSERT_EQ(m_input.saveFileRequests().size(), 2u);
    const SaveFileRequest& request = m_input.saveFileRequests().back();
    EXPECT_EQ(request.defaultExtension, QStringLiteral("pdf"));
    EXPECT_EQ(request.fileName, WorkingPaperFileName(TWorkingPaperHeader::FromAccInfo()));
    EXPECT_TRUE(request.fileName.endsWith(QStringLiteral(".pdf")));
    EXPECT_EQ(request.initialFolder, m_output.path());
    ASSERT_EQ(m_messages.shown().size(), 1u) << told();
    EXPECT_EQ(m_messages.shown().front().text, QStringLiteral("明細表を保存しました。\r%1\r").arg(path));

    const QString info = ToolOutput(QStringLiteral("pdfinfo"), {path});
    EXPECT_TRUE(info.contains(QStringLiteral("Page size:"))) << info.toStdString();
    // "-layout" keeps the columns of the page together and "-" sends the text to standard output,
    // where ToolOutput reads it.
    const QString text =
        ToolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("見本精機株式会社")));
    // Leaves out the last row, the total, which has no form name. For the others the name, the
    // cost as the grid shows it and the number of each asset must appear in the paper.
    for (int row = 0; row + 1 < review.rowCount(); ++row) {
        const int kind = review.KindAt(row);
        EXPECT_TRUE(text.contains(ScheduleReview::FormName(kind))) << kind;
        EXPECT_TRUE(text.contains(review.index(row, ScheduleReviewModel::ColCost).data().toString())) << kind;
        for (const TReviewAsset& asset : review.Review()->Assets(kind)) {
            EXPECT_TRUE(text.contains(asset.Kanri)) << asset.Kanri.toStdString();
        }
    }
    // Still on the summary: the paper is no step of the export.
    EXPECT_EQ(page(), QStringLiteral("page5"));
    EXPECT_TRUE(m_form->isVisible());
}

} // namespace
} // namespace rendo
