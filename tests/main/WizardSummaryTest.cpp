#include "main/WizardSummary.h"

#include "calendar/EraTable.h"
#include "export/TComDataExport.h"
#include "platform/SystemFolders.h"
#include "ui/TxKikanPanel16.h"
#include "util/Cp932.h"
#include "util/DateTexts.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace rendo {
namespace {

class TestExport : public TComDataExport
{
public:
    using TComDataExport::TComDataExport;
    void WriteData(TXmlSaveDoc& /*document*/) override {}
};

class WizardSummaryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QString error;
        m_layout = MachineLayout::underRoot(m_dir.path().toStdString(), &error);
        ASSERT_TRUE(m_layout.has_value()) << error.toStdString();
    }

    // A descriptor of a kind, filled as leaving the data page fills it: a company with a fiscal year
    // from 1 April 2024 to 31 March 2025, month-end closing.
    std::unique_ptr<TestExport> make(const std::string& kind, const std::string& prefix = "RC25")
    {
        auto descriptor = std::make_unique<TestExport>("/opt/rendo/bin/mirabos-rendo", 0, std::string(), TProductKeys{},
                                                       TLinkKind{kind, prefix}, *m_layout);
        descriptor->setWritesLinkSettings(false);
        TExportRunValues& run = descriptor->Run();
        run.CompanyName = ToCp932(QStringLiteral("株式会社テスト①"));
        run.FiscalYearNumber = 12;
        run.PeriodStart = EncodeDate(2024, 4, 1);
        run.PeriodEnd = EncodeDate(2025, 3, 31);
        run.ClosingDay = 99;
        run.ExportFile = "/stored/previous.xml";
        run.CalcStartMonth = -1;
        run.CalcEndMonth = -1;
        run.LastMonth = -1;
        return descriptor;
    }

    QTemporaryDir m_dir;
    std::optional<MachineLayout> m_layout;
};

const QString kSourceBlock[] = {
    QStringLiteral("【連動元情報】"),
    QStringLiteral(" 会社名        : 株式会社テスト①"),
    QStringLiteral(" 会計年度      : 12 期"),
    QStringLiteral(" 会計期間      : 2024年 4月 1日 ～ 2025年 3月31日"),
};

QStringList SourceBlock()
{
    QStringList lines;
    for (const QString& line : kSourceBlock) {
        lines << line;
    }
    return lines;
}

// This program's kind: the source block and the file block, the path with a folder shown as typed; the
// whole year of the data set goes into the descriptor and the tax mode is left as the data set has it.
TEST_F(WizardSummaryTest, ThisProgramsKindShowsSourceAndFileBlocks)
{
    auto descriptor = make("GC_G");
    descriptor->Run().TaxMode = 1;
    SummaryPageValues page;
    page.DataStartMonthIndex = 2;
    page.DataEndMonthIndex = 15;
    page.StartCell = 5; // the panel is not on this kind's pages; its values must not count
    page.EndCell = 6;
    page.TaxIncludedChosen = true;
    page.ExportFileText = QStringLiteral("/home/user/出力/rendo.xml");

    EXPECT_EQ(BuildSummaryLines(*descriptor, page), SourceBlock() << QString() << QStringLiteral("【中間ファイル】")
                                                                  << QStringLiteral(" /home/user/出力/rendo.xml"));
    const TExportRunValues& run = descriptor->Run();
    EXPECT_EQ(run.ExportFile, QStringLiteral("/home/user/出力/rendo.xml").toStdString());
    EXPECT_EQ(run.CalcStartMonth, 2);
    EXPECT_EQ(run.CalcEndMonth, 15);
    EXPECT_EQ(run.LastMonth, 15);
    EXPECT_EQ(run.TaxMode, 1);

    // Another data set chosen afterwards: the lines follow the descriptor, without a fiscal year number.
    descriptor->Run().CompanyName = ToCp932(QStringLiteral("別会社"));
    descriptor->Run().FiscalYearNumber = 0;
    descriptor->Run().PeriodStart = EncodeDate(2023, 1, 1);
    descriptor->Run().PeriodEnd = EncodeDate(2023, 12, 31);
    page.StartedByUser = false;
    EXPECT_EQ(BuildSummaryLines(*descriptor, page),
              (QStringList{QStringLiteral("【連動元情報】"), QStringLiteral(" 会社名        : 別会社"),
                           QStringLiteral(" 会計年度      : - 期"),
                           QStringLiteral(" 会計期間      : 2023年 1月 1日 ～ 2023年12月31日")}));
    // Launched: the caller's file stays.
    EXPECT_EQ(descriptor->Run().ExportFile, QStringLiteral("/home/user/出力/rendo.xml").toStdString());
}

// A bare file name is shown, and written, in the user's documents folder.
TEST_F(WizardSummaryTest, BareFileNameGoesToTheDocumentsFolder)
{
    auto descriptor = make("GC_G");
    SummaryPageValues page;
    page.ExportFileText = QStringLiteral("連動.xml");
    const QStringList lines = BuildSummaryLines(*descriptor, page);

    const std::string expected = DocumentsFolder() + "/" + QStringLiteral("連動.xml").toStdString();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last(), QStringLiteral(" ") + QString::fromStdString(expected));
    EXPECT_EQ(descriptor->Run().ExportFile, expected);
    EXPECT_EQ(ResolveExportFile(QStringLiteral("連動.xml").toStdString()), expected);
}

// A file already at the path (also through a link) is said to be replaced, on the line after the path; a
// new file and a folder of that name are not.
TEST_F(WizardSummaryTest, AFileAlreadyThereIsSaidToBeReplaced)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string root = folder.path().toStdString();
    std::ofstream(root + "/earlier.xml") << "earlier";
    std::filesystem::create_symlink(root + "/earlier.xml", root + "/link.xml");
    std::filesystem::create_directory(root + "/folder.xml");
    const struct
    {
        const char* name;
        bool replaced;
    } cases[] = {{"earlier.xml", true}, {"link.xml", true}, {"new.xml", false}, {"folder.xml", false}};
    for (const auto& c : cases) {
        auto descriptor = make("GC_G");
        SummaryPageValues page;
        page.ExportFileText = QString::fromStdString(root + "/" + c.name);
        QStringList expected = SourceBlock() << QString() << QStringLiteral("【中間ファイル】")
                                             << QStringLiteral(" ") + page.ExportFileText;
        if (c.replaced) {
            expected << QStringLiteral(" （既存のファイルを置き換えます）");
        }
        EXPECT_EQ(BuildSummaryLines(*descriptor, page), expected) << c.name;
    }
}

TEST(ResolveExportFile, OnlyABareNameMoves)
{
    const struct
    {
        std::string path;
        std::string expected;
    } cases[] = {
        {"out.xml", "/docs/out.xml"},   {"/data/out.xml", "/data/out.xml"},
        {"sub/out.xml", "sub/out.xml"}, {"C:\\work\\out.xml", "C:\\work\\out.xml"},
        {"./out.xml", "./out.xml"},     {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResolveExportFile(c.path, "/docs"), c.expected) << c.path;
    }
}

// The range line of the conditions page, for single cells, ranges, closings, another closing day and a
// year shorter than twelve months.
TEST(RangeDates, ClosingMonthsOfTheCells)
{
    const TDateTime april = EncodeDate(2024, 4, 1);
    const struct
    {
        TDateTime periodStart;
        int sime;
        int start;
        int end;
        int last;
        TDateTime expectedStart;
        TDateTime expectedEnd;
    } cases[] = {
        {april, 99, 0, 15, 15, EncodeDate(2024, 4, 30), EncodeDate(2025, 3, 31)},
        {april, 99, 4, 4, 15, EncodeDate(2024, 7, 31), EncodeDate(2024, 7, 31)},
        // quarter closings stand for the last month of their quarter
        {april, 99, 0, 3, 15, EncodeDate(2024, 4, 30), EncodeDate(2024, 6, 30)},
        {april, 99, 0, 11, 15, EncodeDate(2024, 4, 30), EncodeDate(2024, 12, 31)},
        {april, 99, 14, 14, 15, EncodeDate(2025, 3, 31), EncodeDate(2025, 3, 31)},
        // closing day 20, a year starting on the 21st: February 2025 has its closing on the 20th
        {EncodeDate(2024, 3, 21), 20, 0, 13, 15, EncodeDate(2024, 4, 20), EncodeDate(2025, 2, 20)},
        // five months: the year-end sits on cell 6, which would be a sixth month; it counts as the fifth
        {april, 99, 0, 6, 6, EncodeDate(2024, 4, 30), EncodeDate(2024, 8, 31)},
        {april, 99, 0, 5, 6, EncodeDate(2024, 4, 30), EncodeDate(2024, 8, 31)},
        // six months: the year-end on cell 7 is the sixth month either way
        {april, 99, 4, 7, 7, EncodeDate(2024, 7, 31), EncodeDate(2024, 9, 30)},
    };
    for (const auto& c : cases) {
        const RangeDateSpan span = RangeDates(c.periodStart, c.sime, c.start, c.end, c.last);
        EXPECT_EQ(span.Start, c.expectedStart) << c.start << ".." << c.end << " last " << c.last;
        EXPECT_EQ(span.End, c.expectedEnd) << c.start << ".." << c.end << " last " << c.last;
    }
}

// The months the summary names are the months the panel shows on its month cells.
TEST(RangeDates, AgreeWithThePanelCaptions)
{
    TxKikanPanel16 panel;
    const TDateTime start = EncodeDate(2024, 10, 16);
    panel.SetPeriod(15, start, EncodeDate(2025, 10, 15), start);
    for (int cell = 0; cell < panel.LastNo(); ++cell) {
        if (cell % 4 == 3) {
            continue;
        }
        const YearMonthDay closing = DecodeDate(CellClosingDate(cell, 15, start));
        EXPECT_EQ(QString::number(closing.month), panel.CellCaption(cell)) << cell;
    }
}

// The corporate kinds: the conditions block with the range and the tax mode chosen on the page, the file
// block and their notice; the descriptor gets the panel's range.
TEST_F(WizardSummaryTest, CorporateKindShowsConditionsAndNotice)
{
    auto descriptor = make("HJ");
    descriptor->Run().TaxMode = 0;
    SummaryPageValues page;
    page.StartCell = 0;
    page.EndCell = 7;
    page.LastCell = 15;
    page.TaxIncludedChosen = false;
    page.ExportFileText = QStringLiteral("/tmp/hj.xml");

    EXPECT_EQ(
        BuildSummaryLines(*descriptor, page),
        SourceBlock() << QString() << QStringLiteral("【計算条件】")
                      << QStringLiteral(" 計算対象期間  : 2024年 4月 ～ 24年 9月")
                      << QStringLiteral(" 消費税計算区分: 税抜き") << QString() << QStringLiteral("【中間ファイル】")
                      << QStringLiteral(" /tmp/hj.xml") << QString() << QStringLiteral("【制約事項】")
                      << QStringLiteral(" １）法人決算書＞個別注記表タブ＞テンプレートで「ミラボス連動」選択時に限り、")
                      << QStringLiteral(" 　　個別注記表の連動を行います。"));
    const TExportRunValues& run = descriptor->Run();
    EXPECT_EQ(run.CalcStartMonth, 0);
    EXPECT_EQ(run.CalcEndMonth, 7);
    EXPECT_EQ(run.LastMonth, 15);
    EXPECT_EQ(run.TaxMode, 1);

    // One cell, tax included, launched: a single month and no file block.
    page.StartCell = 5;
    page.EndCell = 5;
    page.TaxIncludedChosen = true;
    page.StartedByUser = false;
    const QStringList lines = BuildSummaryLines(*descriptor, page);
    ASSERT_GE(lines.size(), 8);
    EXPECT_EQ(lines[6], QStringLiteral(" 計算対象期間  : 2024年 8月"));
    EXPECT_EQ(lines[7], QStringLiteral(" 消費税計算区分: 税込み"));
    EXPECT_FALSE(lines.contains(QStringLiteral("【中間ファイル】")));
    EXPECT_EQ(descriptor->Run().TaxMode, 0);
    EXPECT_EQ(descriptor->Run().ExportFile, "/tmp/hj.xml");
}

// The income-tax kind: the income kind comes from the page for business and other income only, the
// breakdown tick for every income kind.
TEST_F(WizardSummaryTest, IncomeTaxKindTakesIncomeKindFromThePage)
{
    const struct
    {
        int dataIncomeKind;
        bool groupVisible;
        bool business;
        bool other;
        int expectedKind;
        QString expectedLine; // empty: no line
    } cases[] = {
        {1, true, true, false, 1, QStringLiteral(" 所得種類      : 営業所得用")},
        {1, true, false, true, 2, QStringLiteral(" 所得種類      : その他所得用")},
        {2, true, true, false, 1, QStringLiteral(" 所得種類      : 営業所得用")},
        {1, false, false, true, 1, QStringLiteral(" 所得種類      : 営業所得用")},
        {3, true, true, false, 3, QStringLiteral(" 所得種類      : 不動産所得用")},
        {4, false, false, false, 4, QStringLiteral(" 所得種類      : 農業所得用")},
        {0, true, true, false, 0, QString()},
    };
    for (const auto& c : cases) {
        auto descriptor = make("ST");
        descriptor->Run().IncomeKind = c.dataIncomeKind;
        SummaryPageValues page;
        page.StartedByUser = false;
        page.IncomeGroupVisible = c.groupVisible;
        page.BusinessIncomeChosen = c.business;
        page.OtherIncomeChosen = c.other;
        page.IncludeBreakdown = c.dataIncomeKind % 2 == 0;
        const QStringList lines = BuildSummaryLines(*descriptor, page);

        QStringList expected = SourceBlock() << QString() << QStringLiteral("【データ区分】");
        if (!c.expectedLine.isEmpty()) {
            expected << c.expectedLine;
        }
        expected << QString() << QStringLiteral("【計算条件】")
                 << QStringLiteral(" 計算対象期間  : 2024年 4月 ～ 25年 3月")
                 << QStringLiteral(" 消費税計算区分: 税込み");
        EXPECT_EQ(lines, expected) << c.dataIncomeKind;
        EXPECT_EQ(descriptor->Run().IncomeKind, c.expectedKind) << c.dataIncomeKind;
        EXPECT_EQ(descriptor->Run().IncludeBreakdown, page.IncludeBreakdown) << c.dataIncomeKind;
    }
}

// The consumption-tax kind: its data block, no tax-mode line, and the limits by taxation and prefix.
TEST_F(WizardSummaryTest, ConsumptionTaxKindShowsDataBlockAndLimits)
{
    const QStringList importLines{
        QStringLiteral(" ２）以下の輸入消費税区分は連動を行いません。"), QStringLiteral("       521～523　課税輸入"),
        QStringLiteral("       571～573　課税輸入返還"), QStringLiteral("       721～723　課税輸入"),
        QStringLiteral("       771～773　課税輸入返還")};
    const QString firstLimit =
        QStringLiteral(" １）「課税標準額に対する消費税額の計算の特例の適用」には対応しておりません。");
    const struct
    {
        std::string prefix;
        int dataType;
        bool simplified;
        int accumulation;
        QStringList dataBlock;
        QStringList limits;
    } cases[] = {
        {"SY26",
         1,
         false,
         0,
         {QStringLiteral(" 法人個人区分  : 法人"), QStringLiteral(" 課税区分      : 原則"),
          QStringLiteral(" 売上税額計算  : 原則方式"), QStringLiteral(" 仕入税額計算  : 原則方式")},
         QStringList{firstLimit} << importLines
                                 << QStringLiteral(" ３）付表２の項目⑬の金額については連動を行いません。")},
        {"SY31",
         2,
         false,
         1,
         {QStringLiteral(" 法人個人区分  : 個人"), QStringLiteral(" 課税区分      : 原則"),
          QStringLiteral(" 売上税額計算  : 積上方式"), QStringLiteral(" 仕入税額計算  : 積上方式")},
         QStringList{firstLimit} << importLines},
        {"SY13",
         3,
         false,
         0,
         {QStringLiteral(" 法人個人区分  : 法人"), QStringLiteral(" 課税区分      : 原則"),
          QStringLiteral(" 売上税額計算  : 原則方式"), QStringLiteral(" 仕入税額計算  : 原則方式")},
         {firstLimit, QStringLiteral(" ２）付表２の項目⑩、⑪の金額については連動を行いません。")}},
        {"SY26",
         2,
         true,
         1,
         {QStringLiteral(" 法人個人区分  : 個人"), QStringLiteral(" 課税区分      : 簡易"),
          QStringLiteral(" 売上税額計算  : 積上方式")},
         {firstLimit}},
    };
    for (const auto& c : cases) {
        auto descriptor = make("SY", c.prefix);
        TExportRunValues& run = descriptor->Run();
        run.DataType = c.dataType;
        run.SimplifiedTaxation = c.simplified;
        run.AccumulationMethod = c.accumulation;
        SummaryPageValues page;
        page.StartCell = 4;
        page.EndCell = 10;
        page.TaxIncludedChosen = false;
        page.ExportFileText = QStringLiteral("/tmp/sy.xml");

        const QStringList expected =
            SourceBlock() << QString() << QStringLiteral("【データ区分】") << c.dataBlock << QString()
                          << QStringLiteral("【計算条件】") << QStringLiteral(" 計算対象期間  : 2024年 7月 ～ 24年12月")
                          << QString() << QStringLiteral("【中間ファイル】") << QStringLiteral(" /tmp/sy.xml")
                          << QString() << QStringLiteral("【制約事項】") << c.limits;
        EXPECT_EQ(BuildSummaryLines(*descriptor, page), expected) << c.prefix << " simplified " << c.simplified;
        EXPECT_EQ(run.TaxMode, 1);
    }
}

// Dates are written with the era's name when the operator shows era dates.
TEST_F(WizardSummaryTest, EraDatesNameTheEra)
{
    const bool savedDisplay = EraDisplay();
    const TGengoArray savedEras = EraTable();
    SetEraTable(BuiltInEras());
    SetEraDisplay(true);

    auto descriptor = make("UG");
    SummaryPageValues page;
    page.StartCell = 0;
    page.EndCell = 14;
    page.StartedByUser = false;
    const QStringList lines = BuildSummaryLines(*descriptor, page);

    SetEraDisplay(savedDisplay);
    if (savedEras.empty()) {
        ClearEraTable();
    } else {
        SetEraTable(savedEras);
    }

    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[3], QStringLiteral(" 会計期間      : 令和  6年 4月 1日 ～ 令和  7年 3月31日"));
    EXPECT_EQ(lines[6], QStringLiteral(" 計算対象期間  : 令和  6年 4月 ～ 令和  7年 3月"));
}

} // namespace
} // namespace rendo
