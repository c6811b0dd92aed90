// The data selection dialog on the sample installation (embedded engine): the launch
// parameters, the rows of kind 3, sorting, positioning, the incremental search, selection,
// refusals and cancelling.

#include "selection/TDataSentakuBox.h"
#include "DataListTestSupport.h"
#include "DemoRoot.h"
#include "data/DataSetChecks.h"
#include "data/DataSetHolderLock.h"
#include "data/SharedSettings.h"
#include "data/SysDef.h"
#include "data/TDM.h"
#include "data/TDataInfomation.h"
#include "demo/DemoCatalog.h"
#include "demo/DemoText.h"
#include "selection/DataSentakuModel.h"
#include "selection/TDataSyosaiInfoBox.h"
#include "ui/SyoriRegistry.h"
#include "util/Cp932.h"
#include "util/RecordingMessageService.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

namespace rendo {

namespace {

constexpr int kOperator = FullOperatorCode(10);

const QStringList kWizardParameters = {QStringLiteral("SyoriType=3"),     QStringLiteral("JyokenSet=1"),
                                       QStringLiteral("DataType=-13"),    QStringLiteral("CodeType=0"),
                                       QStringLiteral("DataVerMajor=15"), QStringLiteral("FormStyle=2")};

class TDataSentakuBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_startup.Run());
        m_dm = std::make_unique<ScopedDataModule>();
        ASSERT_TRUE(DM().fnAccDefConnected("", 1));
        Shared().OperatorCode = kOperator;
        Shared().OperatorJobLevel = 9;
        ASSERT_TRUE(fnGetSysDef());
        Shared().CurrentDataPath.clear();
        Shared().RegisteredDataPath.clear();
        TDM::SetDataCheckHook(CheckAccDatDamage);
        RunSql("DELETE FROM KENSAKUJYOKEN WHERE OPCODE=" + std::to_string(kOperator));
    }
    void TearDown() override
    {
        m_box.reset();
        TDM::SetDataCheckHook(nullptr);
        RunSql("DELETE FROM KENSAKUJYOKEN WHERE OPCODE=" + std::to_string(kOperator));
        m_dm.reset();
        m_startup.Restore();
    }

    // A dialog prepared as Kidou prepares it and shown without a modal loop.
    TDataSentakuBox& open(const QStringList& parameters = kWizardParameters)
    {
        m_box = std::make_unique<TDataSentakuBox>();
        m_box->SetParams(parameters);
        EXPECT_TRUE(m_box->PrepareOpening());
        m_box->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_box.get()));
        return *m_box;
    }
    QStringList column(int column) const
    {
        QStringList texts;
        DataSentakuModel* model = m_box->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            texts << model->index(row, column).data().toString();
        }
        return texts;
    }
    int current() const { return m_box->grid()->currentIndex().row(); }
    std::string folderOf(const char* code) const
    {
        for (const TDataSentakuRec& row : m_box->LoadedRows()) {
            if (row.DataCode == code) {
                return row.LocalPath;
            }
        }
        return {};
    }
    void clickHeader(int section)
    {
        QHeaderView* header = m_box->grid()->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
    bool shown(const QString& text) const
    {
        for (const auto& message : m_messages.shown()) {
            if (message.text.contains(text)) {
                return true;
            }
        }
        return false;
    }
    // A free slot of the data list made to look like a corporation of version 15 whose folder
    // holds what `fill` puts there; put back by the returned guard.
    struct SlotGuard
    {
        int rec;
        std::string folder;
        ~SlotGuard()
        {
            RunSql("UPDATE DATALIST SET ENTTEXT='', SHOUGOU='', DATATYPE=0, CODETYPE=0, NENDO=0, VER_MAJOR=0, "
                   "DATACODE='', DATA_STATUS=0 WHERE REC=" +
                   std::to_string(rec));
            std::error_code ec;
            std::filesystem::remove(folder + "/vxacc.fdb", ec);
            std::filesystem::remove(folder + "/vxacc.ini", ec);
        }
    };
    std::unique_ptr<SlotGuard> seedSlot(int rec, const char* code, bool junkDatabase)
    {
        RunSql("UPDATE DATALIST SET ENTTEXT=:ENT, SHOUGOU=:ENT, DATATYPE=1, CODETYPE=1, NENDO=3, VER_MAJOR=15, "
               "DATACODE=:CODE WHERE REC=:REC",
               [&](FbStatement& s) {
                   s.param("ENT").setText(Sjis("試験用データ"));
                   s.param("CODE").setText(code);
                   s.param("REC").setInteger(rec);
               });
        auto guard = std::make_unique<SlotGuard>();
        guard->rec = rec;
        guard->folder = SqlColumn("SELECT PASNAME FROM DATALIST WHERE REC=" + std::to_string(rec)).at(0);
        std::filesystem::create_directories(guard->folder);
        if (junkDatabase) {
            std::ofstream(guard->folder + "/vxacc.fdb") << std::string(4096, 'x');
        }
        return guard;
    }

    RecordingMessageService m_messages;
    DemoStartup m_startup;
    std::unique_ptr<ScopedDataModule> m_dm;
    std::unique_ptr<TDataSentakuBox> m_box;
};

TEST_F(TDataSentakuBoxTest, ParametersOfTheWizard)
{
    TDataSentakuBox box;
    box.SetParams(kWizardParameters);
    EXPECT_EQ(box.ProcessKind(), 3);
    const TDataKensakuRec& c = box.LaunchConditions();
    EXPECT_EQ(c.JYOKENUSE, 1);
    EXPECT_EQ(c.OPCODE, kOperator);
    EXPECT_EQ(c.DATATYPE, -13);
    EXPECT_EQ(c.CODETYPE, 0);
    EXPECT_EQ(c.DATAVER, "15");
    EXPECT_EQ(c.VersionCompareKind, 1);
}

TEST_F(TDataSentakuBoxTest, OddParameterLines)
{
    TDataSentakuBox box;
    // No "=", unknown keys, a kind that is no number, conditions without "JyokenSet".
    box.SetParams({QStringLiteral("SyoriType"), QStringLiteral("Nonsense=1"), QStringLiteral("syoritype=abc"),
                   QStringLiteral("DataType=2")});
    EXPECT_EQ(box.ProcessKind(), 0);
    EXPECT_EQ(box.LaunchConditions().JYOKENUSE, 0);
    EXPECT_EQ(box.LaunchConditions().DATATYPE, 0);

    // The last version line present wins; a kind that is no number counts as 0.
    box.SetParams({QStringLiteral("SYORITYPE=5"), QStringLiteral("JyokenSet=1"), QStringLiteral("DataType=x"),
                   QStringLiteral("DataVerMore=14.2"), QStringLiteral("DataVer=15.0")});
    EXPECT_EQ(box.ProcessKind(), 5);
    EXPECT_EQ(box.LaunchConditions().DATATYPE, 0);
    EXPECT_EQ(box.LaunchConditions().DATAVER, "15.0");
    EXPECT_EQ(box.LaunchConditions().VersionCompareKind, 0);

    try {
        box.SetParams({QStringLiteral("SyoriType=6")});
        FAIL() << "a kind above 5 is refused";
    } catch (const std::exception& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), QStringLiteral("処理タイプに範囲外の値が設定されました。"));
    }
    EXPECT_EQ(box.ProcessKind(), 5);
}

TEST_F(TDataSentakuBoxTest, KindThreeShowsTheCorporationsAndMedicalCorporationsOfVersion15)
{
    TDataSentakuBox& box = open();
    EXPECT_EQ(column(DataSentakuModel::ColCode),
              QStringList({QStringLiteral("0001"), QStringLiteral("0002"), QStringLiteral("0005"),
                           QStringLiteral("0006"), QStringLiteral("0007")}));
    EXPECT_EQ(box.windowTitle(), QStringLiteral("データ選択"));
    EXPECT_EQ(current(), 0);
    EXPECT_EQ(QApplication::focusWidget(), box.grid());
    // Stored for the operator the first time, with the conditions off and list order.
    EXPECT_EQ(SqlColumn("SELECT JYOKENUSE||','||SORTCOL||','||SORTTYPE FROM KENSAKUJYOKEN WHERE OPCODE=" +
                        std::to_string(kOperator)),
              std::vector<std::string>{"0,0,0"});
    const QModelIndex first = box.model()->index(0, DataSentakuModel::ColNendo);
    EXPECT_EQ(first.data().toString(), QStringLiteral("25 期"));
    EXPECT_TRUE(box.model()->index(0, DataSentakuModel::ColFolder).data().toString().startsWith(QStringLiteral("~")));
    EXPECT_EQ(box.model()->index(1, 0).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 240, 225));
    EXPECT_EQ(box.findChild<QPushButton*>(QStringLiteral("btnF12"))->text(), QStringLiteral("F12:選択"));
    EXPECT_EQ(box.findChild<QPushButton*>(QStringLiteral("btnEsc"))->text(), QStringLiteral("ESC:ｷｬﾝｾﾙ"));
    EXPECT_FALSE(box.findChild<QPushButton*>(QStringLiteral("btnSearch"))->isEnabled());
    EXPECT_FALSE(box.findChild<QPushButton*>(QStringLiteral("btnCloud"))->isVisible());
}

TEST_F(TDataSentakuBoxTest, SortingByNameTwiceIsDescendingAndStaysForTheNextRun)
{
    open();
    clickHeader(DataSentakuModel::ColName);
    EXPECT_EQ(m_box->SortColumn(), 3);
    EXPECT_FALSE(m_box->SortDescending());
    EXPECT_EQ(m_box->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("データ名  ▲"));
    const QStringList ascending = column(DataSentakuModel::ColName);
    clickHeader(DataSentakuModel::ColName);
    EXPECT_TRUE(m_box->SortDescending());
    EXPECT_EQ(m_box->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("データ名  ▼"));
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(column(DataSentakuModel::ColName), descending);
    EXPECT_NE(ascending, descending);
    EXPECT_EQ(current(), 0);
    // Other headers do nothing.
    clickHeader(DataSentakuModel::ColLock);
    EXPECT_EQ(m_box->SortColumn(), 3);
    QTest::keyClick(m_box->grid(), Qt::Key_Escape);
    EXPECT_FALSE(m_box->isVisible());
    EXPECT_EQ(m_box->result(), 2);

    open();
    EXPECT_EQ(m_box->SortColumn(), 3);
    EXPECT_TRUE(m_box->SortDescending());
    EXPECT_EQ(column(DataSentakuModel::ColName), descending);
}

TEST_F(TDataSentakuBoxTest, StoredCodeSortOpensSortedByCode)
{
    open();
    m_box.reset();
    RunSql("UPDATE KENSAKUJYOKEN SET SORTCOL=6, SORTTYPE=1 WHERE OPCODE=" + std::to_string(kOperator));
    open();
    EXPECT_EQ(m_box->SortColumn(), 1);
    EXPECT_EQ(m_box->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("コード▼"));
    EXPECT_EQ(column(DataSentakuModel::ColCode).first(), QStringLiteral("0007"));
}

TEST_F(TDataSentakuBoxTest, PreviousSelectionIsCurrentAndSixRowsStayAboveIt)
{
    {
        open();
        const std::string folder = folderOf("0005");
        m_box.reset();
        Shared().CurrentDataPath = folder;
        open();
        EXPECT_EQ(m_box->model()->index(current(), 1).data().toString(), QStringLiteral("0005"));
        EXPECT_EQ(m_box->PreviousDataPath(), folder);
    }
    // Without conditions every slot shows, so that there are rows above it to scroll past.
    const std::string slot60 = SqlColumn("SELECT PASNAME FROM DATALIST WHERE REC=60").at(0);
    Shared().CurrentDataPath = slot60;
    open({QStringLiteral("SyoriType=3")});
    ASSERT_GT(m_box->model()->rowCount(), 100);
    EXPECT_EQ(current(), 59);
    EXPECT_EQ(m_box->grid()->rowAt(0), 53);
}

TEST_F(TDataSentakuBoxTest, TypingSelectsTheNextMatchingCodeWithWrap)
{
    open();
    QTableView* grid = m_box->grid();
    QTest::keyClicks(grid, QStringLiteral("00"));
    auto* box = m_box->findChild<QLineEdit*>(QStringLiteral("edtIncrementalSearch"));
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), QStringLiteral("00"));
    EXPECT_EQ(current(), 0) << "nothing moves before the timer";
    QTRY_COMPARE_WITH_TIMEOUT(current(), 1, 3000);
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(m_box->IncrementalSearchText().isEmpty());

    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    ASSERT_EQ(current(), 4);
    QTest::keyClicks(grid, QStringLiteral("00"));
    QTRY_COMPARE_WITH_TIMEOUT(current(), 0, 3000);

    QTest::keyClicks(grid, QStringLiteral("0006"));
    QTRY_COMPARE_WITH_TIMEOUT(current(), 3, 3000);
    // No match: the current row stays.
    QTest::keyClicks(grid, QStringLiteral("9"));
    QTest::qWait(1200);
    EXPECT_EQ(current(), 3);
}

TEST_F(TDataSentakuBoxTest, HomeAndEndGoToTheFirstAndLastRowAsOnWindows)
{
    open({QStringLiteral("SyoriType=3")});
    QTableView* grid = m_box->grid();
    const int last = m_box->model()->rowCount() - 1;
    ASSERT_GT(last, 50);
    QTest::keyClick(grid, Qt::Key_End);
    EXPECT_EQ(current(), last);
    QTest::keyClick(grid, Qt::Key_Home);
    EXPECT_EQ(current(), 0);
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(current(), last);
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(current(), 0);
    QTest::keyClick(grid, Qt::Key_PageDown);
    const int page = current();
    EXPECT_GT(page, 5);
    QTest::keyClick(grid, Qt::Key_PageUp);
    EXPECT_EQ(current(), 0);
    // Nothing of the keys reached the incremental search.
    EXPECT_TRUE(m_box->IncrementalSearchText().isEmpty());
}

TEST_F(TDataSentakuBoxTest, F12OnAGoodRowReturnsOneWithThePaths)
{
    auto box = std::make_unique<TDataSentakuBox>();
    box->SetParams(kWizardParameters);
    QTimer::singleShot(200, [&] {
        ASSERT_EQ(QApplication::activeModalWidget(), box.get());
        QTest::keyClick(box->grid(), Qt::Key_Down);
        QTest::keyClick(box->grid(), Qt::Key_F12);
    });
    EXPECT_EQ(box->Kidou(true), 1);
    const TDataListRec* chosen = box->model()->record(1);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->DataCode, "0002");
    EXPECT_EQ(Shared().CurrentDataPath, chosen->LocalPath);
    EXPECT_EQ(Shared().RegisteredDataPath, chosen->PasName);
    EXPECT_TRUE(m_messages.shown().empty());
    // The operator's settings remember the data.
    EXPECT_EQ(SqlColumn("SELECT DATADIR FROM SYSDEF WHERE OPCODE=" + std::to_string(kOperator)).at(0),
              chosen->LocalPath);
}

TEST_F(TDataSentakuBoxTest, StartedByNameThroughTheLauncher)
{
    RegisterDataSentakuBox();
    RegisterDataSentakuBox(); // a second registration changes nothing
    QTimer::singleShot(300, [] {
        auto* box = qobject_cast<TDataSentakuBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->ProcessKind(), 3);
        EXPECT_TRUE(box->ParameterList().contains(QStringLiteral("FormStyle=2")));
        EXPECT_EQ(box->model()->rowCount(), 5);
        QTest::keyClick(box->grid(), Qt::Key_F12);
    });
    EXPECT_EQ(SyoriKidouHook(QStringLiteral("qmdatasenkaku"), 1,
                             QStringLiteral("SyoriType=3\rJyokenSet=1\rDataType=-13\rCodeType=0\rDataVerMajor=15")),
              1);
    EXPECT_FALSE(Shared().CurrentDataPath.empty());
    EXPECT_TRUE(m_messages.shown().empty());
}

TEST_F(TDataSentakuBoxTest, EnterAndDoubleClickSelectToo)
{
    open();
    QTest::keyClick(m_box->grid(), Qt::Key_Return);
    EXPECT_EQ(m_box->result(), 1);
    EXPECT_EQ(Shared().CurrentDataPath, folderOf("0001"));

    open();
    QTableView* grid = m_box->grid();
    const QRect cell = grid->visualRect(m_box->model()->index(2, DataSentakuModel::ColName));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(current(), 2);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(m_box->result(), 1);
    EXPECT_EQ(Shared().CurrentDataPath, folderOf("0005"));
}

TEST_F(TDataSentakuBoxTest, NothingMatchingLeavesTheGridEmpty)
{
    auto box = std::make_unique<TDataSentakuBox>();
    box->SetParams({QStringLiteral("SyoriType=3"), QStringLiteral("JyokenSet=1"), QStringLiteral("DataType=2"),
                    QStringLiteral("CodeType=9")});
    QTimer::singleShot(200, [&] {
        EXPECT_EQ(box->model()->rowCount(), 0);
        QTest::keyClick(box->grid(), Qt::Key_F12);
        QTest::keyClick(box->grid(), Qt::Key_Return);
        EXPECT_TRUE(box->isVisible());
        QTest::keyClick(box->grid(), Qt::Key_Escape);
    });
    EXPECT_EQ(box->Kidou(true), 2);
    EXPECT_TRUE(Shared().CurrentDataPath.empty());
}

TEST_F(TDataSentakuBoxTest, DamagedRowIsMarkedRedAndTheDialogStaysOpen)
{
    const auto slot = seedSlot(100, "0100", true);
    open();
    const QStringList codes = column(DataSentakuModel::ColCode);
    const int row = static_cast<int>(codes.indexOf(QStringLiteral("0100")));
    ASSERT_GE(row, 0);
    m_box->grid()->setCurrentIndex(m_box->model()->index(row, 1));
    QTest::keyClick(m_box->grid(), Qt::Key_F12);
    EXPECT_TRUE(m_box->isVisible());
    EXPECT_EQ(current(), row);
    EXPECT_EQ(m_box->model()->index(row, 1).data(DataSentakuModel::DataStatusRole).toInt(), 1);
    EXPECT_EQ(m_box->model()->index(row, 3).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::red));
    EXPECT_TRUE(Shared().CurrentDataPath.empty());
    // The junk file is still there: nothing is thrown away.
    EXPECT_TRUE(std::filesystem::exists(slot->folder + "/vxacc.fdb"));
}

// A slot whose folder holds no database is refused by the folder's check, which looks for the very
// file the later check for a database would miss: the question to create new data is never asked,
// nothing is marked and nothing is handed back.
TEST_F(TDataSentakuBoxTest, AnEmptySlotIsRefusedBeforeTheQuestionToCreateData)
{
    const auto slot = seedSlot(102, "0102", false);
    open();
    const int row = static_cast<int>(column(DataSentakuModel::ColCode).indexOf(QStringLiteral("0102")));
    ASSERT_GE(row, 0);
    m_messages.setNextAnswer(mrYes);
    m_box->grid()->setCurrentIndex(m_box->model()->index(row, 1));
    QTest::keyClick(m_box->grid(), Qt::Key_F12);
    EXPECT_TRUE(shown(QStringLiteral("このフォルダには財務データがありません。")));
    EXPECT_FALSE(shown(QStringLiteral("新規にデータを作成しますか？")));
    EXPECT_TRUE(m_box->isVisible());
    EXPECT_TRUE(Shared().CurrentDataPath.empty());
    EXPECT_TRUE(Shared().RegisteredDataPath.empty());
    EXPECT_FALSE(std::filesystem::exists(slot->folder + "/vxacc.ini")) << "the folder is marked";
}

TEST_F(TDataSentakuBoxTest, FolderInUseIsRefusedWithTheRecoveryHint)
{
    open();
    const std::string folder = folderOf("0006");
    TDataInfomation info;
    info.setMode(0);
    ASSERT_TRUE(info.SetDataStatus(folder, 2));
    struct Restore
    {
        std::string folder;
        ~Restore()
        {
            TDataInfomation info;
            info.setMode(0);
            info.SetDataStatus(folder, 1);
        }
    } restore{folder};
    DataSetHolderLock holder; // another program has it open
    ASSERT_EQ(holder.acquire(folder), DataSetHolderLock::Result::Acquired);
    m_box->grid()->setCurrentIndex(m_box->model()->index(3, 1));
    QTest::keyClick(m_box->grid(), Qt::Key_F12);
    EXPECT_TRUE(m_box->isVisible());
    EXPECT_EQ(current(), 3);
    EXPECT_TRUE(Shared().CurrentDataPath.empty());
    EXPECT_TRUE(shown(QStringLiteral("このデータは使用中のため処理が行えません。")));
    EXPECT_TRUE(shown(QStringLiteral("前回、異常終了した場合は情報ボタンを押してデータの状態を回復して下さい。")));
}

TEST_F(TDataSentakuBoxTest, CancelAfterThePreviousDataWasDeletedTellsSo)
{
    QTemporaryDir gone;
    const std::string previous = gone.path().toStdString() + "/0099";
    Shared().CurrentDataPath = previous;
    auto box = std::make_unique<TDataSentakuBox>();
    box->SetParams(kWizardParameters);
    QTimer::singleShot(200, [&] { QTest::keyClick(box->grid(), Qt::Key_Escape); });
    EXPECT_EQ(box->Kidou(true), 2);
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown()[0].text, QStringLiteral("前回、選択したデータは削除されています。\r"));
    EXPECT_EQ(Shared().CurrentDataPath, previous);
}

TEST_F(TDataSentakuBoxTest, CancelKeepsAPreviousSelectionThatStillExists)
{
    open();
    const std::string folder = folderOf("0007") + "/";
    m_box.reset();
    Shared().CurrentDataPath = folder;
    Shared().RegisteredDataPath = "something";
    open();
    QTest::mouseClick(m_box->findChild<QPushButton*>(QStringLiteral("btnEsc")), Qt::LeftButton);
    EXPECT_EQ(m_box->result(), 2);
    EXPECT_EQ(Shared().CurrentDataPath, folderOf("0007"));
    EXPECT_TRUE(Shared().RegisteredDataPath.empty());
    EXPECT_TRUE(m_messages.shown().empty());
}

TEST_F(TDataSentakuBoxTest, RefreshFreesANamedSlotWhoseDataIsGone)
{
    const auto slot = seedSlot(101, "0101", false);
    open();
    ASSERT_TRUE(column(DataSentakuModel::ColCode).contains(QStringLiteral("0101")));
    std::ofstream(slot->folder + "/vxacc.ini") << "[DATASTS]\nSTATUS=1\n";
    m_messages.setNextAnswer(mrYes);
    QTest::mouseClick(m_box->findChild<QPushButton*>(QStringLiteral("btnRefresh")), Qt::LeftButton);
    EXPECT_TRUE(shown(QStringLiteral("データリストの更新を行います。\rよろしいですか？")));
    EXPECT_EQ(SqlColumn("SELECT COALESCE(ENTTEXT,'') FROM DATALIST WHERE REC=101").at(0), "");
    EXPECT_FALSE(std::filesystem::exists(slot->folder + "/vxacc.ini")) << "a stale information file goes";
    // The sample data sets are still named.
    EXPECT_EQ(SqlColumn("SELECT COUNT(*) FROM DATALIST WHERE ENTTEXT<>''").at(0), "7");
    EXPECT_TRUE(m_box->isVisible());
}

TEST_F(TDataSentakuBoxTest, InformationChangesTheListNameEverywhere)
{
    open();
    const std::string folder = folderOf("0001");
    const std::string original = SqlColumn("SELECT ENTTEXT FROM DATALIST WHERE REC=1").at(0);
    auto rename = [&](const QString& name, bool ok) {
        QTimer::singleShot(300, [&] {
            auto* details = qobject_cast<TDataSyosaiInfoBox*>(QApplication::activeModalWidget());
            ASSERT_NE(details, nullptr);
            details->findChild<QLineEdit*>(QStringLiteral("edtDataListName"))->setText(name);
            QTest::mouseClick(
                details->findChild<QPushButton*>(ok ? QStringLiteral("btnOk") : QStringLiteral("btnCancel")),
                Qt::LeftButton);
        });
        m_box->grid()->setCurrentIndex(m_box->model()->index(0, 1));
        QTest::mouseClick(m_box->findChild<QPushButton*>(QStringLiteral("btnInfo")), Qt::LeftButton);
    };
    rename(QStringLiteral("見本精機（改）"), false);
    EXPECT_EQ(SqlColumn("SELECT ENTTEXT FROM DATALIST WHERE REC=1").at(0), original);

    rename(QStringLiteral("見本精機（改）"), true);
    EXPECT_EQ(SqlColumn("SELECT ENTTEXT FROM DATALIST WHERE REC=1").at(0), Sjis("見本精機（改）"));
    EXPECT_EQ(m_box->model()->index(0, DataSentakuModel::ColName).data().toString(), QStringLiteral("見本精機（改）"));
    TDataInfomation info;
    info.setMode(0);
    TDataInfomationRec rec;
    info.ReadIniFile(Shared().DatabaseHost, folder, rec);
    EXPECT_EQ(rec.DataListName, Sjis("見本精機（改）"));

    rename(FromCp932(original), true);
    EXPECT_EQ(SqlColumn("SELECT ENTTEXT FROM DATALIST WHERE REC=1").at(0), original);
    EXPECT_TRUE(m_messages.shown().empty());
}

// A data set marked damaged by an earlier failure, whose database is sound again: the details
// offer the status box with OK, and the mark goes once the database validates.
TEST_F(TDataSentakuBoxTest, InformationClearsADamagedMarkOnceTheDataValidates)
{
    open();
    const std::string folder = folderOf("0001");
    struct Restore
    {
        std::string folder;
        ~Restore()
        {
            TDataInfomation info;
            info.setMode(0);
            info.SetDataStatus(folder, 1);
            RunSql("UPDATE DATALIST SET DATA_STATUS=0 WHERE REC=1");
        }
    } restore{folder};
    TDataInfomation info;
    info.setMode(0);
    ASSERT_TRUE(info.SetDataStatus(folder, 10));
    RunSql("UPDATE DATALIST SET DATA_STATUS=1 WHERE REC=1");
    m_box.reset();
    open();
    ASSERT_EQ(m_box->model()->index(0, 1).data(DataSentakuModel::DataStatusRole).toInt(), 1);

    bool offered = false;
    QTimer::singleShot(300, [&] {
        auto* details = qobject_cast<TDataSyosaiInfoBox*>(QApplication::activeModalWidget());
        ASSERT_NE(details, nullptr);
        auto* clear = details->findChild<QCheckBox*>(QStringLiteral("chkStatusClear"));
        auto* ok = details->findChild<QPushButton*>(QStringLiteral("btnOk"));
        offered = clear->isVisible() && ok->isVisible();
        if (!offered) {
            details->reject();
            return;
        }
        clear->setChecked(true);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    m_box->grid()->setCurrentIndex(m_box->model()->index(0, 1));
    QTest::mouseClick(m_box->findChild<QPushButton*>(QStringLiteral("btnInfo")), Qt::LeftButton);

    EXPECT_TRUE(offered);
    EXPECT_TRUE(shown(QStringLiteral("データ検証で問題がなかったため、破損の状態をクリアしました。")));
    TDataInfomationRec rec;
    info.ReadIniFile(Shared().DatabaseHost, folder, rec);
    EXPECT_EQ(rec.Status, 1);
    EXPECT_EQ(SqlColumn("SELECT DATA_STATUS FROM DATALIST WHERE REC=1").at(0), "0");
    EXPECT_EQ(m_box->model()->index(0, 1).data(DataSentakuModel::DataStatusRole).toInt(), 0);
    EXPECT_NE(m_box->model()->index(0, 3).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::red));
}

TEST_F(TDataSentakuBoxTest, DisabledGridRefusesInformationAndRefresh)
{
    open();
    m_box->grid()->setEnabled(false);
    m_box->InfoPressed();
    m_box->RefreshPressed();
    ASSERT_EQ(m_messages.shownMessage2().size(), 2u);
    EXPECT_EQ(m_messages.shownMessage2()[0].Lines[0].Text,
              QStringLiteral("データリストが応答状態ではないので処理は行えません。"));
    QTest::keyClick(m_box.get(), Qt::Key_F12);
    EXPECT_TRUE(m_box->isVisible());
}

} // namespace
} // namespace rendo
