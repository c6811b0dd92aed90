// The data places of a fresh system database (embedded engine, stand-alone, so the place
// folders are local): the list as the data selection reads it, and the dialog driven through
// its buttons and keys with the messages and the input box answered by the recording services.

#include "logon/TDataPlaceBox.h"
#include "logon/TDataPlaceList.h"

#include "DataListTestSupport.h"
#include "SharedSettingsGuard.h"
#include "TestDatabase.h"
#include "data/DbErrorLog.h"
#include "data/SharedSettings.h"
#include "data/TDM.h"
#include "data/firebird/FbError.h"
#include "data/firebird/FbStatement.h"
#include "data/firebird/FbTransaction.h"
#include "util/Cp932.h"
#include "util/RecordingInputService.h"
#include "util/RecordingMessageService.h"

#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace rendo {
namespace {

namespace fs = std::filesystem;

const QString kNoName = QStringLiteral("名称が入力されていません。");
const QString kHoldsData = QStringLiteral("このフォルダ配下には会計データが存在しているため削除することが出来ません。");

std::string NameOf(int rec)
{
    const std::vector<std::string> names = SqlColumn("SELECT NAME FROM DATAPLACEMAN WHERE REC=:REC",
                                                     [rec](FbStatement& s) { s.param("REC").setInteger(rec); });
    return names.empty() ? "<none>" : names.front();
}

std::vector<std::string> SlotFolders(int place)
{
    return SqlColumn("SELECT PASNAME FROM DATALIST_EX WHERE DATAPLACEREC=:P ORDER BY REC",
                     [place](FbStatement& s) { s.param("P").setInteger(place); });
}

// A stand-alone installation whose system database lies in the system data folder ".../DATA".
class DataPlaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_appData.isValid());
        fs::create_directories(m_db.folder() + "/DATA");
        m_db.create("DATA/vxaccdef.fdb", std::string(RENDO_SCHEMA_DIR) + "/system.sql");
        Shared().ConnectionMode = 0;
        Shared().DatabaseHost.clear();
        Shared().SystemDataFolder = sdf();
        Shared().DatabaseUser = TestDatabase::options().user;
        Shared().DatabasePassword = TestDatabase::options().password;
        Shared().AppDataFolder = m_appData.path().toStdString();
        Shared().GroupId = 10000;
        Shared().FixedSlotCount = 12;
        Shared().CurrentDataPlace = 0;
        ResetDbErrorStateForTests();
        m_module = std::make_unique<ScopedDataModule>();
        ASSERT_TRUE(DM().fnAccDefConnected("", 1));
    }
    void TearDown() override
    {
        m_box.reset();
        m_module.reset();
        m_settings.restore();
    }

    std::string sdf() const { return m_db.folder() + "/DATA"; }

    // Names places through the list, as another dialog would have left them.
    void nameDirectly(const std::vector<std::pair<int, std::string>>& names)
    {
        TDataPlaceList list;
        ASSERT_TRUE(list.LoadPlaces(false));
        for (const auto& [rec, name] : names) {
            TDataPlaceRec& place = list.Places()[static_cast<std::size_t>(list.PlaceIndexOf(rec))];
            place.NAME = name;
            place.EditState = 2;
        }
        list.StorePlaces();
    }

    TDataPlaceBox& openBox()
    {
        m_box = std::make_unique<TDataPlaceBox>();
        EXPECT_TRUE(m_box->Loaded());
        m_box->show();
        m_box->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_box.get()));
        return *m_box;
    }
    QTableView* grid() const { return m_box->findChild<QTableView*>(QStringLiteral("grdPlaces")); }
    QPushButton* button(const char* name) const { return m_box->findChild<QPushButton*>(QString::fromLatin1(name)); }
    void selectRow(int row)
    {
        grid()->setCurrentIndex(grid()->model()->index(row, 1));
        ASSERT_EQ(m_box->CurrentRow(), row);
    }

    SharedSettingsGuard m_settings;
    QTemporaryDir m_appData;
    TestDatabase m_db;
    std::unique_ptr<ScopedDataModule> m_module;
    std::unique_ptr<TDataPlaceBox> m_box;
    RecordingMessageService m_messages;
    RecordingInputService m_input;
};

TEST_F(DataPlaceTest, NewSystemDatabaseGetsHundredPlacesWithOnlyTheStandardOneNamed)
{
    TDataPlaceList list;
    ASSERT_TRUE(list.LoadPlaces(false));
    ASSERT_EQ(list.Places().size(), 100u);
    for (int i = 0; i < 100; ++i) {
        const TDataPlaceRec& place = list.Places()[static_cast<std::size_t>(i)];
        EXPECT_EQ(place.REC, i);
        EXPECT_EQ(place.ORDERKBN, i + 1);
        EXPECT_EQ(place.EditState, 0);
        EXPECT_EQ(place.NAME, i == 0 ? sdf() : std::string()) << i;
    }
    EXPECT_EQ(list.PlacePathOf(0), sdf());
    EXPECT_EQ(list.PlacePathOf(7), sdf() + "07");
    EXPECT_EQ(list.PlacePathOf(99), sdf() + "99");

    // Loading again fills nothing more; the named list holds the standard place only.
    TDataPlaceList named;
    ASSERT_TRUE(named.LoadPlaces(true));
    EXPECT_EQ(SqlColumn("SELECT COUNT(*) FROM DATAPLACEMAN"), std::vector<std::string>{"100"});
    ASSERT_EQ(named.Places().size(), 1u);
    EXPECT_EQ(named.NamedPlaceNames(), sdf() + "\r");
    EXPECT_TRUE(SlotFolders(7).empty());
}

TEST_F(DataPlaceTest, StandardPlaceIsNamedAfterItsFolderUpToFortyBytes)
{
    // The connection is made; from here on the folder only names the places.
    const std::string standard = ToCp932(QStringLiteral("標準の場所"));
    const std::string wide = "データ場所データ場所データ場所"; // 30 bytes in the column
    const struct
    {
        std::string folder;
        bool fits;
    } cases[] = {
        {"/" + std::string(39, 'a'), true},
        {"/" + std::string(40, 'a'), false},
        // Counted in the bytes the column holds, not in characters.
        {"/" + std::string(9, 'a') + wide, true},
        {"/" + std::string(10, 'a') + wide, false},
    };
    for (const auto& c : cases) {
        RunSql("DELETE FROM DATAPLACEMAN");
        Shared().SystemDataFolder = c.folder;
        const std::string stored = ToCp932(QString::fromStdString(c.folder));
        TDataPlaceList list;
        ASSERT_TRUE(list.LoadPlaces(true));
        EXPECT_EQ(list.NamedPlaceNames(), (c.fits ? stored : standard) + "\r") << c.folder;
        EXPECT_EQ(list.PlacePathAt(0), stored);
    }
}

TEST_F(DataPlaceTest, LookupsOutsideTheListGiveNothing)
{
    TDataPlaceList list;
    ASSERT_TRUE(list.LoadPlaces(false));
    EXPECT_EQ(list.PlaceRecAt(-1), -1);
    EXPECT_EQ(list.PlaceRecAt(100), -1);
    EXPECT_EQ(list.PlaceRecAt(42), 42);
    EXPECT_EQ(list.PlaceIndexOf(100), -1);
    EXPECT_EQ(list.PlacePathAt(100), "");
    EXPECT_EQ(list.PlacePathOf(-5), "");
}

TEST_F(DataPlaceTest, StoreRollsBackEverythingOnAnError)
{
    // Slot folders have four digits: the procedure refuses more than 9999 slots.
    Shared().FixedSlotCount = 10000;
    TDataPlaceList list;
    ASSERT_TRUE(list.LoadPlaces(false));
    list.Places()[2].NAME = "two";
    list.Places()[2].EditState = 2;
    list.Places()[3].NAME = "three";
    list.Places()[3].EditState = 1;
    EXPECT_THROW(list.StorePlaces(), EFirebirdError);
    EXPECT_EQ(NameOf(2), "");
    EXPECT_EQ(NameOf(3), "");
    EXPECT_TRUE(SlotFolders(3).empty());
}

TEST_F(DataPlaceTest, NamingPlaceThreeCreatesItsFolderAndSlots)
{
    TDataPlaceBox& box = openBox();
    selectRow(3);
    m_input.answerOk(QStringLiteral("第三データ"));
    QTest::keyClick(grid(), Qt::Key_F2);

    ASSERT_EQ(m_input.requests().size(), 1u);
    EXPECT_EQ(m_input.requests()[0].caption, QStringLiteral("新規作成"));
    EXPECT_EQ(m_input.requests()[0].prompt, QStringLiteral("新しく作成するデータ管理フォルダの名称を入力して下さい。"));
    EXPECT_EQ(m_input.requests()[0].maxLength, 20);
    EXPECT_TRUE(m_messages.shownMessage2().empty());

    EXPECT_TRUE(fs::is_directory(sdf() + "03"));
    EXPECT_EQ(NameOf(3), ToCp932(QStringLiteral("第三データ")));
    const std::vector<std::string> folders = SlotFolders(3);
    ASSERT_EQ(folders.size(), 12u);
    EXPECT_EQ(folders.front(), sdf() + "03/0001");
    EXPECT_EQ(folders.back(), sdf() + "03/0012");
    EXPECT_TRUE(SlotFolders(0).empty() && SlotFolders(4).empty());

    // The row stays current and now offers renaming and deleting.
    EXPECT_EQ(box.CurrentRow(), 3);
    EXPECT_EQ(box.Places().Places()[3].EditState, 0);
    EXPECT_EQ(grid()->model()->index(3, 1).data().toString(), QStringLiteral("第三データ"));
    EXPECT_FALSE(button("btnNew")->isEnabled());
    EXPECT_TRUE(button("btnDelete")->isEnabled());
}

TEST_F(DataPlaceTest, ExistingFolderIsTakenIntoUseAfterANotice)
{
    fs::create_directories(sdf() + "05");
    openBox();
    selectRow(5);
    m_input.answerOk(QStringLiteral("既存"));
    QTest::mouseClick(button("btnNew"), Qt::LeftButton);
    ASSERT_EQ(m_messages.shownMessage2().size(), 1u);
    EXPECT_EQ(m_messages.shownMessage2()[0].Kind, 2);
    EXPECT_EQ(m_messages.shownMessage2()[0].Lines[0].Text,
              QStringLiteral("既にデータサーバーにフォルダが作成されています。"));
    EXPECT_EQ(NameOf(5), ToCp932(QStringLiteral("既存")));
    EXPECT_EQ(SlotFolders(5).size(), 12u);
}

TEST_F(DataPlaceTest, FolderThatCannotBeMadeStopsTheNewPlace)
{
    // A file where the folder should be.
    std::ofstream(sdf() + "04") << "x";
    openBox();
    selectRow(4);
    m_input.answerOk(QStringLiteral("作れない"));
    QTest::mouseClick(button("btnNew"), Qt::LeftButton);
    ASSERT_EQ(m_messages.shownMessage2().size(), 1u);
    EXPECT_EQ(m_messages.shownMessage2()[0].Lines[0].Text,
              QStringLiteral("データサーバーへフォルダの作成に失敗しました。"));
    EXPECT_EQ(NameOf(4), "");
    EXPECT_TRUE(SlotFolders(4).empty());
    EXPECT_TRUE(button("btnNew")->isEnabled());
}

TEST_F(DataPlaceTest, NamesThatCannotBeStoredAreRefused)
{
    nameDirectly({{2, "two"}});
    openBox();
    const struct
    {
        QString typed;
        QString message;
    } cases[] = {
        {QString(), kNoName},
        {QStringLiteral("   "), kNoName},
        {QStringLiteral("　"), kNoName},
        {QStringLiteral(" 　\t　 "), kNoName},
        {QStringLiteral("a\rb"), QStringLiteral("名称に使用できない文字が含まれています。")},
        {QStringLiteral("😀"), QStringLiteral("名称に使用できない文字が含まれています。")},
    };
    for (const auto& c : cases) {
        for (const int row : {1, 2}) { // new place, renamed place
            m_messages.clear();
            selectRow(row);
            m_input.answerOk(c.typed);
            QTest::mouseClick(button(row == 1 ? "btnNew" : "btnRename"), Qt::LeftButton);
            ASSERT_EQ(m_messages.shownMessage2().size(), 1u) << c.typed.toStdString();
            EXPECT_EQ(m_messages.shownMessage2()[0].Lines[0].Text, c.message);
        }
    }
    EXPECT_EQ(NameOf(1), "");
    EXPECT_EQ(NameOf(2), "two");
    EXPECT_FALSE(fs::exists(sdf() + "01"));

    // Cancelling the input box changes nothing either.
    m_messages.clear();
    selectRow(1);
    m_input.answerCancel();
    QTest::mouseClick(button("btnNew"), Qt::LeftButton);
    EXPECT_TRUE(m_messages.shownMessage2().empty());
    EXPECT_EQ(NameOf(1), "");
}

TEST_F(DataPlaceTest, RenameStoresTheNewNameOnly)
{
    nameDirectly({{6, "six"}});
    TDataPlaceBox& box = openBox();
    selectRow(6);
    m_input.answerOk(QStringLiteral("ろく"));
    QTest::keyClick(grid(), Qt::Key_F3);
    ASSERT_EQ(m_input.requests().size(), 1u);
    EXPECT_EQ(m_input.requests()[0].caption, QStringLiteral("名称の変更"));
    EXPECT_EQ(m_input.requests()[0].prompt, QStringLiteral("データ管理フォルダの名称を入力して下さい。"));
    EXPECT_EQ(m_input.requests()[0].initialText, QStringLiteral("six"));
    EXPECT_EQ(NameOf(6), ToCp932(QStringLiteral("ろく")));
    EXPECT_TRUE(SlotFolders(6).empty());
    EXPECT_EQ(box.CurrentRow(), 6);
}

TEST_F(DataPlaceTest, StandardPlaceCannotBeDeleted)
{
    openBox();
    selectRow(0);
    EXPECT_FALSE(button("btnDelete")->isEnabled());
    QTest::keyClick(grid(), Qt::Key_F5);
    EXPECT_TRUE(m_messages.shownMessage2().empty());
    EXPECT_EQ(NameOf(0), sdf());
}

TEST_F(DataPlaceTest, PlaceWhoseSlotsHoldDataCannotBeDeleted)
{
    openBox();
    selectRow(8);
    m_input.answerOk(QStringLiteral("八"));
    QTest::mouseClick(button("btnNew"), Qt::LeftButton);
    ASSERT_EQ(SlotFolders(8).size(), 12u);
    fs::create_directories(sdf() + "08/0007");

    QTest::keyClick(grid(), Qt::Key_F5);
    ASSERT_EQ(m_messages.shownMessage2().size(), 1u);
    EXPECT_EQ(m_messages.shownMessage2()[0].Lines[0].Text, kHoldsData);
    EXPECT_EQ(m_messages.shownMessage2()[0].Lines[1].Text,
              QStringLiteral("どうしても削除を行いたい場合は、配下の会計データをすべて削除してから処理して下さい。"));
    EXPECT_EQ(NameOf(8), ToCp932(QStringLiteral("八")));
    EXPECT_EQ(SlotFolders(8).size(), 12u);
}

TEST_F(DataPlaceTest, DeletingAnEmptyPlaceAsksAndThenDropsItsSlots)
{
    openBox();
    selectRow(9);
    m_input.answerOk(QStringLiteral("九"));
    QTest::mouseClick(button("btnNew"), Qt::LeftButton);
    ASSERT_EQ(SlotFolders(9).size(), 12u);

    m_messages.setNextAnswer(mrCancel);
    QTest::mouseClick(button("btnDelete"), Qt::LeftButton);
    ASSERT_EQ(m_messages.shownMessage2().size(), 1u);
    EXPECT_EQ(m_messages.shownMessage2()[0].Kind, 3);
    EXPECT_EQ(m_messages.shownMessage2()[0].Lines[0].Text, QStringLiteral("[九]を削除します。よろしいですか？"));
    EXPECT_EQ(NameOf(9), ToCp932(QStringLiteral("九")));

    m_messages.setNextAnswer(mrOk);
    QTest::mouseClick(button("btnDelete"), Qt::LeftButton);
    EXPECT_EQ(NameOf(9), "");
    EXPECT_TRUE(SlotFolders(9).empty());
    EXPECT_TRUE(button("btnNew")->isEnabled());

    // Named again, the place gets fresh slots from 0001.
    m_input.answerOk(QStringLiteral("九ふたたび"));
    QTest::mouseClick(button("btnNew"), Qt::LeftButton);
    EXPECT_EQ(SlotFolders(9).front(), sdf() + "09/0001");
    EXPECT_EQ(SlotFolders(9).size(), 12u);
}

TEST_F(DataPlaceTest, MovingAPlaceChangesTheOrderOfTheNamedPlaces)
{
    nameDirectly({{2, "B"}, {3, "C"}});
    TDataPlaceBox& box = openBox();
    selectRow(3);
    QTest::mouseClick(button("btnUp"), Qt::LeftButton);
    EXPECT_EQ(box.CurrentRow(), 2);
    EXPECT_EQ(box.Places().PlaceRecAt(2), 3);

    TDataPlaceList named;
    ASSERT_TRUE(named.LoadPlaces(true));
    EXPECT_EQ(named.NamedPlaceNames(), sdf() + "\rC\rB\r");
    EXPECT_EQ(named.PlaceRecAt(1), 3);

    // The standard place moved down twice, past place 1 and C; ORDERKBN is the row number throughout.
    selectRow(0);
    QTest::mouseClick(button("btnDown"), Qt::LeftButton);
    QTest::mouseClick(button("btnDown"), Qt::LeftButton);
    ASSERT_TRUE(named.LoadPlaces(true));
    EXPECT_EQ(named.NamedPlaceNames(), "C\r" + sdf() + "\rB\r");
    TDataPlaceList all;
    ASSERT_TRUE(all.LoadPlaces(false));
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(all.Places()[static_cast<std::size_t>(i)].ORDERKBN, i + 1);
    }
    EXPECT_EQ(all.PlaceRecAt(2), 0);
}

TEST_F(DataPlaceTest, ButtonsFollowTheCurrentRow)
{
    nameDirectly({{50, "fifty"}});
    openBox();
    const struct
    {
        int row;
        bool create, rename, remove, up, down;
    } cases[] = {
        {0, false, true, false, false, true}, // the standard place
        {1, true, false, false, true, true},  // unnamed
        {50, false, true, true, true, true},  // named
        {99, true, false, false, true, false},
    };
    for (const auto& c : cases) {
        selectRow(c.row);
        EXPECT_EQ(button("btnNew")->isEnabled(), c.create) << c.row;
        EXPECT_EQ(button("btnRename")->isEnabled(), c.rename) << c.row;
        EXPECT_EQ(button("btnDelete")->isEnabled(), c.remove) << c.row;
        EXPECT_EQ(button("btnUp")->isEnabled(), c.up) << c.row;
        EXPECT_EQ(button("btnDown")->isEnabled(), c.down) << c.row;
    }
    // F3 on an unnamed place asks nothing.
    selectRow(1);
    QTest::keyClick(grid(), Qt::Key_F3);
    EXPECT_TRUE(m_input.requests().empty());
}

TEST_F(DataPlaceTest, OpensOnTheCurrentPlaceAndShowsTheGrid)
{
    nameDirectly({{0, "std"}});
    Shared().CurrentDataPlace = 17;
    TDataPlaceBox& box = openBox();
    EXPECT_EQ(box.windowTitle(), QStringLiteral("データの場所の設定"));
    EXPECT_EQ(box.CurrentRow(), 17);
    QAbstractItemModel* model = grid()->model();
    ASSERT_EQ(model->rowCount(), 100);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("No"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("名称"));
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("フォルダパス"));
    EXPECT_EQ(model->index(0, 0).data().toInt(), 1);
    EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("std"));
    EXPECT_EQ(model->index(12, 2).data().toString(), QString::fromStdString(sdf() + "12"));
    EXPECT_EQ(grid()->columnWidth(1), 230);
}

TEST_F(DataPlaceTest, CloseAndEscEndWithOne)
{
    for (const bool escape : {false, true}) {
        TDataPlaceBox& box = openBox();
        if (escape) {
            QTest::keyClick(grid(), Qt::Key_Escape);
        } else {
            QTest::mouseClick(button("btnClose"), Qt::LeftButton);
        }
        EXPECT_FALSE(box.isVisible());
        EXPECT_EQ(box.result(), 1);
    }
}

TEST_F(DataPlaceTest, FailedStoreIsReportedAndTheGridShowsTheDatabase)
{
    Shared().FixedSlotCount = 10000;
    TDataPlaceBox& box = openBox();
    selectRow(3);
    m_input.answerOk(QStringLiteral("三"));
    QTest::mouseClick(button("btnNew"), Qt::LeftButton);
    EXPECT_FALSE(m_messages.shown().empty()); // the database error
    EXPECT_EQ(NameOf(3), "");
    EXPECT_EQ(box.Places().Places()[3].NAME, "");
    EXPECT_EQ(grid()->model()->index(3, 1).data().toString(), QString());
    EXPECT_EQ(box.CurrentRow(), 3);
    EXPECT_TRUE(button("btnNew")->isEnabled());
}

TEST_F(DataPlaceTest, PlacesThatCannotBeReadAreReportedAndTheDialogStaysShut)
{
    m_module.reset();
    m_module = std::make_unique<ScopedDataModule>(); // not connected
    TDataPlaceList list;
    EXPECT_FALSE(list.LoadPlaces(false));
    EXPECT_TRUE(list.Places().empty());
    ASSERT_FALSE(m_messages.shown().empty());
    EXPECT_TRUE(m_messages.shown()[0].text.startsWith(QStringLiteral("データの場所の取得に失敗しました。")));
    // Nothing to answer: the dialog does not open.
    EXPECT_EQ(TDataPlaceBox::Execute(), mrCancel);
}

} // namespace
} // namespace rendo
