#include "export/THojinZeiGenka19DataMake.h"

#include "SharedSettingsGuard.h"
#include "TestDatabase.h"
#include "calendar/EraTable.h"
#include "data/AccInfo.h"
#include "data/SharedSettings.h"
#include "data/TDM.h"
#include "export/EDataExportError.h"
#include "export/ExportStopped.h"
#include "export/ScheduleLayouts.h"
#include "export/ScheduleReview.h"
#include "export/THojinZeiGenkaDataExport.h"
#include "export/TXmlSaveDoc.h"
#include "util/Cp932.h"
#include "util/RecordingMessageService.h"
#include "util/ShiftJisText.h"

#include <QDir>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <pugixml.hpp>

namespace rendo {
namespace {

constexpr Currency Yen(std::int64_t yen)
{
    return CurrencyFromYen(yen);
}

struct AssetRow
{
    AssetRow(int rec_, std::string kanri_, int method_, std::optional<TDateTime> acquired_, std::string name_ = "ASSET")
        : rec(rec_), kanri(std::move(kanri_)), method(method_), acquired(acquired_), name(std::move(name_))
    {
    }
    AssetRow& withKisokin(Currency value)
    {
        kisokin = value;
        return *this;
    }
    AssetRow& withAccount(std::optional<std::string> code)
    {
        account = std::move(code);
        return *this;
    }
    AssetRow& withElections(std::optional<int> e250, std::optional<int> e200)
    {
        elect250 = e250;
        elect200 = e200;
        return *this;
    }

    int rec = 0;
    std::string kanri;
    int method = 1;
    std::optional<TDateTime> acquired; // none: NULL
    std::string name = "ASSET";
    int life = 10;
    Currency cost = Yen(1000000);
    Currency kisokin = Yen(800000);
    std::optional<int> elect250; // none: NULL
    std::optional<int> elect200;
    std::optional<std::string> account = "100"; // KCODE; none: NULL
};

// A fresh company database with a few accounts, attached as the open data set, and the
// fiscal year from 1 April 2024 to 31 March 2025 in AccInfo.
class ScheduleBuilderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetEraTable({});
        m_savedInfo = AccInfo();
        ASSERT_TRUE(m_dir.isValid());
        Shared().TempFolder = m_dir.path().toStdString();
        TAccInfoRec& info = AccInfo();
        info.Kishu = EncodeDate(2024, 4, 1);
        info.Kimatu = EncodeDate(2025, 3, 31);
        info.Kaisi = info.Kishu;
        info.Sime = 99;
        info.StartOffset = 0;
        info.EndOffset = 11;
        info.SdaiHasuu1 = 1;
    }
    void TearDown() override
    {
        AccInfo() = m_savedInfo;
        m_settings.restore();
        ClearEraTable();
    }

    // Attaches a new database of that file name (an attached one is detached first).
    void open(bool olderLayout = false, const std::string& fileName = "vxacc.fdb")
    {
        const std::string schema = RENDO_SCHEMA_DIR;
        const std::string path = olderLayout
                                     ? m_db.create(fileName, schema + "/company.sql", schema + "/company-older.sql")
                                     : m_db.create(fileName, schema + "/company.sql");
        m_olderLayout = olderLayout;
        DM().IBDatabaseDAT.attach(path, TestDatabase::options());
        run("INSERT INTO KAMOKUMST (KCODE, KNAME, USERCODE) VALUES ('100', :KNAME, '100')",
            [](FbStatement& sql) { sql.param("KNAME").setText(ToCp932(QStringLiteral("建物"))); });
        run("INSERT INTO KAMOKUMST (KCODE, KNAME, USERCODE) VALUES ('200', 'TOOLS', '200')", nullptr);
    }

    void run(const std::string& text, const std::function<void(FbStatement&)>& bind)
    {
        FbTransaction transaction(DM().IBDatabaseDAT);
        transaction.start();
        {
            FbStatement sql(DM().IBDatabaseDAT, transaction);
            sql.setSql(text);
            if (bind) {
                bind(sql);
            }
            sql.execute();
        }
        transaction.commit();
    }

    void add(const AssetRow& row)
    {
        std::string columns = "REC, KANRI, KCODE, MEISYOU, GSHOUHOU, SYUTODATE, TAIYOUYY, SYUTOKIN, KISOKIN, "
                              "SYOURITU, FUTUSYOUKIN, SYOUKINKEI, MATUMISYOUKIN, SYOUKIKANSTR, SYOUKIKANEND";
        std::string values = ":REC, :KANRI, :KCODE, :MEISYOU, :GSHOUHOU, :SYUTODATE, :TAIYOUYY, :SYUTOKIN, :KISOKIN, "
                             "2500, 90000, 90000, 500000, 1, 12";
        if (!m_olderLayout) {
            columns += ", TEIRITU250, TEIRITU200";
            values += ", :TEIRITU250, :TEIRITU200";
        }
        run("INSERT INTO KS_SISAN (" + columns + ") VALUES (" + values + ")", [&](FbStatement& sql) {
            sql.param("REC").setInteger(row.rec);
            sql.param("KANRI").setText(row.kanri);
            if (row.account) {
                sql.param("KCODE").setText(*row.account);
            }
            sql.param("MEISYOU").setText(row.name);
            sql.param("GSHOUHOU").setInteger(row.method);
            if (row.acquired) {
                sql.param("SYUTODATE").setDate(*row.acquired);
            }
            sql.param("TAIYOUYY").setInteger(row.life);
            sql.param("SYUTOKIN").setCurrency(row.cost);
            sql.param("KISOKIN").setCurrency(row.kisokin);
            if (!m_olderLayout) {
                if (row.elect250) {
                    sql.param("TEIRITU250").setInteger(*row.elect250);
                }
                if (row.elect200) {
                    sql.param("TEIRITU200").setInteger(*row.elect200);
                }
            }
        });
    }

    // One asset of every method, and two that no schedule lists.
    void addOneOfEach()
    {
        const TDateTime acquired = EncodeDate(2024, 6, 1);
        for (int method = 0; method <= 7; ++method) {
            add(AssetRow(10 + method, "K" + std::to_string(method), method, acquired));
        }
    }

    // The document with REPORT and what the builder wrote, saved and read back.
    pugi::xml_node saveAndRead(const std::function<void(TXmlSaveDoc&)>& write)
    {
        const std::string path = m_dir.path().toStdString() + "/out.xml";
        {
            TXmlSaveDoc document(path, "1.0", "Shift_JIS");
            document.CreateRootNode("REPORT");
            write(document);
            document.Save();
        }
        EXPECT_TRUE(m_read.load_file(path.c_str(), pugi::parse_default, pugi::encoding_utf8));
        return m_read.child("REPORT");
    }

    TestDatabase m_db;
    ScopedDataModule m_module;
    RecordingMessageService m_messages;
    QTemporaryDir m_dir;
    TAccInfoRec m_savedInfo;
    SharedSettingsGuard m_settings;
    bool m_olderLayout = false;
    pugi::xml_document m_read;
};

std::vector<std::string> Column(const TGenkaSchedule& schedule, std::string_view item)
{
    std::vector<std::string> values;
    for (std::size_t row = 0; row < schedule.RowCount(); ++row) {
        values.push_back(schedule.Value(row, item));
    }
    return values;
}

TEST_F(ScheduleBuilderTest, ReadsEveryMethodIntoItsScheduleInRegisterOrder)
{
    open();
    addOneOfEach();
    // Register order is KANRI, then REC.
    add(AssetRow(3, "A", 1, EncodeDate(2010, 1, 1), "THIRD"));
    add(AssetRow(2, "A", 1, EncodeDate(2010, 1, 1), "SECOND"));
    add(AssetRow(1, "B", 1, EncodeDate(2010, 1, 1), "FOURTH"));
    add(AssetRow(4, "", 1, EncodeDate(2010, 1, 1), "FIRST"));

    THojinZeiGenka19DataMake builder;
    EXPECT_EQ(builder.LoadSchedules(), THojinZeiGenka19DataMake::kStatusRows);
    const std::size_t expectedRows[] = {0, 5, 1, 1, 1, 1, 1};
    for (int kind = 1; kind <= kScheduleKindCount; ++kind) {
        EXPECT_EQ(builder.Schedule(kind).RowCount(), expectedRows[kind]) << kind;
    }
    const auto padded = [](std::string name) { return name + std::string(16 - name.size(), ' '); };
    EXPECT_EQ(Column(builder.Schedule(kKindTeigaku), "TEIGAKU_MEISAI_19_0300"),
              (std::vector<std::string>{padded("FIRST"), padded("SECOND"), padded("THIRD"), padded("FOURTH"),
                                        padded("ASSET")}));
    EXPECT_EQ(builder.Schedule(kKindTeigaku).Value(0, "TEIGAKU_MEISAI_19_0100"),
              ToCp932(QStringLiteral("建物")) + std::string(12, ' '));
    EXPECT_EQ(builder.IkkatuTouki().size(), 9u);
    // The read leaves nothing open behind it.
    EXPECT_FALSE(DM().IBTransactionDAT.inTransaction());
    EXPECT_FALSE(DM().IBQACC1.isOpen());
    EXPECT_TRUE(m_messages.shown().empty());

    // Inside a caller's transaction the read joins it and leaves it running.
    DM().IBTransactionDAT.start();
    THojinZeiGenka19DataMake again;
    EXPECT_EQ(again.LoadSchedules(), THojinZeiGenka19DataMake::kStatusRows);
    EXPECT_TRUE(DM().IBTransactionDAT.inTransaction());
    DM().IBTransactionDAT.commit();
}

// A register whose asset name is a text blob is read through the statement rather than from copied
// rows; the file and the kept schedules are those of the usual register, asset for asset.
TEST_F(ScheduleBuilderTest, ARegisterWithABlobColumnGivesTheSameRows)
{
    std::string files[2];
    std::vector<std::string> names[2];
    for (int blob = 0; blob < 2; ++blob) {
        SCOPED_TRACE(blob);
        open(false, "blob" + std::to_string(blob) + ".fdb");
        if (blob) {
            run("ALTER TABLE KS_SISAN DROP MEISYOU", nullptr);
            run("ALTER TABLE KS_SISAN ADD MEISYOU BLOB SUB_TYPE TEXT CHARACTER SET SJIS_0208", nullptr);
        }
        addOneOfEach();
        AssetRow unknown(40, "U", 1, EncodeDate(2020, 1, 1), "UNKNOWN");
        unknown.account = "999";
        add(unknown);
        AssetRow none(41, "N", 2, EncodeDate(2020, 1, 1), "NONE");
        none.account.reset();
        add(none);
        add(AssetRow(42, "T", 2, EncodeDate(2020, 1, 1), "TOOL"));

        const std::string path = m_dir.path().toStdString() + "/blob" + std::to_string(blob) + ".xml";
        {
            TXmlSaveDoc document(path, "1.0", "Shift_JIS");
            document.CreateRootNode("REPORT");
            THojinZeiGenka19DataMake builder;
            EXPECT_EQ(builder.MakeData(document), THojinZeiGenka19DataMake::kStatusRows);
            document.Save();
        }
        std::ifstream in(path, std::ios::binary);
        files[blob].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        THojinZeiGenka19DataMake kept;
        EXPECT_EQ(kept.LoadSchedules(), THojinZeiGenka19DataMake::kStatusRows);
        names[blob] = Column(kept.Schedule(kKindTeiritu), "TEIRITU_MEISAI_19_0300");
        EXPECT_TRUE(m_messages.shown().empty());
    }
    EXPECT_NE(files[0].find("TOOL"), std::string::npos);
    EXPECT_EQ(files[0].find("UNKNOWN"), std::string::npos);
    EXPECT_EQ(files[0].find("NONE"), std::string::npos);
    EXPECT_EQ(files[1], files[0]);
    EXPECT_EQ(names[0].size(), 2u);
    EXPECT_EQ(names[1], names[0]);
}

// An asset counts only when its account code is in the chart of accounts, compared as the engine
// compares codes: trailing blanks do not count, leading ones and case do, and NULL matches nothing.
TEST_F(ScheduleBuilderTest, AssetsWhoseAccountIsNotInTheChartAreLeftOut)
{
    open();
    run("INSERT INTO KAMOKUMST (KCODE, KNAME, USERCODE) VALUES ('', 'BLANK', '')", nullptr);
    const TDateTime acquired = EncodeDate(2010, 1, 1);
    const struct
    {
        std::optional<std::string> code;
        std::optional<std::string> kept; // the account name written; none: the asset is left out
    } cases[] = {
        {"100", ToCp932(QStringLiteral("建物"))},
        {"200  ", "TOOLS"},
        {"", "BLANK"},
        {"   ", "BLANK"},
        {"999", std::nullopt},
        {" 200", std::nullopt},
        {"tools", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    std::vector<std::string> expected;
    int rec = 1;
    for (const auto& c : cases) {
        const std::string kanri = "K" + std::to_string(rec);
        add(AssetRow(rec, kanri, 1, acquired, kanri).withAccount(c.code));
        // The same asset under the lump-sum method, which reads no account name.
        add(AssetRow(100 + rec, kanri, 4, acquired).withAccount(c.code));
        ++rec;
        if (c.kept) {
            expected.push_back(CutFixed(*c.kept, 16));
        }
    }
    // Left out before it is read: its missing acquisition date stops nothing.
    add(AssetRow(rec, "K0", 1, std::nullopt).withAccount("999"));

    THojinZeiGenka19DataMake builder;
    ASSERT_EQ(builder.LoadSchedules(), THojinZeiGenka19DataMake::kStatusRows);
    EXPECT_EQ(Column(builder.Schedule(kKindTeigaku), "TEIGAKU_MEISAI_19_0100"), expected);
    EXPECT_EQ(builder.Schedule(kKindIkkatu).RowCount(), expected.size());
    EXPECT_TRUE(m_messages.shown().empty());

    // Without a single known account nothing is left to export.
    run("DELETE FROM KAMOKUMST", nullptr);
    THojinZeiGenka19DataMake none;
    EXPECT_EQ(none.LoadSchedules(), THojinZeiGenka19DataMake::kStatusNoAsset);
}

TEST_F(ScheduleBuilderTest, TakesTheYearAndTheRoundingFromTheOpenDataSet)
{
    open();
    add(AssetRow(1, "A", 1, EncodeDate(2024, 6, 1)));
    add(AssetRow(2, "B", 4, std::nullopt).withKisokin(Yen(100000)));
    add(AssetRow(3, "C", 4, std::nullopt).withKisokin(Yen(200000)));
    add(AssetRow(4, "D", 4, std::nullopt).withKisokin(Yen(300001)));
    AccInfo().StartOffset = 2; // a data set started in the third month of its year
    const struct
    {
        int mode;
        const char* share;
    } cases[] = {{0, "200000"}, {1, "200000"}, {2, "200001"}};
    for (const auto& c : cases) {
        AccInfo().SdaiHasuu1 = c.mode;
        THojinZeiGenka19DataMake builder;
        ASSERT_EQ(builder.LoadSchedules(), THojinZeiGenka19DataMake::kStatusRows);
        EXPECT_EQ(builder.Schedule(kKindTeigaku).Value(0, "TEIGAKU_MEISAI_19_0550"), "10");
        EXPECT_EQ(builder.IkkatuTouki(),
                  (std::vector<std::string>{"600001", "12", c.share, c.share, "", "", "", "", ""}));
    }

    // A six-month year (the first after incorporation) limits the deduction to 6/36 of the total.
    AccInfo().Kimatu = EncodeDate(2024, 9, 30);
    AccInfo().EndOffset = 5;
    AccInfo().SdaiHasuu1 = 2;
    THojinZeiGenka19DataMake shortYear;
    ASSERT_EQ(shortYear.LoadSchedules(), THojinZeiGenka19DataMake::kStatusRows);
    EXPECT_EQ(shortYear.IkkatuTouki(),
              (std::vector<std::string>{"600001", "6", "100001", "100001", "", "", "", "", ""})); // 100,000.1667
}

TEST_F(ScheduleBuilderTest, SmallAmountAssetsAreThoseAcquiredWithinTheYear)
{
    open();
    const TDateTime kishu = AccInfo().Kishu;
    const TDateTime kimatu = AccInfo().Kimatu;
    add(AssetRow(1, "1", 5, kishu - 1, "BEFORE"));
    add(AssetRow(2, "2", 5, kishu, "FIRSTDAY"));
    add(AssetRow(3, "3", 5, kimatu, "LASTDAY"));
    add(AssetRow(4, "4", 5, kimatu + 1, "AFTER"));
    // Other methods are listed whatever their date.
    add(AssetRow(5, "5", 3, kimatu + 400));
    THojinZeiGenka19DataMake builder;
    ASSERT_EQ(builder.LoadSchedules(), THojinZeiGenka19DataMake::kStatusRows);
    EXPECT_EQ(Column(builder.Schedule(kKindShougaku), "SHOUGAKU_MEISAI_0310"),
              (std::vector<std::string>{"FIRSTDAY", "LASTDAY"}));
    EXPECT_EQ(builder.Schedule(kKindKintou).RowCount(), 1u);
}

TEST_F(ScheduleBuilderTest, AMissingAcquisitionDateStopsTheReadExceptForLumpSumAssets)
{
    // The second line names the asset: its management number and name.
    const QString stopped = QStringLiteral("例外エラー\r取得年月が設定されていません。\r管理番号 B 「ASSET」\r\r");
    // Small-amount assets are chosen by their date, so only a stored day 0 reaches the check.
    TGenkaKikanRec fromDayZero = TGenkaKikanRec::FromAccInfo();
    fromDayZero.Kishu = EncodeDate(1899, 12, 1);
    const struct
    {
        int method;
        std::optional<TDateTime> acquired;
        bool stops;
    } cases[] = {{1, std::nullopt, true}, {2, std::nullopt, true}, {3, std::nullopt, true},
                 {5, 0.0, true},          {6, std::nullopt, true}, {4, std::nullopt, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        open(false, "method" + std::to_string(c.method) + ".fdb");
        // An asset read before the failing one is dropped as well.
        add(AssetRow(1, "A", 1, EncodeDate(2020, 1, 1)));
        add(AssetRow(2, "B", c.method, c.acquired));
        m_messages.clear();
        THojinZeiGenka19DataMake builder(fromDayZero);
        const int status = builder.LoadSchedules();
        if (c.stops) {
            EXPECT_EQ(status, THojinZeiGenka19DataMake::kStatusFailed);
            ASSERT_EQ(m_messages.shown().size(), 1u);
            EXPECT_EQ(m_messages.shown()[0].kind, MessageKind::Error);
            EXPECT_EQ(m_messages.shown()[0].text, stopped);
            for (int kind = 1; kind <= kScheduleKindCount; ++kind) {
                EXPECT_TRUE(builder.Schedule(kind).Empty()) << kind;
            }
            // The review gets the same text, with nothing shown.
            m_messages.clear();
            QString error;
            EXPECT_FALSE(BuildScheduleReview(fromDayZero, error));
            EXPECT_EQ(error, stopped);
            EXPECT_TRUE(m_messages.shown().empty());
        } else {
            EXPECT_EQ(status, THojinZeiGenka19DataMake::kStatusRows);
            EXPECT_TRUE(m_messages.shown().empty());
            EXPECT_EQ(builder.Schedule(kKindIkkatu).RowCount(), 1u);
        }
        EXPECT_FALSE(DM().IBTransactionDAT.inTransaction());
        EXPECT_FALSE(DM().IBQACC1.isOpen());
    }
}

// Rows are written as they are read, so a failure may come after some: the document, never saved
// then, leaves no file and no scratch file.
TEST_F(ScheduleBuilderTest, ReadFailuresAreShownAndLeaveNoFile)
{
    const struct
    {
        const char* name;
        const char* change; // DDL run on the register before reading; empty: no database
        const char* named;  // what the message names
    } cases[] = {
        {"a required column missing", "ALTER TABLE KS_SISAN DROP ZANKAHOSYOUGAKU", "ZANKAHOSYOUGAKU"},
        {"the chart of accounts missing", "DROP TABLE KAMOKUMST", "KAMOKUMST"},
        {"the register missing", "DROP TABLE KS_SISAN", "KS_SISAN"},
        {"no data set attached", "", "not attached"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(false, std::string("failure") + std::to_string(&c - cases) + ".fdb");
        addOneOfEach();
        if (*c.change != '\0') {
            run(c.change, nullptr);
        } else {
            DM().IBDatabaseDAT.detach();
        }
        m_messages.clear();
        const QString folder = m_dir.filePath(QStringLiteral("failed"));
        ASSERT_TRUE(QDir().mkpath(folder));
        {
            TXmlSaveDoc document(folder.toStdString() + "/out.xml", "1.0", "Shift_JIS");
            document.CreateRootNode("REPORT");
            THojinZeiGenka19DataMake builder;
            EXPECT_EQ(builder.MakeData(document), THojinZeiGenka19DataMake::kStatusFailed);
        }
        EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
        ASSERT_EQ(m_messages.shown().size(), 1u);
        EXPECT_TRUE(m_messages.shown()[0].text.startsWith(QStringLiteral("ﾃﾞｰﾀﾍﾞｰｽ ｴﾗｰ\r")))
            << m_messages.shown()[0].text.toStdString();
        EXPECT_TRUE(m_messages.shown()[0].text.endsWith(QStringLiteral("\r\r")));
        EXPECT_TRUE(m_messages.shown()[0].text.contains(QString::fromUtf8(c.named)));
        EXPECT_FALSE(DM().IBQACC1.isOpen());
    }
}

// The stop check is asked before each of the six rows, which is written as it is read; the ask that
// answers true ends the export there, with no message, the query and the transaction closed, no rows
// kept and the document not finished.
TEST_F(ScheduleBuilderTest, AStopCheckEndsTheExportBetweenRows)
{
    open();
    addOneOfEach();
    for (const int stopAt : {1, 4, 6, 0}) { // the ask that answers true; 0: none does
        SCOPED_TRACE(stopAt);
        m_messages.clear();
        int asks = 0;
        THojinZeiGenka19DataMake builder;
        builder.SetStopCheck([&] { return ++asks == stopAt; });
        const std::string path = m_dir.path().toStdString() + "/stopped.xml";
        TXmlSaveDoc document(path, "1.0", "Shift_JIS");
        document.CreateRootNode("REPORT");
        if (stopAt == 0) {
            EXPECT_EQ(builder.MakeData(document), THojinZeiGenka19DataMake::kStatusRows);
            EXPECT_EQ(asks, 6);
        } else {
            EXPECT_THROW(builder.MakeData(document), ExportStopped);
            EXPECT_EQ(asks, stopAt) << "asked again after it answered true";
        }
        EXPECT_TRUE(builder.Schedule(kKindTeigaku).Empty());
        EXPECT_TRUE(m_messages.shown().empty());
        EXPECT_FALSE(DM().IBQACC1.isOpen());
        EXPECT_FALSE(DM().IBTransactionDAT.inTransaction());
    }
}

// The rows to read are counted once, in the reading's transaction, by the loaders' own conditions: a
// small-amount asset of another year and an asset whose account is gone are not read, so not counted.
// The count is told as 0 of N before the first row, then every 4096 rows read and at the end.
TEST_F(ScheduleBuilderTest, TheRowsToReadAreCountedBeforeTheFirstAndReachedAtTheEnd)
{
    QString error;
    const std::optional<MachineLayout> layout = MachineLayout::underRoot(m_dir.path().toStdString(), &error);
    ASSERT_TRUE(layout) << error.toStdString();
    open();
    addOneOfEach();
    add(AssetRow(30, "S", 5, AccInfo().Kishu - 1, "LASTYEAR"));
    run("INSERT INTO KS_SISAN (REC, KANRI, KCODE, MEISYOU, GSHOUHOU, SYUTODATE, TAIYOUYY) "
        "VALUES (31, 'G', '999', 'NOACCOUNT', 1, '2020-01-01', 10)",
        nullptr);
    using Told = std::vector<std::pair<std::size_t, std::size_t>>;
    const auto exportTelling = [&](Told& told) {
        THojinZeiGenkaDataExport exporter("/opt/rendo/bin/mirabos-rendo", 1, "", {}, TLinkKind(), *layout);
        exporter.SetRowProgress([&told](std::size_t done, std::size_t total) { told.emplace_back(done, total); });
        TXmlSaveDoc document(m_dir.path().toStdString() + "/told.xml", "1.0", "Shift_JIS");
        document.CreateRootNode("REPORT");
        exporter.WriteData(document);
    };
    Told told;
    exportTelling(told);
    EXPECT_EQ(told, (Told{{0, 6}, {6, 6}}));

    // Across the loaders: the 4096th row read is told, wherever it falls.
    {
        FbTransaction transaction(DM().IBDatabaseDAT);
        transaction.start();
        FbStatement insert(DM().IBDatabaseDAT, transaction);
        insert.setSql("INSERT INTO KS_SISAN (REC, KANRI, KCODE, MEISYOU, GSHOUHOU, SYUTODATE, TAIYOUYY) "
                      "VALUES (:REC, 'M', '200', 'BULK', :GSHOUHOU, :SYUTODATE, 10)");
        for (int i = 0; i < 4100; ++i) {
            insert.param("REC").setInteger(1000 + i);
            insert.param("GSHOUHOU").setInteger(i % 2 == 0 ? 2 : 6);
            insert.param("SYUTODATE").setDate(EncodeDate(2020, 1, 1));
            insert.execute();
        }
        transaction.commit();
    }
    told.clear();
    exportTelling(told);
    EXPECT_EQ(told, (Told{{0, 4106}, {4096, 4106}, {4106, 4106}}));

    // Counted alone, in a transaction of the caller's, the same number.
    DM().IBTransactionDAT.start();
    THojinZeiGenka19DataMake builder;
    EXPECT_EQ(builder.CountRows(), 4106u);
    EXPECT_FALSE(DM().IBQACC1.isOpen());
    DM().IBTransactionDAT.commit();
    EXPECT_TRUE(m_messages.shown().empty());
}

TEST_F(ScheduleBuilderTest, ElectionFlagsChooseTheRateTableAndReadAsZeroWhenAbsent)
{
    const std::string prefix = "TEIRITU_MEISAI_19_";
    const struct
    {
        bool olderLayout;
        std::optional<int> elect250;
        std::optional<int> elect200;
        const char* flagText;  // 0450
        const char* guarantee; // 2700 at life 10
    } cases[] = {
        {true, std::nullopt, std::nullopt, "0", "0.06552"},
        {false, std::nullopt, std::nullopt, "0", "0.06552"},
        {false, 1, 0, "1", "0.04448"},
        {false, 1, 1, "1", "0.06552"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        open(c.olderLayout, "flags" + std::to_string(n++) + ".fdb");
        add(AssetRow(1, "A", 2, EncodeDate(2012, 4, 1)).withElections(c.elect250, c.elect200));
        THojinZeiGenka19DataMake builder;
        ASSERT_EQ(builder.LoadSchedules(), THojinZeiGenka19DataMake::kStatusRows);
        const TGenkaSchedule& rows = builder.Schedule(kKindTeiritu);
        EXPECT_EQ(rows.Value(0, prefix + "0450"), c.flagText);
        EXPECT_EQ(rows.Value(0, prefix + "2700"), c.guarantee);
    }
}

TEST_F(ScheduleBuilderTest, DataHoldsTheFormsInKindOrderWithNumberedRows)
{
    open();
    addOneOfEach();
    add(AssetRow(30, "Z", 6, EncodeDate(2024, 7, 1)));
    int status = 0;
    const pugi::xml_node data = saveAndRead([&](TXmlSaveDoc& document) {
                                    THojinZeiGenka19DataMake builder;
                                    status = builder.MakeData(document);
                                }).child("DATA");
    EXPECT_EQ(status, THojinZeiGenka19DataMake::kStatusRows);
    std::vector<std::string> forms;
    for (const pugi::xml_node form : data.children()) {
        forms.push_back(form.name());
    }
    EXPECT_EQ(forms,
              (std::vector<std::string>{"HJK160119", "HJK160219", "HJK160419", "HJK160619", "HJK160719", "HJK160819"}));
    for (int kind = 1; kind <= kScheduleKindCount; ++kind) {
        const TScheduleLayout& layout = ScheduleLayout(kind);
        SCOPED_TRACE(layout.FormCode);
        const pugi::xml_node form = data.child(std::string(layout.FormCode).c_str());
        std::vector<std::string> lines;
        const std::string rowElement(layout.RowElement);
        for (const pugi::xml_node row : form.children(rowElement.c_str())) {
            lines.push_back(row.attribute("line").value());
            std::vector<std::string_view> items;
            for (const pugi::xml_node item : row.children()) {
                items.emplace_back(item.name());
            }
            EXPECT_TRUE(std::equal(items.begin(), items.end(), layout.Items.begin(), layout.Items.end()));
        }
        const std::vector<std::string> expectedLines =
            kind == kKindLease ? std::vector<std::string>{"1", "2"} : std::vector<std::string>{"1"};
        EXPECT_EQ(lines, expectedLines);
        const pugi::xml_node last = form.last_child();
        if (layout.ExtraElement.empty()) {
            EXPECT_EQ(std::string(last.name()), layout.RowElement);
            continue;
        }
        EXPECT_EQ(std::string(last.name()), layout.ExtraElement);
        EXPECT_FALSE(last.attribute("line"));
        std::vector<std::string_view> items;
        for (const pugi::xml_node item : last.children()) {
            items.emplace_back(item.name());
        }
        EXPECT_TRUE(std::equal(items.begin(), items.end(), layout.ExtraItems.begin(), layout.ExtraItems.end()));
    }
    const pugi::xml_node lease = data.child("HJK160419").child("LEASE_OTHER");
    EXPECT_STREQ(lease.child_value("LEASE_BIKOU_UP"), "");
    const pugi::xml_node touki = data.child("HJK160819").child("IKKATU_TOUKI");
    EXPECT_STREQ(touki.child_value("IKKATU_TOUKI_0200"), "800000");
    EXPECT_STREQ(touki.child_value("IKKATU_TOUKI_0300"), "12");
    EXPECT_STREQ(touki.child_value("IKKATU_TOUKI_0400"), "266667");
    EXPECT_STREQ(data.child("HJK160119").child("TEIGAKU_MEISAI_19").child_value("TEIGAKU_MEISAI_19_0700"), "1000000");
}

TEST_F(ScheduleBuilderTest, OnlyFormsWithRowsAreWritten)
{
    open();
    add(AssetRow(1, "A", 3, EncodeDate(2020, 1, 1)));
    add(AssetRow(2, "B", 9, EncodeDate(2020, 1, 1)));
    const pugi::xml_node data = saveAndRead([&](TXmlSaveDoc& document) {
                                    THojinZeiGenka19DataMake builder;
                                    EXPECT_EQ(builder.MakeData(document), THojinZeiGenka19DataMake::kStatusRows);
                                }).child("DATA");
    std::vector<std::string> forms;
    for (const pugi::xml_node form : data.children()) {
        forms.push_back(form.name());
    }
    EXPECT_EQ(forms, std::vector<std::string>{"HJK160619"});
}

TEST_F(ScheduleBuilderTest, WriteDataTurnsTheStatusIntoTheExportError)
{
    QString error;
    const std::optional<MachineLayout> layout = MachineLayout::underRoot(m_dir.path().toStdString(), &error);
    ASSERT_TRUE(layout) << error.toStdString();
    const TProductKeys keys{"SOFTWARE\\Stelko", "QuendraZaimu", "QuendraZaimu"};
    const struct
    {
        const char* name;
        int assets;  // one of each method when 1
        bool attach; // a data set is open
        int code;    // 0: no error
        const char* message;
    } cases[] = {
        {"assets", 1, true, 0, ""},
        {"no asset", 0, true, 16, "対象の減価償却資産が登録されていません。"},
        {"no data set", 1, false, 7, "減価償却資産の取得に失敗しました。"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(false, "export" + std::to_string(n++) + ".fdb");
        if (c.assets != 0) {
            addOneOfEach();
        }
        if (!c.attach) {
            DM().IBDatabaseDAT.detach();
        }
        THojinZeiGenkaDataExport exporter("/opt/rendo/bin/mirabos-rendo", 1, "", keys, TLinkKind(), *layout);
        int code = 0;
        QString message;
        const pugi::xml_node report = saveAndRead([&](TXmlSaveDoc& document) {
            try {
                exporter.WriteData(document);
            } catch (const EDataExportError& failure) {
                code = failure.code();
                message = failure.message();
                EXPECT_TRUE(failure.detail().isEmpty());
            }
        });
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(message, QString::fromUtf8(c.message));
        // Without assets "DATA" is there and empty (the run then saves nothing); after a
        // failure the document has no "DATA" at all.
        EXPECT_EQ(static_cast<bool>(report.child("DATA")), c.code != 7);
        EXPECT_EQ(static_cast<bool>(report.child("DATA").first_child()), c.code == 0);
    }
}

} // namespace
} // namespace rendo
