// The two dialogs of the shared data transfer: the shared data selection over SERVERDATALIST
// of a fresh system database (embedded engine), and the take-out / bring-back choice. Both are
// run modally and answered by a timer, as a user would.

#include "logon/TServerSentakuBox.h"
#include "logon/TWhichDataSetBox.h"

#include "SharedSettingsGuard.h"
#include "TestDatabase.h"
#include "data/DbErrorLog.h"
#include "data/SharedSettings.h"
#include "data/TDM.h"
#include "data/firebird/FbStatement.h"
#include "data/firebird/FbTransaction.h"
#include "util/Cp932.h"
#include "util/RecordingMessageService.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>

namespace rendo {
namespace {

// Runs answer on the modal dialog once it shows.
void AnswerModal(const std::function<void(QWidget*)>& answer)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            answer(dialog);
        }
    });
    timer->start();
}

void Click(QWidget* dialog, const char* name)
{
    QPushButton* button = dialog->findChild<QPushButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

class ServerDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_appData.isValid());
        std::filesystem::create_directories(m_db.folder() + "/DATA");
        m_db.create("DATA/vxaccdef.fdb", std::string(RENDO_SCHEMA_DIR) + "/system.sql");
        Shared().ConnectionMode = 0;
        Shared().DatabaseHost.clear();
        Shared().SystemDataFolder = m_db.folder() + "/DATA";
        Shared().DatabaseUser = TestDatabase::options().user;
        Shared().DatabasePassword = TestDatabase::options().password;
        Shared().AppDataFolder = m_appData.path().toStdString();
        Shared().GroupId = 10000;
        ResetDbErrorStateForTests();
        m_module = std::make_unique<ScopedDataModule>();
        ASSERT_TRUE(DM().fnAccDefConnected("", 1));
    }
    void TearDown() override
    {
        m_module.reset();
        m_settings.restore();
    }

    // Slots of the shared server: drive, REC, data name (empty: a free slot), group.
    void seed(const std::vector<std::tuple<std::string, int, QString, int>>& rows)
    {
        FbTransaction transaction(DM().IBDatabaseDEF);
        transaction.start();
        {
            FbStatement sql(DM().IBDatabaseDEF, transaction);
            sql.setSql("INSERT INTO SERVERDATALIST (GROUPID,DRIVELETTER,REC,ENTTEXT,SHOUGOU,PASNAME,NENDO) "
                       "VALUES (:G,:D,:R,:E,:S,:P,:N)");
            for (const auto& [drive, rec, name, group] : rows) {
                sql.param("G").setInteger(group);
                sql.param("D").setText(drive);
                sql.param("R").setInteger(rec);
                sql.param("E").setText(ToCp932(name));
                sql.param("S").setText(ToCp932(name.isEmpty() ? QString() : name + QStringLiteral("株式会社")));
                sql.param("P").setText("S:\\share\\" + std::to_string(rec));
                sql.param("N").setInteger(name.isEmpty() ? 0 : 2023);
                sql.execute();
            }
        }
        transaction.commit();
    }

    SharedSettingsGuard m_settings;
    QTemporaryDir m_appData;
    TestDatabase m_db;
    std::unique_ptr<ScopedDataModule> m_module;
    RecordingMessageService m_messages;
};

TEST_F(ServerDialogsTest, SharedDataSelectionListsTheGroupsDataSetsAndReturnsTheChoice)
{
    seed({{"G", 1, QStringLiteral("東支店"), 10000},
          {"F", 3, QStringLiteral("本社"), 10000},
          {"F", 2, QString(), 10000},
          {"F", 1, QStringLiteral("西支店"), 10000},
          {"F", 4, QStringLiteral("他グループ"), 20000}});

    TServerSentakuBox box;
    ASSERT_TRUE(box.Loaded());
    EXPECT_EQ(box.windowTitle(), QStringLiteral("共有データの選択"));
    auto* grid = box.findChild<QTableWidget*>(QStringLiteral("grdServerData"));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("西支店"));
    EXPECT_EQ(grid->item(1, 2)->text(), QStringLiteral("本社"));
    EXPECT_EQ(grid->item(1, 3)->text(), QStringLiteral("本社株式会社"));
    EXPECT_EQ(grid->item(2, 0)->text(), QStringLiteral("G"));
    EXPECT_EQ(box.Rows()[1].PasName, "S:\\share\\3");

    // Chosen with OK, with a double click, or cancelled.
    AnswerModal([](QWidget* dialog) {
        auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("grdServerData"));
        table->selectRow(1);
        Click(dialog, "btnOK");
    });
    std::optional<TServerDataRec> chosen = TServerSentakuBox::Execute();
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->DriveLetter, "F");
    EXPECT_EQ(chosen->Rec, 3);
    EXPECT_EQ(chosen->EntText, ToCp932(QStringLiteral("本社")));

    AnswerModal([](QWidget* dialog) {
        auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("grdServerData"));
        const QRect cell = table->visualItemRect(table->item(2, 2));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        if (dialog->isVisible()) {
            ADD_FAILURE() << "a double click does not choose";
            Click(dialog, "btnCancel");
        }
    });
    chosen = TServerSentakuBox::Execute();
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->DriveLetter, "G");
    EXPECT_EQ(chosen->Rec, 1);

    AnswerModal([](QWidget* dialog) { Click(dialog, "btnCancel"); });
    EXPECT_FALSE(TServerSentakuBox::Execute().has_value());
}

TEST_F(ServerDialogsTest, EmptySharedListOffersNothingToChoose)
{
    seed({{"F", 1, QString(), 10000}});
    TServerSentakuBox box;
    ASSERT_TRUE(box.Loaded());
    EXPECT_TRUE(box.Rows().empty());
    EXPECT_FALSE(box.findChild<QPushButton*>(QStringLiteral("btnOK"))->isEnabled());
    EXPECT_FALSE(box.Chosen().has_value());
}

TEST_F(ServerDialogsTest, SharedListThatCannotBeReadIsReportedAndNotShown)
{
    seed({{"F", 1, QStringLiteral("本社"), 10000}});
    TServerDataList list;
    ASSERT_TRUE(list.Load());
    ASSERT_EQ(list.Rows().size(), 1u);

    m_module.reset();
    m_module = std::make_unique<ScopedDataModule>(); // not connected
    EXPECT_FALSE(list.Load());
    EXPECT_TRUE(list.Rows().empty()) << "what was read before is not left behind";
    EXPECT_FALSE(m_messages.shown().empty());
    // Nothing to answer: the dialog does not open.
    EXPECT_FALSE(TServerSentakuBox::Execute().has_value());
}

TEST(WhichDataSetBoxTest, ReturnsTheUsersChoice)
{
    const struct
    {
        const char* radio; // clicked first; nullptr: the choice it opens with
        const char* button;
        WhichDataSet expected;
    } cases[] = {
        {nullptr, "btnOK", WhichDataSet::TakeOut},
        {"rbBringBack", "btnOK", WhichDataSet::BringBack},
        {"rbTakeOut", "btnOK", WhichDataSet::TakeOut},
        {"rbBringBack", "btnCancel", WhichDataSet::None},
    };
    for (const auto& c : cases) {
        AnswerModal([&c](QWidget* dialog) {
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("データの持ち出し／持ち帰り"));
            if (c.radio) {
                auto* radio = dialog->findChild<QRadioButton*>(QString::fromLatin1(c.radio));
                ASSERT_NE(radio, nullptr);
                QTest::mouseClick(radio, Qt::LeftButton);
            }
            Click(dialog, c.button);
        });
        EXPECT_EQ(TWhichDataSetBox::Execute(), c.expected) << (c.radio ? c.radio : "-") << " " << c.button;
    }

    TWhichDataSetBox box;
    EXPECT_EQ(box.findChild<QRadioButton*>(QStringLiteral("rbTakeOut"))->text(),
              QStringLiteral("データを持ち出します"));
    EXPECT_EQ(box.findChild<QRadioButton*>(QStringLiteral("rbBringBack"))->text(),
              QStringLiteral("データを持ち帰りました"));
}

TEST(WhichDataSetBoxTest, EscapeCancels)
{
    AnswerModal([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    EXPECT_EQ(TWhichDataSetBox::Execute(), WhichDataSet::None);
}

} // namespace
} // namespace rendo
