// The search conditions of the data list on the sample installation: storage per operator in
// KENSAKUJYOKEN with the sort code conversion, and the dialog's fields.

#include "selection/TDataListKensakuBox.h"
#include "DataListTestSupport.h"
#include "DemoRoot.h"
#include "data/SharedSettings.h"
#include "data/TDM.h"
#include "demo/DemoCatalog.h"
#include "demo/DemoText.h"
#include "util/Cp932.h"
#include "util/RecordingMessageService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace rendo {
namespace {

constexpr int kOperator = FullOperatorCode(20);

class TDataListKensakuBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_startup.Run());
        m_dm = std::make_unique<ScopedDataModule>();
        ASSERT_TRUE(DM().fnAccDefConnected("", 1));
        Shared().OperatorCode = kOperator;
        RunSql("DELETE FROM KENSAKUJYOKEN WHERE OPCODE=" + std::to_string(kOperator));
    }
    void TearDown() override
    {
        RunSql("DELETE FROM KENSAKUJYOKEN WHERE OPCODE=" + std::to_string(kOperator));
        m_dm.reset();
        m_startup.Restore();
    }
    static std::vector<std::string> storedRow()
    {
        return SqlColumn("SELECT JYOKENUSE||','||DATATYPE||','||CODETYPE||','||COALESCE(DATACODE,'')||','||TANTO||','||"
                         "COALESCE(DATAVER,'')||','||SORTCOL||','||SORTTYPE FROM KENSAKUJYOKEN WHERE OPCODE=" +
                         std::to_string(kOperator) + " AND LISTTYPE=0");
    }

    RecordingMessageService m_messages;
    DemoStartup m_startup;
    std::unique_ptr<ScopedDataModule> m_dm;
};

TEST_F(TDataListKensakuBoxTest, FirstReadInsertsAnEmptyRowAndLaterReadsFindIt)
{
    TDataListKensakuBox box;
    TDataKensakuRec rec;
    rec.DATATYPE = 7; // cleared by the read
    ASSERT_TRUE(box.SelectRecord(rec));
    EXPECT_EQ(rec.OPCODE, kOperator);
    EXPECT_EQ(rec.LISTTYPE, 0);
    EXPECT_EQ(rec.JYOKENUSE, 0);
    EXPECT_EQ(rec.DATATYPE, 0);
    EXPECT_EQ(rec.SORTCOL, 0);
    EXPECT_EQ(storedRow(), std::vector<std::string>{"0,0,0,,0,,0,0"});

    ASSERT_TRUE(box.SelectRecord(rec));
    EXPECT_EQ(storedRow().size(), 1u);
    EXPECT_TRUE(m_messages.shown().empty());
}

TEST_F(TDataListKensakuBoxTest, SortColumnsConvertBothWays)
{
    // Stored code and grid column.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 3}, {2, 4}, {3, 5}, {4, 6}, {5, 7}, {6, 1}};
    TDataListKensakuBox box;
    TDataKensakuRec rec;
    ASSERT_TRUE(box.SelectRecord(rec));
    for (const auto& [code, column] : cases) {
        RunSql("UPDATE KENSAKUJYOKEN SET SORTCOL=" + std::to_string(code) +
               ", SORTTYPE=1 WHERE OPCODE=" + std::to_string(kOperator));
        ASSERT_TRUE(box.SelectRecord(rec));
        EXPECT_EQ(rec.SORTCOL, column) << "code " << code;
        EXPECT_EQ(rec.SORTTYPE, 1);
        rec.SORTCOL = column;
        rec.SORTTYPE = 0;
        ASSERT_TRUE(box.UpdateRecordSortField(rec));
        EXPECT_EQ(
            SqlColumn("SELECT SORTCOL||','||SORTTYPE FROM KENSAKUJYOKEN WHERE OPCODE=" + std::to_string(kOperator)),
            std::vector<std::string>{std::to_string(code) + ",0"});
    }
    // A code out of range reads as list order.
    RunSql("UPDATE KENSAKUJYOKEN SET SORTCOL=42 WHERE OPCODE=" + std::to_string(kOperator));
    ASSERT_TRUE(box.SelectRecord(rec));
    EXPECT_EQ(rec.SORTCOL, 0);
}

TEST_F(TDataListKensakuBoxTest, UpdateRecordStoresEveryConditionAndSortFieldOnlyTheSort)
{
    TDataListKensakuBox box;
    TDataKensakuRec rec;
    ASSERT_TRUE(box.SelectRecord(rec));
    rec.JYOKENUSE = 1;
    rec.DATATYPE = 2;
    rec.CODETYPE = 3;
    rec.DATACODE = "00";
    rec.DATANAME = Sjis("見本");
    rec.TANTO = 20;
    rec.DATAVER = "15.0";
    rec.SORTCOL = 3;
    rec.SORTTYPE = 1;
    ASSERT_TRUE(box.UpdateRecord(rec));
    EXPECT_EQ(storedRow(), std::vector<std::string>{"1,2,3,00,20,15.0,1,1"});

    TDataKensakuRec sortOnly = rec;
    sortOnly.DATATYPE = 1;
    sortOnly.SORTCOL = 1;
    sortOnly.SORTTYPE = 0;
    ASSERT_TRUE(box.UpdateRecordSortField(sortOnly));
    EXPECT_EQ(storedRow(), std::vector<std::string>{"1,2,3,00,20,15.0,6,0"});

    TDataKensakuRec read;
    ASSERT_TRUE(box.SelectRecord(read));
    EXPECT_EQ(read.DATANAME, Sjis("見本"));
    EXPECT_EQ(read.SORTCOL, 1);
}

TEST_F(TDataListKensakuBoxTest, DatabaseErrorIsReportedAndLeavesTheRecordCleared)
{
    TDataListKensakuBox box;
    DM().IBDatabaseDEF.detach();
    TDataKensakuRec rec;
    rec.DATATYPE = 5;
    EXPECT_FALSE(box.SelectRecord(rec));
    EXPECT_EQ(rec.DATATYPE, 0);
    EXPECT_EQ(rec.OPCODE, kOperator);
    ASSERT_FALSE(m_messages.shown().empty());
    EXPECT_TRUE(m_messages.shown().back().text.contains(QStringLiteral("検索条件レコードの参照に失敗しました。")));
    m_messages.clear();
    EXPECT_FALSE(box.UpdateRecordSortField(rec));
    ASSERT_FALSE(m_messages.shown().empty());
    EXPECT_TRUE(m_messages.shown().back().text.contains(QStringLiteral("検索条件レコードの更新に失敗しました。")));
    ASSERT_TRUE(DM().fnAccDefConnected("", 1));
}

TEST_F(TDataListKensakuBoxTest, OpeningShowsTheStoredKind)
{
    struct Case
    {
        int dataType;
        int codeType;
        const char* shown;
    };
    const Case cases[] = {
        {1, 0, "法人"},         {1, 1, "法人"},     {2, 1, "個人(一般)"},
        {2, 2, "個人(不動産)"}, {3, 2, "医療法人"}, {2, 3, "個人(クリニック)"},
        {2, 4, "個人(農業)"},   {2, 9, "選択なし"}, {0, 0, "選択なし"},
        {-13, 0, "選択なし"},
    };
    TDataListKensakuBox box;
    auto* kind = box.findChild<QComboBox*>(QStringLiteral("cmbDataKind"));
    ASSERT_NE(kind, nullptr);
    for (const Case& c : cases) {
        TDataKensakuRec rec;
        rec.DATATYPE = c.dataType;
        rec.CODETYPE = c.codeType;
        box.Prepare(rec);
        EXPECT_EQ(kind->currentText(), QString::fromUtf8(c.shown)) << c.dataType << "," << c.codeType;
    }
}

TEST_F(TDataListKensakuBoxTest, OkTakesTheFieldsAndTheFocusStartsOnTheCode)
{
    TDataListKensakuBox box;
    TDataKensakuRec rec;
    rec.OPCODE = kOperator;
    rec.TANTO = 20;
    rec.DATAVER = "15.0";
    rec.SORTCOL = 5;
    rec.DATAVER2 = "x";
    rec.VersionCompareKind = 2;
    int result = -1;
    QTimer::singleShot(200, [&] {
        QWidget* focus = box.focusWidget();
        EXPECT_EQ(focus ? focus->objectName() : QString(), QStringLiteral("edtCode"));
        auto* operatorBox = box.findChild<QComboBox*>(QStringLiteral("cmbOperator"));
        auto* version = box.findChild<QComboBox*>(QStringLiteral("cmbDataVersion"));
        EXPECT_NE(operatorBox->currentIndex(), 0) << "operator 20 is found";
        EXPECT_NE(version->currentIndex(), 0) << "version 15.0 is offered";
        QTest::keyClicks(box.findChild<QLineEdit*>(QStringLiteral("edtCode")), QStringLiteral("0001"));
        box.findChild<QComboBox*>(QStringLiteral("cmbDataKind"))->setCurrentIndex(4); // 医療法人
        box.findChild<QCheckBox*>(QStringLiteral("chkAlwaysUse"))->setChecked(true);
        QTest::mouseClick(box.findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
    });
    result = box.Execute(rec);
    EXPECT_EQ(result, 1);
    const TDataKensakuRec& out = box.conditions();
    EXPECT_EQ(out.DATACODE, "0001");
    EXPECT_EQ(out.DATATYPE, 3);
    EXPECT_EQ(out.CODETYPE, 1);
    EXPECT_EQ(out.TANTO, 20);
    EXPECT_EQ(out.DATAVER, "15.0");
    EXPECT_TRUE(out.DATAVER2.empty());
    EXPECT_EQ(out.VersionCompareKind, 0);
    EXPECT_FALSE(out.SEIHINNAME.empty());
    EXPECT_EQ(out.JYOKENUSE, 1);
    EXPECT_EQ(out.SORTCOL, 5);
}

} // namespace
} // namespace rendo
