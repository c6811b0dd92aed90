// The details dialog of the data selection on the sample installation: what may be edited,
// the status-clear box, the values shown and OK with an empty name.

#include "selection/TDataSyosaiInfoBox.h"
#include "DataListTestSupport.h"
#include "DemoRoot.h"
#include "data/SharedSettings.h"
#include "data/SysDef.h"
#include "data/TDM.h"
#include "data/TDataInfomation.h"
#include "demo/DemoCatalog.h"
#include "demo/DemoText.h"
#include "selection/TDataSentakuListCtl.h"
#include "util/Cp932.h"
#include "util/RecordingMessageService.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace rendo {
namespace {

class TDataSyosaiInfoBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_startup.Run());
        m_dm = std::make_unique<ScopedDataModule>();
        ASSERT_TRUE(DM().fnAccDefConnected("", 1));
        Shared().OperatorCode = FullOperatorCode(10);
        Shared().OperatorJobLevel = 9;
        ASSERT_TRUE(fnGetSysDef());
        TDataSentakuListCtl list;
        list.Execute(0, 1, std::string(), false);
        for (const TDataSentakuRec& row : list.Result()) {
            if (row.DataCode == "0001") {
                m_company = row;
            }
            if (row.Rec == 110) {
                m_free = row;
            }
        }
        ASSERT_EQ(m_company.DataCode, "0001");
        ASSERT_EQ(m_free.Rec, 110);
    }
    void TearDown() override
    {
        if (!m_company.LocalPath.empty()) {
            TDataInfomation info;
            info.setMode(0);
            info.SetDataStatus(m_company.LocalPath, 1);
        }
        m_dm.reset();
        m_startup.Restore();
    }
    template <class T>
    T* child(TDataSyosaiInfoBox& box, const char* name)
    {
        T* widget = box.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void setStatus(int status, int opCode)
    {
        TDataInfomation info;
        info.setMode(0);
        ASSERT_TRUE(info.SetDataStatus(m_company.LocalPath, status));
        ASSERT_TRUE(info.WriteIniValue(m_company.LocalPath, "DATASTS", false, std::to_string(opCode), "OPCODE"));
    }

    RecordingMessageService m_messages;
    DemoStartup m_startup;
    std::unique_ptr<ScopedDataModule> m_dm;
    TDataListRec m_company;
    TDataListRec m_free;
};

TEST_F(TDataSyosaiInfoBoxTest, FreeSlotIsReadOnly)
{
    TDataSyosaiInfoBox box;
    box.Prepare(m_free, m_free.LocalPath, 0, 0, m_free.EntText, true);
    box.show();
    EXPECT_FALSE(box.EditAllowed());
    EXPECT_TRUE(child<QLineEdit>(box, "edtDataListName")->isReadOnly());
    EXPECT_FALSE(child<QCheckBox>(box, "chkUpdateLock")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(box, "chkReadOnly")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(box, "btnOk")->isVisible());
    EXPECT_FALSE(child<QCheckBox>(box, "chkStatusClear")->isVisible());
    EXPECT_EQ(child<QLabel>(box, "lblCompany")->text(), QStringLiteral("設定なし"));
}

TEST_F(TDataSyosaiInfoBoxTest, DataSetShowsItsInformation)
{
    TDataSyosaiInfoBox box;
    box.Prepare(m_company, m_company.LocalPath, 0, 0, m_company.EntText, true);
    box.show();
    EXPECT_TRUE(box.EditAllowed());
    EXPECT_TRUE(child<QPushButton>(box, "btnOk")->isVisible());
    EXPECT_EQ(child<QLabel>(box, "lblCode")->text(), QStringLiteral("0001"));
    EXPECT_EQ(child<QLabel>(box, "lblDataKind")->text(), QStringLiteral("法人"));
    EXPECT_EQ(child<QLabel>(box, "lblCompany")->text(), QStringLiteral("見本精機株式会社"));
    EXPECT_EQ(child<QLabel>(box, "lblNendo")->text(), QStringLiteral("25期"));
    EXPECT_EQ(child<QLineEdit>(box, "edtDataListName")->text(), QStringLiteral("見本精機"));
    EXPECT_EQ(child<QLabel>(box, "lblDataStatus")->text(), QStringLiteral("－"));
    EXPECT_TRUE(child<QLabel>(box, "lblSiwake")->text().endsWith(QStringLiteral("件")));
    const QString title = FromCp932(Shared().AppTitle);
    EXPECT_TRUE(child<QLabel>(box, "lblDataFolder")->text().startsWith(QStringLiteral("[%1のデータ]").arg(title)))
        << child<QLabel>(box, "lblDataFolder")->text().toStdString();
    EXPECT_TRUE(child<QCheckBox>(box, "chkReadOnly")->isEnabled());
    // Journal input can be prohibited from version 12 on only.
    TDataListRec old = m_company;
    old.VerMajor = 11;
    box.Prepare(old, old.LocalPath, 0, 0, old.EntText, true);
    EXPECT_FALSE(child<QCheckBox>(box, "chkReadOnly")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>(box, "chkUpdateLock")->isEnabled());
    // A shared data set not held here: the owner does not allow editing.
    box.Prepare(m_company, m_company.LocalPath, 0, 0, m_company.EntText, false);
    EXPECT_FALSE(child<QPushButton>(box, "btnOk")->isVisible());
}

TEST_F(TDataSyosaiInfoBoxTest, OkWithAnEmptyNameOffersTheCompanyName)
{
    TDataSyosaiInfoBox box;
    box.Prepare(m_company, m_company.LocalPath, 0, 0, m_company.EntText, true);
    box.show();
    auto* name = child<QLineEdit>(box, "edtDataListName");
    name->setText(QStringLiteral("　 "));
    m_messages.setNextAnswer(mrCancel);
    QTest::mouseClick(child<QPushButton>(box, "btnOk"), Qt::LeftButton);
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown()[0].text, QStringLiteral("データリスト名が入力されていません。会社名を設定しますか？"));
    EXPECT_EQ(m_messages.shown()[0].kind, MessageKind::Confirmation);
    EXPECT_TRUE(box.isVisible());
    EXPECT_EQ(name->text(), QStringLiteral("　 "));

    m_messages.setNextAnswer(mrOk);
    QTest::mouseClick(child<QPushButton>(box, "btnOk"), Qt::LeftButton);
    EXPECT_TRUE(box.isVisible());
    EXPECT_EQ(name->text(), QStringLiteral("見本精機株式会社"));

    child<QCheckBox>(box, "chkUpdateLock")->setChecked(true);
    QTest::mouseClick(child<QPushButton>(box, "btnOk"), Qt::LeftButton);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), 1);
    EXPECT_EQ(box.DisplayName(), Sjis("見本精機株式会社"));
    EXPECT_EQ(box.UpdateLock(), 1);
    EXPECT_EQ(box.ReadOnly(), 0);
    EXPECT_FALSE(box.ClearStatus());
}

TEST_F(TDataSyosaiInfoBoxTest, StatusClearBoxForTheAdministratorOrTheLockingOperator)
{
    struct Case
    {
        int jobLevel;
        int status;
        int lockedBy;
        bool boxShown;
    };
    const int self = FullOperatorCode(10);
    const Case cases[] = {
        {9, 2, FullOperatorCode(20), true},
        {1, 2, self, true},
        {1, 2, FullOperatorCode(20), false},
        {9, 1, 0, false},
        {9, 4, self, true},
        // A damaged mark may be cleared too: OK is offered for it.
        {9, 10, FullOperatorCode(20), true},
    };
    for (const Case& c : cases) {
        Shared().OperatorJobLevel = c.jobLevel;
        setStatus(c.status, c.lockedBy);
        TDataSyosaiInfoBox box;
        box.Prepare(m_company, m_company.LocalPath, 0, 0, m_company.EntText, true);
        box.show();
        SCOPED_TRACE(testing::Message() << "level " << c.jobLevel << " status " << c.status);
        EXPECT_EQ(box.StatusBoxShown(), c.boxShown);
        EXPECT_EQ(child<QCheckBox>(box, "chkStatusClear")->isVisible(), c.boxShown);
        if (c.boxShown) {
            // While the box shows, nothing else is edited.
            EXPECT_FALSE(box.EditAllowed());
            EXPECT_TRUE(child<QPushButton>(box, "btnOk")->isVisible());
            child<QCheckBox>(box, "chkStatusClear")->setChecked(true);
            QTest::mouseClick(child<QPushButton>(box, "btnOk"), Qt::LeftButton);
            EXPECT_TRUE(box.ClearStatus());
            EXPECT_EQ(box.DisplayName(), m_company.EntText);
        }
    }
}

TEST_F(TDataSyosaiInfoBoxTest, LockedDataHidesItsCounts)
{
    setStatus(3, FullOperatorCode(20));
    Shared().OperatorJobLevel = 1;
    TDataSyosaiInfoBox box;
    box.Prepare(m_company, m_company.LocalPath, 0, 0, m_company.EntText, true);
    EXPECT_FALSE(box.EditAllowed());
    EXPECT_EQ(child<QLabel>(box, "lblKana")->text(), QStringLiteral("-"));
    EXPECT_EQ(child<QLabel>(box, "lblBumon")->text(), QStringLiteral("-"));
    EXPECT_EQ(child<QLabel>(box, "lblSiten")->text(), QStringLiteral("-"));
    EXPECT_EQ(child<QLabel>(box, "lblSiwake")->text(), QStringLiteral("-件"));
    EXPECT_EQ(child<QLabel>(box, "lblDataStatus")->text(), QStringLiteral("データロック中"));
}

} // namespace
} // namespace rendo
