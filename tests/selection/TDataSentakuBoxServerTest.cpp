// The data selection of a client of a real Firebird server (loopback): a data set that somebody
// else has open is "in use" and may still be chosen there; a data set locked in the data list
// is refused; the client/server look of the dialog.

#include "DataListTestSupport.h"
#include "SampleRecords.h"
#include "ServerClientSetup.h"
#include "TestServer.h"
#include "data/SharedSettings.h"
#include "data/SysDef.h"
#include "data/TDM.h"
#include "selection/DataSentakuModel.h"
#include "selection/TDataSentakuBox.h"
#include "util/Cp932.h"
#include "util/RecordingMessageService.h"

#include <QApplication>
#include <QComboBox>
#include <QPixmap>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace rendo {
namespace {

class TDataSentakuBoxServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!m_client.start()) {
            GTEST_SKIP() << TestServer::kNotStarted;
        }
        m_companyPath = m_client.createCompany("DATA/0001");
        Shared().OperatorCode = 100000010;
        Shared().OperatorJobLevel = 9;
        Shared().CurrentDataPath.clear();
        m_module = std::make_unique<ScopedDataModule>();
        ASSERT_TRUE(DM().fnAccDefConnected("", 1));
        ASSERT_TRUE(fnGetSysDef());
        RunSql("INSERT INTO OPERATOR (GROUPID, OPCODE, OPNAME) VALUES (10000, 5, :N)",
               [](FbStatement& s) { s.param("N").setText(ToCp932(QStringLiteral("佐藤"))); });
        RunSql("INSERT INTO OPERATOR (GROUPID, OPCODE, OPNAME) VALUES (10000, 10, :N)",
               [](FbStatement& s) { s.param("N").setText(ToCp932(QStringLiteral("管理者"))); });
        InsertDataListRow({.rec = 1,
                           .entText = ToCp932(QStringLiteral("サーバー商事")),
                           .pasName = m_companyPath,
                           .dataCode = "0001"});
    }
    void TearDown() override
    {
        m_box.reset();
        m_module.reset();
    }
    std::string companyFile() const { return m_companyPath + "/vxacc.fdb"; }
    TDataSentakuBox& open()
    {
        m_box = std::make_unique<TDataSentakuBox>();
        m_box->SetParams({QStringLiteral("SyoriType=3"), QStringLiteral("JyokenSet=1"), QStringLiteral("DataType=-13"),
                          QStringLiteral("DataVerMajor=15")});
        EXPECT_TRUE(m_box->PrepareOpening());
        m_box->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_box.get()));
        return *m_box;
    }

    ServerClientSetup m_client;
    const std::string& m_server = m_client.server();
    const FbConnectOptions& m_options = m_client.options();
    const TestDatabase& m_db = m_client.db();
    std::string m_companyPath;
    RecordingMessageService m_messages;
    std::unique_ptr<ScopedDataModule> m_module;
    std::unique_ptr<TDataSentakuBox> m_box;
};

TEST_F(TDataSentakuBoxServerTest, DataInUseElsewhereIsAcceptedOnTheServer)
{
    TDataSentakuBox& box = open();
    EXPECT_EQ(box.windowTitle(), QStringLiteral("データ選択（サーバー）"));
    EXPECT_FALSE(box.grid()->isColumnHidden(DataSentakuModel::ColLock));
    EXPECT_TRUE(box.grid()->isColumnHidden(DataSentakuModel::ColShare));
    EXPECT_FALSE(box.findChild<QPushButton*>(QStringLiteral("btnShareGet"))->isVisible());
    EXPECT_TRUE(box.findChild<QWidget*>(QStringLiteral("pnlDataPlace"))->isVisible());
    ASSERT_EQ(box.model()->rowCount(), 1);
    EXPECT_EQ(box.model()->index(0, 0).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::white));

    FbAttachment other; // somebody else has the data set open: status 2
    other.attach(m_server + ":" + companyFile(), m_options);
    QTest::keyClick(box.grid(), Qt::Key_F12);
    EXPECT_EQ(box.result(), 1);
    EXPECT_EQ(Shared().CurrentDataPath, m_companyPath);
    EXPECT_EQ(Shared().RegisteredDataPath, m_companyPath);
    for (const auto& message : m_messages.shown()) {
        ADD_FAILURE() << message.text.toStdString();
    }
}

TEST_F(TDataSentakuBoxServerTest, DataLockedInTheListIsRefused)
{
    RunSql("UPDATE DATALIST SET DATALOCK=5 WHERE REC=1");
    TDataSentakuBox& box = open();
    const QVariant picture = box.model()->index(0, DataSentakuModel::ColLock).data(Qt::DecorationRole);
    EXPECT_FALSE(picture.value<QPixmap>().isNull());
    QTest::keyClick(box.grid(), Qt::Key_F12);
    EXPECT_TRUE(box.isVisible());
    EXPECT_TRUE(Shared().CurrentDataPath.empty());
    ASSERT_EQ(m_messages.shown().size(), 1u);
    const QString text = m_messages.shown()[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("このデータはデータロック中のため処理が行えません。")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("　5"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("佐藤"))) << text.toStdString();
}

TEST_F(TDataSentakuBoxServerTest, LockColumnLocksAndUnlocksForTheOperator)
{
    TDataSentakuBox& box = open();
    QTableView* grid = box.grid();
    auto clickLock = [&] {
        // Apart enough not to count as a double click, which selects.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        const QRect cell = grid->visualRect(box.model()->index(0, DataSentakuModel::ColLock));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    };
    const std::string lockOf = "SELECT DATALOCK FROM DATALIST WHERE REC=1";
    clickLock();
    EXPECT_EQ(SqlColumn(lockOf).at(0), "10");
    EXPECT_FALSE(box.model()->index(0, DataSentakuModel::ColLock).data(Qt::DecorationRole).value<QPixmap>().isNull());
    clickLock();
    EXPECT_EQ(SqlColumn(lockOf).at(0), "0");
    for (const auto& message : m_messages.shown()) {
        ADD_FAILURE() << message.text.toStdString();
    }

    // Locked by somebody else: refused with the operator named.
    RunSql("UPDATE DATALIST SET DATALOCK=5 WHERE REC=1");
    open();
    const QRect cell = m_box->grid()->visualRect(m_box->model()->index(0, DataSentakuModel::ColLock));
    QTest::mouseClick(m_box->grid()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(SqlColumn(lockOf).at(0), "5");
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_TRUE(m_messages.shown()[0].text.contains(
        QStringLiteral("このデータは違うオペレータによりロックされているため解除は行えません。")));
    EXPECT_TRUE(m_messages.shown()[0].text.startsWith(QStringLiteral("ロックデータの状態")));
}

TEST_F(TDataSentakuBoxServerTest, ChangingTheDataPlaceShowsItsList)
{
    RunSql("INSERT INTO DATAPLACEMAN (REC, ORDERKBN, NAME, PATH) VALUES (0, 1, :N, :P)", [&](FbStatement& s) {
        s.param("N").setText(ToCp932(QStringLiteral("標準")));
        s.param("P").setText(m_db.folder() + "/DATA");
    });
    RunSql("INSERT INTO DATAPLACEMAN (REC, ORDERKBN, NAME, PATH) VALUES (1, 2, :N, :P)", [&](FbStatement& s) {
        s.param("N").setText(ToCp932(QStringLiteral("別の場所")));
        s.param("P").setText(m_db.folder() + "/DATA01");
    });
    RunSql("INSERT INTO DATALIST_EX (DATAPLACEREC, REC, GROUPID, ENTTEXT, SHOUGOU, PASNAME, DATATYPE, CODETYPE, "
           "VER_MAJOR, DATACODE) VALUES (1, 1, 10000, :E, :E, :P, 3, 1, 15, '0101')",
           [&](FbStatement& s) {
               s.param("E").setText(ToCp932(QStringLiteral("別置き医院")));
               s.param("P").setText(m_db.folder() + "/DATA01/0001");
           });
    // A place that is gone falls back to the standard place.
    Shared().CurrentDataPlace = 42;
    TDataSentakuBox& box = open();
    auto* places = box.findChild<QComboBox*>(QStringLiteral("cmbDataPlace"));
    ASSERT_EQ(places->count(), 2);
    EXPECT_EQ(places->currentText(), QStringLiteral("標準"));
    ASSERT_EQ(box.model()->rowCount(), 1);
    EXPECT_EQ(box.model()->index(0, DataSentakuModel::ColCode).data().toString(), QStringLiteral("0001"));

    places->setFocus();
    QTest::keyClick(places, Qt::Key_Down);
    EXPECT_EQ(places->currentText(), QStringLiteral("別の場所"));
    EXPECT_FALSE(box.grid()->isEnabled()) << "the old list waits until the choice is left";
    EXPECT_EQ(box.findChild<QPushButton*>(QStringLiteral("btnF12"))->text(), QStringLiteral("F12:"));
    QTest::keyClick(places, Qt::Key_Tab);
    EXPECT_TRUE(box.grid()->isEnabled());
    ASSERT_EQ(box.model()->rowCount(), 1);
    EXPECT_EQ(box.model()->index(0, DataSentakuModel::ColCode).data().toString(), QStringLiteral("0101"));
    EXPECT_EQ(QApplication::focusWidget(), box.grid());

    QTest::keyClick(box.grid(), Qt::Key_Escape);
    EXPECT_EQ(Shared().CurrentDataPlace, 1);
}

} // namespace
} // namespace rendo
