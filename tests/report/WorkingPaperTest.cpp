// The working paper written as a real PDF and read back with the PDF tools (poppler-utils): page
// size, "n / N" on every page, the company, every schedule's name, every asset's number and the
// totals, embedded fonts; a failure leaves no file and an earlier file as it was.

#include "report/WorkingPaper.h"
#include "ProgramRunSupport.h"
#include "TestDatabase.h"
#include "calendar/DateCalc.h"
#include "calendar/EraTable.h"
#include "export/ScheduleLayouts.h"
#include "export/ScheduleReview.h"
#include "report/TWorkingPaperHeader.h"
#include "report/WorkingPaperPainter.h"
#include "util/Cp932.h"

#include <QRegularExpression>
#include <filesystem>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace rendo {
namespace {

namespace fs = std::filesystem;

// What a PDF tool prints for the file (and page range), or what it said on failure.
QString Tool(const char* program, QStringList arguments)
{
    const RunResult result = RunProgram(program, arguments);
    return result.exitCode == 0 ? result.out : QStringLiteral("%1 failed: %2").arg(program, result.err);
}

// A page's text in reading order, every run of spaces (ideographic ones too) made one space.
QString PageText(const std::string& pdf, int page)
{
    const QString text = Tool("pdftotext", {"-layout", "-f", QString::number(page), "-l", QString::number(page),
                                            QString::fromStdString(pdf), "-"});
    return text.split(QRegularExpression(QStringLiteral("[\\s\\x{3000}]+")), Qt::SkipEmptyParts).join(QChar(' '));
}

int PageCount(const std::string& pdf)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(Tool("pdfinfo", {QString::fromStdString(pdf)}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

TWorkingPaperHeader SampleHeader()
{
    return {QStringLiteral("見本精機株式会社"), QStringLiteral("25 期"),
            QStringLiteral("令和 5年 4月 1日 ～ 令和 6年 3月31日"), QDate(2024, 5, 20)};
}

// A review with count[k] assets in schedule k + 1. Every item of a row holds the asset's amount
// (1,000 yen and its number), so each of the three figures a form carries is that amount.
ScheduleReview ReviewOf(const std::vector<std::size_t>& count)
{
    ScheduleReview review;
    for (int kind = 1; kind <= 6; ++kind) {
        for (std::size_t i = 0; i < count[static_cast<std::size_t>(kind - 1)]; ++i) {
            TSisanRec asset;
            asset.KANRI = "K" + std::to_string(kind) + "-" + std::to_string(i + 1);
            asset.MEISYOU = ToCp932(QStringLiteral("資産%1").arg(i + 1));
            asset.KNAME = ToCp932(QStringLiteral("器具備品"));
            asset.SYUTODATE = EncodeDate(2021, 4, 1);
            asset.TAIYOUYY = 5;
            const std::vector<std::string> values(ScheduleLayout(kind).Items.size(), std::to_string(1000 + i));
            review.Add(kind, asset, values);
        }
    }
    return review;
}

TEST(WorkingPaperTest, EveryPageNamesTheCompanyAndItsNumberAndEveryAssetAndTotalAppears)
{
    SetEraTable({});
    TestDatabase folder;
    const std::string pdf = folder.path("paper.pdf");
    const ScheduleReview review = ReviewOf({70, 3, 2, 1, 1, 4});
    std::vector<std::pair<int, int>> progress;
    QString error;
    ASSERT_TRUE(WriteWorkingPaper(review, SampleHeader(), QString::fromStdString(pdf), error, [&](int done, int total) {
        progress.emplace_back(done, total);
    })) << error.toStdString();

    const QString info = Tool("pdfinfo", {QString::fromStdString(pdf)});
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts \\(A4\\)")).match(info);
    ASSERT_TRUE(size.hasMatch()) << info.toStdString();
    EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble()) << "landscape";
    const int pages = PageCount(pdf);
    ASSERT_GT(pages, 2) << "seventy assets do not fit one page";
    ASSERT_EQ(progress.size(), static_cast<std::size_t>(pages));
    for (int n = 1; n <= pages; ++n) {
        EXPECT_EQ(progress[static_cast<std::size_t>(n - 1)], std::make_pair(n, pages));
    }

    QString all;
    for (int n = 1; n <= pages; ++n) {
        const QString text = PageText(pdf, n);
        EXPECT_TRUE(text.contains(QStringLiteral("%1 / %2").arg(n).arg(pages))) << "page " << n;
        EXPECT_TRUE(text.contains(QStringLiteral("見本精機株式会社"))) << "page " << n;
        EXPECT_TRUE(text.contains(QStringLiteral("会計年度 25 期 会計期間 令和 5年 4月 1日"))) << "page " << n;
        EXPECT_TRUE(text.contains(QStringLiteral("印刷日 令和 6年 5月20日"))) << "page " << n;
        all += QChar(' ') + text;
    }
    for (int kind = 1; kind <= 6; ++kind) {
        EXPECT_TRUE(all.contains(ScheduleReview::FormName(kind))) << kind;
        for (const TReviewAsset& asset : review.Assets(kind)) {
            // The number, then its name, account and acquisition date in the era form.
            EXPECT_TRUE(
                all.contains(QStringLiteral(" %1 %2 器具備品 令和 3年 4月 1日 5年 ").arg(asset.Kanri, asset.Name)))
                << asset.Kanri.toStdString();
        }
        const TScheduleTotals& totals = review.Totals(kind);
        EXPECT_TRUE(all.contains(WorkingPaperPainter::YenText(totals.Cost))) << kind;
    }
    // Schedule 1: 70 assets of 1,000 + i yen.
    EXPECT_TRUE(all.contains(QStringLiteral("計（70 件）"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("72,415"))) << "70 × 1,000 + 0 + … + 69";
    EXPECT_TRUE(all.contains(QStringLiteral("総合計")));
    EXPECT_TRUE(all.contains(WorkingPaperPainter::YenText(review.GrandTotal().Cost)));

    // Every font embedded, and the Japanese ones are the IPA Gothic pair.
    const QStringList fonts = Tool("pdffonts", {QString::fromStdString(pdf)}).split(QChar('\n'), Qt::SkipEmptyParts);
    ASSERT_GT(fonts.size(), 2);
    for (const QString& line : fonts.mid(2)) {
        const QStringList columns = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        ASSERT_GE(columns.size(), 5) << line.toStdString();
        EXPECT_EQ(columns[columns.size() - 5], QStringLiteral("yes")) << "not embedded: " << line.toStdString();
    }
    EXPECT_TRUE(fonts.join(QChar('\n')).contains(QStringLiteral("IPAGothic")));
    EXPECT_TRUE(fonts.join(QChar('\n')).contains(QStringLiteral("IPAPGothic")));
}

TEST(WorkingPaperTest, AFailedOrStoppedWriteLeavesNoFileAndAnEarlierOneAsItWas)
{
    TestDatabase folder;
    const ScheduleReview review = ReviewOf({100, 0, 0, 0, 0, 0});
    QString error;

    const std::string missing = folder.path("no-such-folder/paper.pdf");
    EXPECT_FALSE(WriteWorkingPaper(review, SampleHeader(), QString::fromStdString(missing), error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("明細表を保存できません。"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("保存先のフォルダがありません。"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QString::fromStdString(missing))) << error.toStdString();
    EXPECT_FALSE(fs::exists(folder.path("no-such-folder")));

    // Stopped on the second page: the earlier paper stays, and nothing else is left in the folder.
    const std::string pdf = folder.path("kept.pdf");
    ASSERT_TRUE(WriteWorkingPaper(ReviewOf({1, 0, 0, 0, 0, 0}), SampleHeader(), QString::fromStdString(pdf), error));
    const std::string before = ReadBytes(pdf);
    int drawn = 0;
    EXPECT_FALSE(WriteWorkingPaper(
        review, SampleHeader(), QString::fromStdString(pdf), error, [&](int done, int) { drawn = done; },
        [&] { return drawn >= 2; }));
    EXPECT_EQ(error, QStringLiteral("明細表の作成を中断しました。"));
    EXPECT_EQ(drawn, 2);
    EXPECT_EQ(ReadBytes(pdf), before);
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.path("."))) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"kept.pdf"});
}

TEST(WorkingPaperTest, AmountsAreWholeYenWithSeparatorsAndTheFileNameIsSafe)
{
    const std::vector<std::pair<WideCurrency, const char*>> amounts = {
        {0, "0"},
        {9990000, "999"},
        {10000000, "1,000"},
        {123456780000, "12,345,678"},
        {-5000000, "-500"},
        {-12340000, "-1,234"},
        {5000, "1"}, // half a yen rounds away from zero, as the file's items do
        {WideCurrency(1) << 80, "120,892,581,961,462,917,471"},
    };
    for (const auto& [amount, text] : amounts) {
        EXPECT_EQ(WorkingPaperPainter::YenText(amount), QString::fromUtf8(text));
    }

    TWorkingPaperHeader header = SampleHeader();
    EXPECT_EQ(WorkingPaperFileName(header), QStringLiteral("見本精機株式会社_25期_減価償却明細表.pdf"));
    header.Company = QStringLiteral("A/B:C*D?\"E<F>G|H\\I　株式会社\t");
    EXPECT_EQ(WorkingPaperFileName(header), QStringLiteral("A_B_C_D__E_F_G_H_I株式会社_25期_減価償却明細表.pdf"));
}

} // namespace
} // namespace rendo
