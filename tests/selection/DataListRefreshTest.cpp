// The data selection's refresh of a consolidated data set (its member rows rebuilt from its
// subfolders) and of shared rows held here (written to the shared server list too), on a copy of
// the sample installation of this test's own.

#include "DataListTestSupport.h"
#include "DemoRoot.h"
#include "SharedSettingsGuard.h"
#include "data/DataSetChecks.h"
#include "data/DbErrorLog.h"
#include "data/SharedSettings.h"
#include "data/SysDef.h"
#include "data/TDM.h"
#include "data/TDataInfomation.h"
#include "demo/DemoCatalog.h"
#include "demo/DemoText.h"
#include "selection/DataSentakuModel.h"
#include "selection/TDataSentakuBox.h"
#include "selection/TDataSyosaiInfoBox.h"
#include "shell/AppEnvironment.h"
#include "shell/TAppInfoRec.h"
#include "ui/TxAnimeProgressDialog.h"
#include "util/Cp932.h"
#include "util/RecordingMessageService.h"

#include <QApplication>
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
#include <iterator>
#include <memory>

namespace fs = std::filesystem;

namespace rendo {

namespace {

constexpr int kOperator = FullOperatorCode(10);

const QStringList kWizardParameters = {QStringLiteral("SyoriType=3"),     QStringLiteral("JyokenSet=1"),
                                       QStringLiteral("DataType=-13"),    QStringLiteral("CodeType=0"),
                                       QStringLiteral("DataVerMajor=15"), QStringLiteral("FormStyle=2")};

void ReplaceInFile(const fs::path& file, const std::string& from, const std::string& to)
{
    std::string text;
    {
        std::ifstream in(file, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    bool changed = false;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
        changed = true;
    }
    if (changed) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }
}

class DataListRefreshTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // A copy of the sample installation, its folders pointing into the copy.
        const std::string original = DemoRoot::instance().root();
        m_root = m_dir.path().toStdString() + "/root";
        fs::copy(original, m_root, fs::copy_options::recursive);
        for (const auto& entry : fs::recursive_directory_iterator(m_root)) {
            if (entry.is_regular_file() && entry.path().extension() == ".ini") {
                ReplaceInFile(entry.path(), original, m_root);
            }
        }
        m_machine = std::make_unique<ScopedMachineRoot>(m_root);
        AppEnvironment environment(DemoRoot::instance().programPath());
        QString failure;
        ASSERT_TRUE(environment.RunPhaseA());
        ASSERT_TRUE(environment.RunPhaseB(failure)) << failure.toStdString();
        ResetDbErrorStateForTests();
        ASSERT_EQ(Shared().SystemDataFolder.rfind(m_root, 0), 0u) << Shared().SystemDataFolder;

        m_dm = std::make_unique<ScopedDataModule>();
        ASSERT_TRUE(DM().fnAccDefConnected("", 1));
        for (const char* update : {"UPDATE DATALIST SET PASNAME=REPLACE(PASNAME,:OLD,:NEW)",
                                   "UPDATE DATALIST_EX SET PASNAME=REPLACE(PASNAME,:OLD,:NEW)",
                                   "UPDATE DATAPLACEMAN SET PATH=REPLACE(PATH,:OLD,:NEW)",
                                   "UPDATE SYSDEF SET DATADIR=REPLACE(DATADIR,:OLD,:NEW)"}) {
            RunSql(update, [&](FbStatement& s) {
                s.param("OLD").setText(original);
                s.param("NEW").setText(m_root);
            });
        }
        ASSERT_EQ(SqlColumn("SELECT COUNT(*) FROM DATALIST WHERE PASNAME NOT STARTING WITH :ROOT",
                            [&](FbStatement& s) { s.param("ROOT").setText(m_root); })
                      .at(0),
                  "0");
        Shared().OperatorCode = kOperator;
        Shared().OperatorJobLevel = 9;
        ASSERT_TRUE(fnGetSysDef());
        Shared().CurrentDataPath.clear();
        Shared().RegisteredDataPath.clear();
        TDM::SetDataCheckHook(CheckAccDatDamage);
        m_companyDb = SqlColumn("SELECT PASNAME FROM DATALIST WHERE REC=1").at(0) + "/vxacc.fdb";
        ASSERT_TRUE(fs::exists(m_companyDb));
    }
    void TearDown() override
    {
        m_box.reset();
        TDM::SetDataCheckHook(nullptr);
        m_dm.reset();
        m_machine.reset();
        m_settings.restore();
    }

    // A folder holding a copy of the first sample company database.
    void companyFolder(const std::string& folder)
    {
        fs::create_directories(folder);
        fs::copy_file(m_companyDb, folder + "/vxacc.fdb");
    }
    // Makes the slot a corporation of version 15, so that the wizard's selection shows it.
    void nameSlot(int rec, const char* name, int gassan, const std::string& pas, int netDrive = 0, int kyoyuLock = 0)
    {
        RunSql("UPDATE DATALIST SET ENTTEXT=:ENT, SHOUGOU=:ENT, DATATYPE=1, CODETYPE=1, NENDO=1, VER_MAJOR=15, "
               "GASSAN=:GASSAN, PASNAME=:PAS, NETDRIVE=:NET, KYOYULOCK=:KYOYU WHERE REC=:REC",
               [&](FbStatement& s) {
                   s.param("ENT").setText(Sjis(name));
                   s.param("GASSAN").setInteger(gassan);
                   s.param("PAS").setText(pas);
                   s.param("NET").setInteger(netDrive);
                   s.param("KYOYU").setInteger(kyoyuLock);
                   s.param("REC").setInteger(rec);
               });
    }
    std::string slotFolder(int rec) const
    {
        return SqlColumn("SELECT PASNAME FROM DATALIST WHERE REC=" + std::to_string(rec)).at(0);
    }
    void refreshThroughTheButton()
    {
        m_box = std::make_unique<TDataSentakuBox>();
        m_box->SetParams(kWizardParameters);
        ASSERT_TRUE(m_box->PrepareOpening());
        m_box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_box.get()));
        m_messages.setNextAnswer(mrYes);
        QTest::mouseClick(m_box->findChild<QPushButton*>(QStringLiteral("btnRefresh")), Qt::LeftButton);
        ASSERT_FALSE(m_messages.shown().empty());
        EXPECT_EQ(m_messages.shown().front().text, QStringLiteral("データリストの更新を行います。\rよろしいですか？"));
    }
    // The display rows of a REC: the row itself and its members, as (name, gassan, data status).
    std::vector<std::tuple<QString, int, int>> gridRowsOf(int rec) const
    {
        std::vector<std::tuple<QString, int, int>> rows;
        DataSentakuModel* model = m_box->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->record(row)->Rec == rec) {
                const QModelIndex name = model->index(row, DataSentakuModel::ColName);
                rows.emplace_back(name.data().toString(), name.data(DataSentakuModel::GassanRole).toInt(),
                                  name.data(DataSentakuModel::DataStatusRole).toInt());
            }
        }
        return rows;
    }
    // Slot rec as a consolidation with one member, both holding data, shown after a refresh; the grid row of
    // the member, -1 when it is not shown.
    int consolidationWithOneMember(int rec)
    {
        const std::string folder = slotFolder(rec);
        companyFolder(folder);
        companyFolder(folder + "/0001");
        nameSlot(rec, "合算テスト", 2, folder);
        SeedChild(rec, 1, Sjis("旧本店"), folder + "/0001");
        refreshThroughTheButton();
        for (int row = 0; row < m_box->model()->rowCount(); ++row) {
            if (m_box->model()->record(row)->Rec == rec && m_box->model()->childIndex(row) >= 0) {
                return row;
            }
        }
        return -1;
    }
    std::vector<std::string> childColumn(int rec, const std::string& column) const
    {
        return SqlColumn("SELECT " + column + " FROM CHILD_DATALIST WHERE REC=" + std::to_string(rec) +
                         " ORDER BY ROWNO");
    }

    RecordingMessageService m_messages;
    SharedSettingsGuard m_settings;
    QTemporaryDir m_dir;
    std::string m_root;
    std::string m_companyDb;
    std::unique_ptr<ScopedMachineRoot> m_machine;
    std::unique_ptr<ScopedDataModule> m_dm;
    std::unique_ptr<TDataSentakuBox> m_box;
};

TEST_F(DataListRefreshTest, ConsolidatedRowGetsItsMembersFromItsSubfolders)
{
    constexpr int kRec = 110;
    const std::string folder = slotFolder(kRec);
    companyFolder(folder);
    // In name order: no database, a good one, a junk one, a good one.
    fs::create_directories(folder + "/0000");
    companyFolder(folder + "/0001");
    fs::create_directories(folder + "/0002");
    std::ofstream(folder + "/0002/vxacc.fdb") << std::string(4096, 'x');
    companyFolder(folder + "/0003");
    nameSlot(kRec, "合算テスト", 1, folder);
    // Stale members: more than there are now, one of them at a folder that is gone.
    SeedChild(kRec, 1, Sjis("旧支店"), folder + "/0009");
    SeedChild(kRec, 2, Sjis("旧本店"), folder + "/0001");
    SeedChild(kRec, 4, Sjis("消えた支店"), folder + "/0004");

    refreshThroughTheButton();

    // The sample data set whose database the members copy, as the sample list names it.
    const std::string name = SqlColumn("SELECT ENTTEXT FROM DATALIST WHERE REC=1").at(0);
    const std::string shougou = SqlColumn("SELECT SHOUGOU FROM DATALIST WHERE REC=1").at(0);
    EXPECT_EQ(SqlColumn("SELECT SHOUGOU FROM DATALIST WHERE REC=110").at(0), shougou) << "the parent was read";
    EXPECT_EQ(SqlColumn("SELECT GASSAN FROM DATALIST WHERE REC=110").at(0), "1");
    EXPECT_EQ(childColumn(kRec, "ROWNO"), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(childColumn(kRec, "ENTTEXT"), (std::vector<std::string>{name, Sjis("破損データ"), name}));
    EXPECT_EQ(childColumn(kRec, "PASNAME"),
              (std::vector<std::string>{folder + "/0001", folder + "/0002", folder + "/0003"}));
    EXPECT_EQ(childColumn(kRec, "GASSAN"), (std::vector<std::string>{"10", "10", "10"}));
    EXPECT_EQ(childColumn(kRec, "DATA_STATUS"), (std::vector<std::string>{"0", "1", "0"}));
    EXPECT_EQ(childColumn(kRec, "NETDRIVE"), (std::vector<std::string>{"0", "0", "0"}));
    EXPECT_EQ(childColumn(kRec, "KYOYULOCK"), (std::vector<std::string>{"0", "0", "0"}));
    // The readable members from their databases, the damaged one with the parent's company and period.
    EXPECT_EQ(childColumn(kRec, "SHOUGOU"), (std::vector<std::string>{shougou, shougou, shougou}));
    const auto parentPeriod = SqlColumn("SELECT NENDO||' '||KISHU||' '||KIMATU FROM DATALIST WHERE REC=110");
    EXPECT_EQ(childColumn(kRec, "NENDO||' '||KISHU||' '||KIMATU").at(1), parentPeriod.at(0));
    EXPECT_EQ(SqlColumn("SELECT COUNT(*) FROM DATALIST WHERE REC=110 AND KISHU>'1900-01-01'").at(0), "1")
        << "the parent took its period from its database";
    // The damaged member was written with DATA_STATUS 1, not marked afterwards by its folder's number.
    EXPECT_EQ(SqlColumn("SELECT COUNT(*) FROM DATALIST WHERE REC=110 AND DATA_STATUS=1").at(0), "0");

    // The grid shows the parent, red because a member was found damaged, and its new members.
    const auto rows = gridRowsOf(kRec);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], std::make_tuple(QStringLiteral("合算テスト"), 1, 1));
    EXPECT_EQ(rows[1], std::make_tuple(QStringLiteral("01 ") + FromCp932(name), 10, 0));
    EXPECT_EQ(rows[2], std::make_tuple(QStringLiteral("02 破損データ"), 10, 1));
    EXPECT_EQ(rows[3], std::make_tuple(QStringLiteral("03 ") + FromCp932(name), 10, 0));
    const TDataSentakuRec& parent = *std::find_if(m_box->LoadedRows().begin(), m_box->LoadedRows().end(),
                                                  [](const TDataSentakuRec& row) { return row.Rec == kRec; });
    for (const TDataListRec& member : parent.Children) {
        EXPECT_EQ(member.Rec, kRec);
        EXPECT_EQ(member.LocalPath, member.PasName);
    }
    EXPECT_TRUE(m_box->isVisible());
}

// Every fifth row the refresh's dialog says the row and how many of the slots it has done: a member row is
// a row but not a slot.
TEST_F(DataListRefreshTest, TheRefreshCountsItsSlotsNotTheirMembers)
{
    constexpr int kMembers = 5;
    const std::string folder = slotFolder(110);
    companyFolder(folder);
    for (int member = 1; member <= kMembers; ++member) {
        companyFolder(folder + "/000" + std::to_string(member));
    }
    nameSlot(110, "合算テスト", 2, folder);
    refreshThroughTheButton();
    // The consolidation is the last slot: its members are the grid's last rows.
    const int rows = m_box->model()->rowCount();
    const int slotCount = rows - kMembers;
    ASSERT_GE(slotCount, 5);
    for (int row = 0; row < rows; ++row) {
        ASSERT_EQ(m_box->model()->childIndex(row) >= 0, row >= slotCount) << row;
    }
    QStringList expected;
    for (int row = 5; row <= rows; row += 5) {
        expected << QStringLiteral("データリスト（%1行目）の更新中… %2 / %3 件")
                        .arg(row)
                        .arg(std::min(row, slotCount))
                        .arg(slotCount);
    }
    TxAnimeProgressDialog progress;
    progress.SetInfoLabel(QStringLiteral("データリストの更新中…"));
    QStringList drawn;
    QObject::connect(&progress, &TxAnimeProgressDialog::InfoLabelDrawn,
                     [&drawn](const QString& text) { drawn << text; });
    progress.Show(m_box.get());
    m_box->DataListRefreshAll(&progress);
    progress.Close();
    EXPECT_EQ(m_box->model()->rowCount(), rows);
    EXPECT_EQ(drawn, expected);
}

TEST_F(DataListRefreshTest, ConsolidatedRowWithADamagedMemberIsOnlyShownRed)
{
    constexpr int kRec = 110;
    const std::string folder = slotFolder(kRec);
    companyFolder(folder);
    companyFolder(folder + "/0001");
    nameSlot(kRec, "合算テスト", 2, folder);
    SeedChild(kRec, 1, Sjis("旧本店"), folder + "/0001");
    SeedChild(kRec, 3, Sjis("旧支店"), folder + "/0003");
    RunSql("UPDATE CHILD_DATALIST SET DATA_STATUS=1 WHERE REC=110 AND ROWNO=3");

    refreshThroughTheButton();

    EXPECT_EQ(childColumn(kRec, "ROWNO"), (std::vector<std::string>{"1", "3"})) << "the members stay as they were";
    EXPECT_EQ(childColumn(kRec, "ENTTEXT"), (std::vector<std::string>{Sjis("旧本店"), Sjis("旧支店")}));
    const auto rows = gridRowsOf(kRec);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(std::get<2>(rows[0]), 1) << "the consolidation is shown damaged";
    EXPECT_EQ(SqlColumn("SELECT DATA_STATUS FROM DATALIST WHERE REC=110").at(0), "0");
}

// The details of a member row that the data check finds damaged: the refresh that follows rebuilds the
// consolidation's members, and the details show the member as the refresh left it, not a record the
// rebuild has freed.
TEST_F(DataListRefreshTest, DetailsOfAMemberFoundDamagedShowTheRebuiltMember)
{
    constexpr int kRec = 110;
    const std::string folder = slotFolder(kRec);
    const int memberRow = consolidationWithOneMember(kRec);
    ASSERT_GE(memberRow, 0);
    DataSentakuModel* model = m_box->model();
    const std::string member = model->record(memberRow)->LocalPath;
    const QString memberName = FromCp932(model->record(memberRow)->EntText);
    ASSERT_FALSE(memberName.isEmpty());
    TDM::SetDataCheckHook(
        [member](const std::string&, const std::string& path, int) { return path == member ? 0 : 1; });
    m_messages.clear();

    QString shownName;
    bool detailsShown = false;
    QTimer::singleShot(300, [&] {
        auto* details = qobject_cast<TDataSyosaiInfoBox*>(QApplication::activeModalWidget());
        ASSERT_NE(details, nullptr);
        detailsShown = true;
        shownName = details->findChild<QLineEdit*>(QStringLiteral("edtDataListName"))->text();
        QTest::mouseClick(details->findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
    });
    m_box->grid()->setCurrentIndex(model->index(memberRow, DataSentakuModel::ColName));
    m_box->InfoPressed();

    ASSERT_TRUE(detailsShown);
    EXPECT_EQ(shownName, memberName);
    EXPECT_EQ(model->record(m_box->grid()->currentIndex().row())->LocalPath, member);
}

// The same when the consolidation's own database is gone: the refresh empties the slot, its members with it,
// and no details are shown (of a freed record, or of another data set that took the row).
TEST_F(DataListRefreshTest, DetailsOfAMemberWhoseConsolidationIsGoneAreNotShown)
{
    constexpr int kRec = 110;
    const std::string folder = slotFolder(kRec);
    const int memberRow = consolidationWithOneMember(kRec);
    ASSERT_GE(memberRow, 0);
    DataSentakuModel* model = m_box->model();
    const std::string member = model->record(memberRow)->LocalPath;
    fs::remove(folder + "/vxacc.fdb");
    TDM::SetDataCheckHook(
        [member](const std::string&, const std::string& path, int) { return path == member ? 0 : 1; });
    m_messages.clear();

    bool detailsShown = false;
    QTimer::singleShot(300, [&] {
        if (auto* details = qobject_cast<TDataSyosaiInfoBox*>(QApplication::activeModalWidget())) {
            detailsShown = true;
            QTest::mouseClick(details->findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
        }
    });
    m_box->grid()->setCurrentIndex(model->index(memberRow, DataSentakuModel::ColName));
    m_box->InfoPressed();
    QTest::qWait(400);

    EXPECT_FALSE(detailsShown);
    EXPECT_TRUE(gridRowsOf(kRec).size() <= 1u) << "the slot lost its members";
    EXPECT_TRUE(childColumn(kRec, "ROWNO").empty());
}

TEST_F(DataListRefreshTest, SharedRowHeldHereIsWrittenToTheServerList)
{
    // Two shared slots whose local working copies hold data; only the first is held here.
    companyFolder(Shared().SystemDataFolder + "/0111");
    companyFolder(Shared().SystemDataFolder + "/0112");
    nameSlot(111, "共有保持", 0, "S:\\share\\7", 1, 1);
    nameSlot(112, "共有未取得", 0, "S:\\share\\8", 1, 0);
    for (int rec : {7, 8, 9}) {
        RunSql("INSERT INTO SERVERDATALIST (GROUPID,DRIVELETTER,REC,ENTTEXT,SHOUGOU,PASNAME,NENDO) "
               "VALUES (10000,'S',:REC,:ENT,:ENT,:PAS,99)",
               [&](FbStatement& s) {
                   s.param("REC").setInteger(rec);
                   s.param("ENT").setText(Sjis("古い名前"));
                   // The server's own spelling of the folder of slot 7 differs in case only.
                   s.param("PAS").setText((rec == 7 ? "s:\\SHARE\\" : "S:\\share\\") + std::to_string(rec));
               });
    }

    refreshThroughTheButton();

    const std::string shougou = SqlColumn("SELECT SHOUGOU FROM DATALIST WHERE REC=1").at(0);
    const std::string nendo = SqlColumn("SELECT NENDO FROM DATALIST WHERE REC=1").at(0);
    EXPECT_EQ(SqlColumn("SELECT SHOUGOU FROM DATALIST WHERE REC=111").at(0), shougou);
    EXPECT_EQ(SqlColumn("SELECT ENTTEXT||'|'||SHOUGOU||'|'||NENDO||'|'||DATATYPE||'|'||PASNAME FROM SERVERDATALIST "
                        "WHERE REC=7")
                  .at(0),
              Sjis("共有保持") + "|" + shougou + "|" + nendo + "|1|s:\\SHARE\\7");
    EXPECT_EQ(SqlColumn("SELECT ENTTEXT||'|'||NENDO FROM SERVERDATALIST WHERE REC IN (8,9) ORDER BY REC"),
              (std::vector<std::string>{Sjis("古い名前") + "|99", Sjis("古い名前") + "|99"}));
    EXPECT_EQ(SqlColumn("SELECT SHOUGOU FROM DATALIST WHERE REC=112").at(0), shougou)
        << "refreshed locally all the same";
}

// A shared slot held here whose working copy is gone: the refresh frees the local row (an empty shared
// slot) and leaves the shared server list's row as it was.
TEST_F(DataListRefreshTest, SharedRowHeldHereWithoutItsCopyIsFreedHereOnly)
{
    nameSlot(113, "共有消失", 0, "S:\\share\\9", 1, 1);
    ASSERT_FALSE(fs::exists(Shared().SystemDataFolder + "/0113"));
    RunSql("INSERT INTO SERVERDATALIST (GROUPID,DRIVELETTER,REC,ENTTEXT,SHOUGOU,PASNAME,NENDO) "
           "VALUES (10000,'S',9,:ENT,:ENT,'S:\\share\\9',99)",
           [&](FbStatement& s) { s.param("ENT").setText(Sjis("サーバーの名前")); });

    refreshThroughTheButton();

    EXPECT_EQ(SqlColumn("SELECT ENTTEXT FROM DATALIST WHERE REC=113").at(0), Sjis("空き領域"));
    EXPECT_EQ(SqlColumn("SELECT NENDO FROM DATALIST WHERE REC=113").at(0), "1");
    EXPECT_EQ(SqlColumn("SELECT ENTTEXT||'|'||SHOUGOU||'|'||NENDO||'|'||PASNAME FROM SERVERDATALIST WHERE REC=9").at(0),
              Sjis("サーバーの名前") + "|" + Sjis("サーバーの名前") + "|99|S:\\share\\9");
}

} // namespace
} // namespace rendo
