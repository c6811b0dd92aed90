// The wizard as a client of a real Firebird server (loopback), on a sample installation made
// through that server: the log-on as a client, the server's data sets, a data set another client
// has open, one locked in the data list, the extra data places, and a close-down that leaves
// no log-on behind.

#include "DemoRoot.h"
#include "TestDatabase.h"
#include "TestServer.h"
#include "WizardTestSupport.h"
#include "data/SharedSettings.h"
#include "data/TDM.h"
#include "data/firebird/FbAttachment.h"
#include "data/firebird/FbStatement.h"
#include "data/firebird/FbTransaction.h"
#include "demo/DemoCatalog.h"
#include "main/ProgramStartup.h"
#include "main/TForm1.h"
#include "main/WizardProgram.h"
#include "platform/CallerWindowListener.h"
#include "selection/TDataSyosaiInfoBox.h"
#include "ui/TxWizard.h"
#include "util/Cp932.h"
#include "util/RecordingInputService.h"
#include "util/RecordingMessageService.h"
#include "util/ShiftJisText.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>

namespace rendo {
namespace {

// The system database reached through the server on an attachment of its own, as another
// client (or the administrator's tools) would reach it: what the wizard leaves there is seen
// from outside.
std::string SystemDatabaseName()
{
    return TestEnvironment("RENDO_DEMO_SERVER") + ":" + DemoRoot::instance().dataFolder() + "/" +
           Shared().SystemDbFileName;
}

void RunOnSystem(const std::string& sql, const std::function<void(FbStatement&)>& bind = {})
{
    TestDatabase::run(SystemDatabaseName(), sql, TestServer::options(), bind);
}

std::vector<std::string> ColumnOnSystem(const std::string& sql)
{
    std::vector<std::string> values = TestDatabase::run(SystemDatabaseName(), sql, TestServer::options());
    for (std::string& value : values) {
        value = TrimBlanks(value);
    }
    return values;
}

// The data folder of a slot of the standard place, as the data list stores it.
std::string SlotFolder(int rec)
{
    const std::vector<std::string> folder =
        ColumnOnSystem("SELECT PASNAME FROM DATALIST WHERE REC=" + std::to_string(rec));
    return folder.empty() ? std::string() : folder.front();
}

const DemoOperatorEntry& DemoOperator(int code)
{
    for (const DemoOperatorEntry& entry : DemoOperators()) {
        if (entry.code == code) {
            return entry;
        }
    }
    throw std::runtime_error("no such demo operator");
}

// Puts the grid's cursor on the slot's row; false when the dialog does not offer it.
bool SelectSlotRow(TDataSentakuBox* box, int rec)
{
    for (int row = 0; row < box->model()->rowCount(); ++row) {
        const TDataListRec* record = box->model()->record(row);
        if (record && record->Rec == rec) {
            box->grid()->setCurrentIndex(box->model()->index(row, DataSentakuModel::ColCode));
            return true;
        }
    }
    return false;
}

class TForm1ServerTest : public WizardWindowTest
{
protected:
    void SetUp() override
    {
        if (TestServer::host().empty() || TestEnvironment("RENDO_DEMO_SERVER").empty()) {
            GTEST_SKIP() << "the server is not set: run through CTest, which starts it";
        }
        m_server = TestEnvironment("RENDO_DEMO_SERVER");
        ASSERT_TRUE(m_demo.Run());
        WizardProgram::InstallWindowServices();
        m_startup = std::make_unique<ProgramStartup>(DemoRoot::instance().programPath());
        ASSERT_TRUE(m_output.isValid());
    }
    void TearDown() override
    {
        if (m_server.empty()) {
            return;
        }
        m_form.reset();
        m_startup.reset();
        // However the window ended, nobody stays logged on at the server.
        EXPECT_TRUE(ColumnOnSystem("SELECT OPERATORCODE FROM LOGONUSERLIST").empty());
        m_demo.Restore();
    }

    void create()
    {
        m_form = std::make_unique<TForm1>(*m_startup, TWizardCommandLine());
        ASSERT_TRUE(m_form->FormCreate());
        ASSERT_TRUE(m_form->Initialise());
    }
    // Logs on as a client; false when the dialog did not open on "クライアント(C/S)".
    bool showAndLogOn()
    {
        auto openedOnClient = std::make_shared<bool>(false);
        WhenModal<TLogonBox>([openedOnClient](TLogonBox* box) {
            const auto* client = box->findChild<QRadioButton*>(QStringLiteral("rbClientServer"));
            *openedOnClient = client && client->isChecked();
            AnswerLogOn(box);
        });
        m_form->show();
        QElapsedTimer waited;
        waited.start();
        while (!m_form->LoggedOn() && waited.elapsed() < 15000) {
            QTest::qWait(20);
        }
        EXPECT_TRUE(m_form->LoggedOn()) << told();
        return *openedOnClient;
    }
    // Opens the data selection; act answers it.
    void openSelection(std::function<void(TDataSentakuBox*)> act)
    {
        WhenModal<TDataSentakuBox>(std::move(act));
        QTest::mouseClick(child<QPushButton>("btnDataSentaku"), Qt::LeftButton);
    }
    // From the chosen data set to the written file: the file page, the summary and Finish.
    void exportTo(const std::string& file)
    {
        next();
        ASSERT_EQ(page(), QStringLiteral("page4")) << told();
        child<QLineEdit>("Edit4a")->setText(QString::fromStdString(file));
        next();
        ASSERT_EQ(page(), QStringLiteral("page5")) << told();
        EXPECT_EQ(Shared().ConnectionMode, 1);
        m_messages.clear();
        next();
        EXPECT_FALSE(m_form->isVisible());
        EXPECT_EQ(m_form->EndCodeValue(), TForm1::kWritten) << told();
    }
    static std::string Golden() { return ReadBytes(std::string(RENDO_GOLDEN_DIR) + "/demo-slot1.xml"); }

    std::string m_server;
};

TEST_F(TForm1ServerTest, ClientRunWritesTheExportersBytesAndLogsOff)
{
    create();
    EXPECT_TRUE(showAndLogOn()) << "the installation's settings ask for client/server";
    ASSERT_TRUE(m_form->LoggedOn());
    EXPECT_EQ(Shared().ConnectionMode, 1);
    EXPECT_EQ(DM().IBDatabaseDEF.databaseName(), SystemDatabaseName());
    EXPECT_EQ(ColumnOnSystem("SELECT OPCODE FROM LOGONUSERLIST"),
              std::vector<std::string>{std::to_string(FullOperatorCode(10))});

    next();
    ASSERT_EQ(page(), QStringLiteral("page2"));
    auto title = std::make_shared<QString>();
    auto lockColumnShown = std::make_shared<bool>(false);
    auto offeredName = std::make_shared<QString>();
    openSelection([title, lockColumnShown, offeredName](TDataSentakuBox* box) {
        *title = box->windowTitle();
        *lockColumnShown = !box->grid()->isColumnHidden(DataSentakuModel::ColLock);
        if (SelectSlotRow(box, 1)) {
            *offeredName =
                box->model()->index(box->grid()->currentIndex().row(), DataSentakuModel::ColName).data().toString();
        }
        ChooseSlot(box, 1);
    });
    EXPECT_EQ(*title, QStringLiteral("データ選択（サーバー）"));
    EXPECT_TRUE(*lockColumnShown);
    EXPECT_FALSE(offeredName->isEmpty());
    ASSERT_TRUE(m_form->DataConnected()) << told();
    EXPECT_EQ(Shared().ConnectionMode, 1);
    const std::string folder = SlotFolder(1);
    EXPECT_EQ(Shared().CurrentDataPath, folder);
    EXPECT_EQ(DM().IBDatabaseDAT.databaseName(), m_server + ":" + folder + "/" + Shared().CompanyDbFileName)
        << "the company database is reached through the server";
    ASSERT_EQ(dataInfoRows(), 4);
    EXPECT_EQ(child<QTableView>("listDataInfo")->model()->index(1, 1).data().toString(),
              QStringLiteral("見本精機株式会社"));

    const std::string file = outputFile("client.xml");
    exportTo(file);
    ASSERT_EQ(m_messages.shown().size(), 1u) << told();
    EXPECT_EQ(m_messages.shown().front().text,
              QStringLiteral("中間ファイルが作成されました。\r%1\r").arg(QString::fromStdString(file)));
    const std::string golden = Golden();
    ASSERT_FALSE(golden.empty());
    EXPECT_TRUE(ReadBytes(file) == golden) << "the client writes the stand-alone exporter's bytes";
    EXPECT_EQ(Shared().ConnectionMode, 1);
    EXPECT_FALSE(DM().IBDatabaseDAT.isConnected());
    EXPECT_FALSE(DM().IBDatabaseDEF.isConnected());
    EXPECT_FALSE(m_form->LoggedOn());
    EXPECT_TRUE(ColumnOnSystem("SELECT OPERATORCODE FROM LOGONUSERLIST").empty());
}

TEST_F(TForm1ServerTest, DataSetOpenAtAnotherClientIsInUseAndStillExported)
{
    create();
    showAndLogOn();
    ASSERT_TRUE(m_form->LoggedOn());
    next();

    // Another client works in the data set.
    FbAttachment other;
    other.attach(m_server + ":" + SlotFolder(1) + "/" + Shared().CompanyDbFileName, TestServer::options());
    auto status = std::make_shared<QString>();
    openSelection([status](TDataSentakuBox* box) {
        if (!SelectSlotRow(box, 1)) {
            ADD_FAILURE() << "slot 1 is not offered";
            QTest::keyClick(box->grid(), Qt::Key_Escape);
            return;
        }
        // Its details tell what the server says of it.
        WhenModal<TDataSyosaiInfoBox>([status](TDataSyosaiInfoBox* details) {
            *status = details->findChild<QLabel*>(QStringLiteral("lblDataStatus"))->text();
            details->reject();
        });
        QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("btnInfo")), Qt::LeftButton);
        ChooseSlot(box, 1);
    });
    EXPECT_EQ(*status, QStringLiteral("使用中"));
    ASSERT_TRUE(m_form->DataConnected()) << told();
    EXPECT_EQ(dataInfoRows(), 4);

    const std::string file = outputFile("in-use.xml");
    exportTo(file);
    EXPECT_TRUE(ReadBytes(file) == Golden());
    EXPECT_TRUE(other.isConnected()) << "the other client's work is left alone";
    other.detach();
}

TEST_F(TForm1ServerTest, DataSetLockedInTheListIsRefusedAndNoneIsKept)
{
    const DemoOperatorEntry& other = DemoOperator(20);
    // The lock as the selection's lock column stores it: the operator's code within the group.
    RunOnSystem("UPDATE DATALIST SET DATALOCK=" + std::to_string(other.code) + " WHERE REC=1");
    struct Unlock
    {
        ~Unlock() { RunOnSystem("UPDATE DATALIST SET DATALOCK=0 WHERE REC=1"); }
    } unlock;

    create();
    showAndLogOn();
    ASSERT_TRUE(m_form->LoggedOn());
    next();
    auto stayedOpen = std::make_shared<bool>(false);
    auto refusals = std::make_shared<std::size_t>(0);
    openSelection([this, stayedOpen, refusals](TDataSentakuBox* box) {
        if (!SelectSlotRow(box, 1)) {
            ADD_FAILURE() << "slot 1 is not offered";
        } else {
            QTest::keyClick(box->grid(), Qt::Key_F12);
            *stayedOpen = box->isVisible();
            *refusals = m_messages.shown().size();
        }
        // Leaving checks the data set used last (slot 1, from the operator's settings) again: it
        // is refused once more and not kept.
        QTest::keyClick(box->grid(), Qt::Key_Escape);
    });
    EXPECT_TRUE(*stayedOpen);
    EXPECT_EQ(*refusals, 1u) << told();
    ASSERT_FALSE(m_messages.shown().empty());
    const QString text = m_messages.shown().front().text;
    EXPECT_EQ(m_messages.shown().front().kind, MessageKind::Error);
    EXPECT_TRUE(text.contains(QStringLiteral("このデータはデータロック中のため処理が行えません。")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("【オペレータ】\r　20\r"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(other.name))) << text.toStdString();

    EXPECT_FALSE(m_form->DataConnected());
    EXPECT_TRUE(Shared().CurrentDataPath.empty());
    EXPECT_FALSE(DM().IBDatabaseDAT.isConnected());
    EXPECT_EQ(dataInfoRows(), 0);
    EXPECT_EQ(ColumnOnSystem("SELECT DATALOCK FROM DATALIST WHERE REC=1"), std::vector<std::string>{"20"});
    m_messages.clear();
    next();
    EXPECT_EQ(page(), QStringLiteral("page2"));
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_TRUE(m_messages.shown().front().text.startsWith(QStringLiteral("会計データの選択が行われていません。")));
}

TEST_F(TForm1ServerTest, SelectionListsThePlacesOfTheServer)
{
    // A second place as the data-place dialog stores it, its slots made by the server's procedure;
    // its first slot holds a corporation of the wizard's kind.
    const std::string placeFolder = DemoRoot::instance().dataFolder() + "01";
    RunOnSystem("INSERT INTO DATAPLACEMAN (REC, ORDERKBN, NAME, PATH) VALUES (1, 2, :NAME, :PATH)",
                [&](FbStatement& s) {
                    s.param("NAME").setText(ToCp932(QStringLiteral("別の場所")));
                    s.param("PATH").setText(placeFolder);
                });
    RunOnSystem("SELECT REC FROM SP_DATALIST_INSERT(1, :PATH, 3)",
                [&](FbStatement& s) { s.param("PATH").setText(placeFolder); });
    struct Remove
    {
        ~Remove()
        {
            RunOnSystem("DELETE FROM DATALIST_EX WHERE DATAPLACEREC=1");
            RunOnSystem("DELETE FROM DATAPLACEMAN WHERE REC=1");
        }
    } remove;
    RunOnSystem("UPDATE DATALIST_EX SET ENTTEXT=:E, SHOUGOU=:E, DATACODE='0101', "
                "DATATYPE=(SELECT DATATYPE FROM DATALIST WHERE REC=1), "
                "CODETYPE=(SELECT CODETYPE FROM DATALIST WHERE REC=1), "
                "NENDO=(SELECT NENDO FROM DATALIST WHERE REC=1), "
                "VER_MAJOR=(SELECT VER_MAJOR FROM DATALIST WHERE REC=1), "
                "VER_MINOR1=(SELECT VER_MINOR1 FROM DATALIST WHERE REC=1) "
                "WHERE DATAPLACEREC=1 AND REC=1",
                [](FbStatement& s) { s.param("E").setText(ToCp932(QStringLiteral("別置き商事"))); });

    create();
    showAndLogOn();
    ASSERT_TRUE(m_form->LoggedOn());
    next();
    auto places = std::make_shared<QStringList>();
    auto codesThere = std::make_shared<QStringList>();
    auto slotOneBack = std::make_shared<bool>(false);
    openSelection([places, codesThere, slotOneBack](TDataSentakuBox* box) {
        auto* combo = box->findChild<QComboBox*>(QStringLiteral("cmbDataPlace"));
        if (!combo || !combo->isVisible()) {
            ADD_FAILURE() << "no data place choice";
            QTest::keyClick(box->grid(), Qt::Key_Escape);
            return;
        }
        for (int i = 0; i < combo->count(); ++i) {
            *places << combo->itemText(i);
        }
        // The other place lists its own data sets; back on the standard place, the first again.
        // Leaving the choice is a focus change, which needs the dialog to be the active window.
        box->activateWindow();
        if (!QTest::qWaitForWindowActive(box)) {
            ADD_FAILURE() << "the data selection never became active";
        }
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down);
        QTest::keyClick(combo, Qt::Key_Tab);
        for (int row = 0; row < box->model()->rowCount(); ++row) {
            *codesThere << box->model()->index(row, DataSentakuModel::ColCode).data().toString();
        }
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Up);
        QTest::keyClick(combo, Qt::Key_Tab);
        *slotOneBack = SelectSlotRow(box, 1);
        QTest::keyClick(box->grid(), Qt::Key_Escape);
    });
    EXPECT_EQ(*places, (QStringList{QStringLiteral("標準"), QStringLiteral("別の場所")}));
    EXPECT_EQ(*codesThere, QStringList{QStringLiteral("0101")});
    EXPECT_TRUE(*slotOneBack);
    EXPECT_FALSE(m_form->DataConnected());
    EXPECT_EQ(Shared().CurrentDataPlace, 0);
}

TEST_F(TForm1ServerTest, LaunchedClientRunHandsBackTheFile)
{
    m_startup.reset(); // the program makes its own start-up
    const QString file = QString::fromStdString(outputFile("launched.xml"));
    CallerWindowListener caller("4545");
    ASSERT_TRUE(caller.isListening()) << caller.errorString().toStdString();
    auto openedOnClient = std::make_shared<bool>(false);
    WizardProgram program(DemoRoot::instance().programPath(), {QStringLiteral("4545,1025,7,") + file});
    program.OnWindowShown = [openedOnClient](TForm1& form) {
        WhenModal<TLogonBox>([openedOnClient](TLogonBox* box) {
            const auto* client = box->findChild<QRadioButton*>(QStringLiteral("rbClientServer"));
            *openedOnClient = client && client->isChecked();
            AnswerLogOn(box);
        });
        WhenTrue([&form] { return form.LoggedOn(); },
                 [&form] {
                     QPushButton* next = form.findChild<QPushButton*>(QStringLiteral("Button2"));
                     QTest::mouseClick(next, Qt::LeftButton);
                     WhenModal<TDataSentakuBox>([](TDataSentakuBox* box) { ChooseSlot(box, 1); });
                     QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("btnDataSentaku")), Qt::LeftButton);
                     EXPECT_EQ(Shared().ConnectionMode, 1);
                     QTest::mouseClick(next, Qt::LeftButton);
                     EXPECT_EQ(form.Wizard()->ActivePage(), QStringLiteral("page5"));
                     QTest::mouseClick(next, Qt::LeftButton);
                 });
    };
    EXPECT_EQ(program.Run(), 0) << told();
    EXPECT_TRUE(*openedOnClient);

    // A caller's parameter is the file's function number; every other byte is the exporter's.
    std::string golden = Golden();
    const std::string userStarted = "<FUNCTIONID>1</FUNCTIONID>";
    const std::size_t at = golden.find(userStarted);
    ASSERT_NE(at, std::string::npos);
    golden.replace(at, userStarted.size(), "<FUNCTIONID>7</FUNCTIONID>");
    const std::string written = ReadBytes(file.toStdString());
    EXPECT_TRUE(!written.empty() && written == golden);
    std::vector<std::string> lines;
    while (const auto line = caller.nextLine(2000)) {
        lines.push_back(*line);
        if (line->rfind("POST", 0) == 0) {
            break;
        }
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"ENABLE 0", "FOREGROUND", "ENABLE 1", "POST 1025 7 0"}));
}

} // namespace
} // namespace rendo
