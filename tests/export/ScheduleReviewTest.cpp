// The review of what the file holds, against the file the same builder writes, on registers
// of the demo builder (every case the schedules tell apart, and many generated assets) in a
// fresh company database of the embedded engine.

#include "export/ScheduleReview.h"

#include "SharedSettingsGuard.h"
#include "TestDatabase.h"
#include "WrittenFormFigures.h"
#include "calendar/EraTable.h"
#include "data/SharedSettings.h"
#include "data/TDM.h"
#include "data/firebird/FbStatement.h"
#include "data/firebird/FbTransaction.h"
#include "demo/DemoAssets.h"
#include "demo/DemoCatalog.h"
#include "demo/DemoRandom.h"
#include "export/ScheduleLayouts.h"
#include "export/THojinZeiGenka19DataMake.h"
#include "export/TXmlSaveDoc.h"
#include "util/Cp932.h"
#include "util/RecordingMessageService.h"

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <iostream>
#include <pugixml.hpp>

namespace rendo {
namespace {

// Divides before narrowing, so the cast to long long is applied to whole yen and not to the scaled
// amount. Integer division drops any fraction toward zero: 1.5 yen gives 1.
long long Yen(WideCurrency amount)
{
    return static_cast<long long>(amount / kCurrencyScale);
}

// Each test fills a DemoAssets register, calls open() with it, builds the review and then
// compares. googletest makes a new fixture object per test, so databases and folders are not
// shared between tests.
class ScheduleReviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetEraTable({});
        // A failed ASSERT here makes googletest skip the test body, but TearDown still runs, so
        // what it undoes must cope with a half-finished SetUp.
        ASSERT_TRUE(m_dir.isValid());
        Shared().TempFolder = m_dir.path().toStdString();
        // The same year is held twice: m_year shapes the demo register, while m_kikan is given to
        // both the review and the file builder. The two must agree, or assets would be generated
        // for one year and reported for another.
        m_year.start = EncodeDate(2023, 4, 1);
        m_year.end = EncodeDate(2024, 3, 31);
        m_kikan.Kishu = m_year.start;
        m_kikan.Kimatu = m_year.end;
        m_kikan.PeriodMonths = 12;
        m_kikan.SdaiHasuu1 = 1;
    }
    void TearDown() override
    {
        m_settings.restore();
        ClearEraTable();
    }

    // A new company database holding the demo's accounts and the register, attached as the
    // open data set.
    void open(const DemoAssets& assets)
    {
        const std::string path = m_db.create("vxacc.fdb", std::string(RENDO_SCHEMA_DIR) + "/company.sql");
        DM().IBDatabaseDAT.attach(path, TestDatabase::options());
        FbTransaction transaction(DM().IBDatabaseDAT);
        transaction.start();
        {
            // The inner block ends the statement's life before the transaction it runs in is
            // committed.
            FbStatement account(DM().IBDatabaseDAT, transaction);
            // KCODE appears twice but is bound once by name, so USERCODE always equals the account
            // code.
            account.setSql("INSERT INTO KAMOKUMST (KCODE, KNAME, USERCODE) VALUES (:KCODE, :KNAME, :KCODE)");
            for (const DemoAccount& row : DemoAccounts()) {
                account.param("KCODE").setText(row.code);
                account.param("KNAME").setText(ToCp932(QString::fromUtf8(row.name)));
                account.execute();
            }
        }
        assets.insertInto(DM().IBDatabaseDAT, transaction);
        // Other transactions see the accounts and assets only after this commit, so it must come
        // before any review or export.
        transaction.commit();
    }

    // The file the export writes, read back form by form (index kind - 1).
    std::array<WrittenFormFigures, kScheduleKindCount> writtenFigures()
    {
        const std::string file = m_dir.path().toStdString() + "/out.xml";
        {
            // The block destroys the builder and the document before the file is parsed again.
            THojinZeiGenka19DataMake builder(m_kikan);
            TXmlSaveDoc document(file, "1.0", "Shift_JIS");
            document.CreateRootNode("REPORT");
            // This function returns a value, so the ASSERT macros, which return void, cannot be
            // used; a failure is recorded and reading goes on.
            EXPECT_EQ(builder.MakeData(document), THojinZeiGenka19DataMake::kStatusRows);
            document.Save();
        }
        pugi::xml_document read;
        const pugi::xml_parse_result parsed = read.load_file(file.c_str());
        EXPECT_TRUE(parsed) << parsed.description() << " at " << parsed.offset;
        const std::array<WrittenFormFigures, kScheduleKindCount> figures = ReadWrittenFigures(read);
        // The file's own total of the lump-sum costs.
        const pugi::xml_node lumpSum =
            read.child("REPORT").child("DATA").child(std::string(ScheduleLayout(kKindIkkatu).FormCode).c_str());
        // The leading "0" lets a missing or empty element read as 0, where std::stoll would throw
        // on an empty string. Digits are unaffected: "0500" is still decimal 500.
        EXPECT_EQ(
            figures[kKindIkkatu - 1].cost,
            std::stoll("0" + std::string(lumpSum.child("IKKATU_TOUKI").child("IKKATU_TOUKI_0200").text().as_string())));
        return figures;
    }

    // Needs open() first, and a register that puts at least one row in every schedule.
    void expectReviewEqualsFile(const ScheduleReview& review)
    {
        const std::array<WrittenFormFigures, kScheduleKindCount> file = writtenFigures();
        WrittenFormFigures sum;
        for (int kind = 1; kind <= kScheduleKindCount; ++kind) {
            SCOPED_TRACE(kind);
            const WrittenFormFigures& written = file[static_cast<std::size_t>(kind - 1)];
            const TScheduleTotals& totals = review.Totals(kind);
            EXPECT_EQ(totals.Kind, kind);
            // Without this, a schedule empty on both sides would pass by comparing zero with zero.
            EXPECT_GT(written.rows, 0u);
            EXPECT_EQ(totals.Rows, written.rows);
            EXPECT_EQ(review.Assets(kind).size(), written.rows);
            EXPECT_EQ(Yen(totals.Cost), written.cost);
            EXPECT_EQ(Yen(totals.Depreciation), written.depreciation);
            EXPECT_EQ(Yen(totals.BookValueEnd), written.bookValueEnd);
            sum.rows += written.rows;
            sum.cost += written.cost;
            sum.depreciation += written.depreciation;
            sum.bookValueEnd += written.bookValueEnd;
        }
        // Compared with sums taken from the file, not from review.Totals, so the grand total is
        // checked independently. Its Kind is 0 because real kinds start at 1.
        const TScheduleTotals grand = review.GrandTotal();
        EXPECT_EQ(grand.Kind, 0);
        EXPECT_EQ(grand.Rows, sum.rows);
        EXPECT_EQ(Yen(grand.Cost), sum.cost);
        EXPECT_EQ(Yen(grand.Depreciation), sum.depreciation);
        EXPECT_EQ(Yen(grand.BookValueEnd), sum.bookValueEnd);
    }

    // Members are destroyed in reverse order, so m_module goes before the database it was attached
    // to.
    TestDatabase m_db;
    ScopedDataModule m_module;
    RecordingMessageService m_messages;
    QTemporaryDir m_dir;
    SharedSettingsGuard m_settings;
    DemoFiscalYear m_year;
    TGenkaKikanRec m_kikan;
};

TEST_F(ScheduleReviewTest, FiguresOfEveryCaseAreTheFilesAndAssetsComeInTheFilesOrder)
{
    DemoAssets assets(m_year, 1, true);
    assets.addEveryCase();
    open(assets);
    QString error;
    const std::optional<ScheduleReview> review = BuildScheduleReview(m_kikan, error);
    ASSERT_TRUE(review) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(review->Empty());
    expectReviewEqualsFile(*review);
    EXPECT_TRUE(m_messages.shown().empty());

    // Each schedule lists its assets by management number, then record, as the file does; the
    // texts are the register's, decoded.
    for (int kind = 1; kind <= kScheduleKindCount; ++kind) {
        std::vector<const DemoAssetRecord*> expected;
        for (const DemoAssetRecord& record : assets.records()) {
            // Both ends count: 2023-04-01 and 2024-03-31 are in the year, 2023-03-31 is not. Only
            // kKindShougaku is limited by this; other kinds list matching assets whatever their
            // acquisition date.
            const bool inYear = record.facts.acquired >= m_year.start && record.facts.acquired <= m_year.end;
            if (record.facts.method == ScheduleLayout(kind).Method && (kind != kKindShougaku || inYear)) {
                expected.push_back(&record);
            }
        }
        // Compares the stored KANRI, before decoding, and falls back to REC when the numbers are
        // equal.
        std::stable_sort(expected.begin(), expected.end(), [](const auto* a, const auto* b) {
            return a->KANRI != b->KANRI ? a->KANRI < b->KANRI : a->REC < b->REC;
        });
        const std::vector<TReviewAsset>& shown = review->Assets(kind);
        // Must stop the test on a mismatch, because the loop below indexes expected by positions
        // in shown.
        ASSERT_EQ(shown.size(), expected.size()) << kind;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].Kanri, FromCp932(expected[i]->KANRI)) << kind << " " << i;
            EXPECT_EQ(shown[i].Name, FromCp932(expected[i]->MEISYOU)) << kind << " " << i;
            EXPECT_EQ(shown[i].Acquired, expected[i]->facts.acquired) << kind << " " << i;
            EXPECT_FALSE(shown[i].Account.isEmpty()) << kind << " " << i;
        }
    }
}

TEST_F(ScheduleReviewTest, FiguresOfALargeRegisterAreTheFiles)
{
    DemoAssets assets(m_year, 1, true);
    assets.addEveryCase();
    // A fixed seed gives the same generated register on every run, so a failure can be repeated.
    DemoRandom random(20240401);
    assets.addGenerated(random, 20000);
    open(assets);
    QString error;
    std::vector<std::size_t> told;
    const auto started = std::chrono::steady_clock::now();
    const std::optional<ScheduleReview> review =
        BuildScheduleReview(m_kikan, error, {}, [&told](std::size_t done) { told.push_back(done); });
    const auto elapsed = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(review) << error.toStdString();
    // The time is only printed, never asserted, so a slow machine cannot fail the test.
    std::cout << "review of " << review->GrandTotal().Rows
              << " rows: " << std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() << " ms\n";
    expectReviewEqualsFile(*review);
    // Progress climbs and ends at the rows read.
    ASSERT_GE(told.size(), 2u);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_EQ(told.back(), review->GrandTotal().Rows);
}

TEST_F(ScheduleReviewTest, FormNamesComeFromTheFormCodes)
{
    // Ordered by kind, with kind 1 at index 0; a new kind needs an entry here or the loop reads
    // past the end.
    const char* const expected[] = {"定額法 (別表十六(一))",   "定率法 (別表十六(二))", "リース (別表十六(四))",
                                    "均等償却 (別表十六(六))", "少額 (別表十六(七))",   "一括償却 (別表十六(八))"};
    for (int kind = 1; kind <= kScheduleKindCount; ++kind) {
        EXPECT_EQ(ScheduleReview::FormName(kind), QString::fromUtf8(expected[kind - 1])) << kind;
    }
}

} // namespace
} // namespace rendo
