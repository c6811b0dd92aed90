// The log-on dialog in client/server mode against a real Firebird server on loopback: the
// log-on through the server, the mode remembered for the next start, and the reasons shown
// when no server answers.

#include "DemoRoot.h"
#include "TestDatabase.h"
#include "TestServer.h"
#include "data/SharedSettings.h"
#include "data/TDM.h"
#include "data/firebird/FbStatement.h"
#include "data/firebird/FbTransaction.h"
#include "logon/AppIniCreate.h"
#include "logon/TLogonBox.h"
#include "util/Cp932.h"
#include "util/IniFile.h"
#include "util/RecordingMessageService.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>

namespace rendo {
namespace {

class TLogonBoxServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_server = TestServer::host();
        if (m_server.empty()) {
            GTEST_SKIP() << TestServer::kNotStarted;
        }
        ASSERT_TRUE(m_startup.Run());
        m_settingsPath = TAppIniSettings::ForApplication().path();

        // A system database of the server's with one operator whose password has capitals.
        const FbConnectOptions options = TestServer::options();
        FbAttachment creator;
        TestServer::allowSystemDatabase(m_db.path(Shared().SystemDbFileName));
        TestServer::create(creator, m_server, m_db.path(Shared().SystemDbFileName), {"system.sql", "system-udr.sql"});
        FbTransaction transaction(creator);
        transaction.start();
        FbStatement insert(creator, transaction);
        insert.setSql("INSERT INTO OPERATOR (GROUPID, OPCODE, OPNAME, JOBLEVEL, PASWORD) "
                      "VALUES (10000, 31, :OPNAME, 5, 'Srv-Pass9')");
        insert.param("OPNAME").setText(ToCp932(QStringLiteral("サーバー担当")));
        insert.execute();
        transaction.commit();
        creator.detach();

        // The installation's settings file names this server, as "サーバー設定" would have.
        IniFile(m_settingsPath)
            .writeValues({{"APPLICATION", {{"CONNECT", "0"}}},
                          {"SERVER",
                           {{"HOSTNAME", m_server},
                            {"SYSDIR", m_db.folder()},
                            {"USER", options.user},
                            {"PASSWORD", options.password}}}});
    }
    void TearDown() override
    {
        if (m_server.empty()) {
            return;
        }
        m_box.reset();
        m_dm.reset();
        IniFile(m_settingsPath)
            .writeValues({{"APPLICATION", {{"CONNECT", "0"}}}, {"SERVER", {{"HOSTNAME", ""}, {"SYSDIR", ""}}}});
        m_startup.Restore();
    }

    void openBox()
    {
        m_box = std::make_unique<TLogonBox>();
        ASSERT_TRUE(m_box->Created());
        m_box->show();
    }
    template <class T>
    T* child(const char* name) const
    {
        T* widget = m_box->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void logOnAs(const QString& code, const QString& password) const
    {
        QTest::mouseClick(child<QRadioButton>("rbClientServer"), Qt::LeftButton);
        child<QLineEdit>("edtCode")->setText(code);
        QTest::keyClicks(child<QLineEdit>("edtPassword"), password);
        QTest::mouseClick(child<QPushButton>("btnOK"), Qt::LeftButton);
    }

    std::string m_server;
    TestDatabase m_db;
    RecordingMessageService m_messages;
    DemoStartup m_startup;
    std::unique_ptr<ScopedDataModule> m_dm;
    std::unique_ptr<TLogonBox> m_box;
    std::string m_settingsPath;
};

TEST_F(TLogonBoxServerTest, ClientServerLogOnThroughTheServer)
{
    m_dm = std::make_unique<ScopedDataModule>();
    openBox();
    ASSERT_TRUE(child<QRadioButton>("rbStandalone")->isChecked());

    // The password counts as typed: in other letter case it is wrong.
    logOnAs(QStringLiteral("31"), QStringLiteral("srv-pass9"));
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown()[0].text,
              QStringLiteral("コードまたはパスワードが違います。\r正しいコードまたはパスワードを入力して下さい。"));
    EXPECT_TRUE(m_box->isVisible());

    m_messages.clear();
    child<QLineEdit>("edtPassword")->clear();
    logOnAs(QStringLiteral("31"), QStringLiteral("Srv-Pass9"));
    EXPECT_TRUE(m_messages.shown().empty());
    EXPECT_TRUE(m_messages.shownMessage2().empty());
    EXPECT_EQ(m_box->result(), 1);
    EXPECT_FALSE(m_box->isVisible());

    const TSharedSettings& shared = Shared();
    EXPECT_EQ(shared.ConnectionMode, 1);
    EXPECT_EQ(shared.DatabaseHost, m_server);
    EXPECT_EQ(shared.SystemDataFolder, m_db.folder());
    EXPECT_EQ(shared.OperatorCode, 100000031);
    EXPECT_EQ(shared.OperatorJobLevel, 5);
    EXPECT_EQ(FromCp932(shared.OperatorName), QStringLiteral("サーバー担当"));
    EXPECT_EQ(DM().IBDatabaseDEF.databaseName(), m_server + ":" + m_db.path(shared.SystemDbFileName));
    EXPECT_EQ(IniFile(m_settingsPath).readString("APPLICATION", "CONNECT", "?"), "1");
    m_dm.reset();

    // The next start opens on client/server.
    openBox();
    EXPECT_TRUE(child<QRadioButton>("rbClientServer")->isChecked());
    EXPECT_TRUE(child<QPushButton>("btnServerSettei")->isEnabled());
}

// "サーバー設定" opened and closed with OK, nothing changed: the settings file stays byte for
// byte and the next log-on still reaches the server's folder.
TEST_F(TLogonBoxServerTest, ServerSettingsOkWithoutAChangeKeepsTheLogOn)
{
    const auto fileText = [this] {
        std::ifstream file(m_settingsPath, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), {});
    };
    const std::string before = fileText();
    m_dm = std::make_unique<ScopedDataModule>();
    openBox();
    QTest::mouseClick(child<QRadioButton>("rbClientServer"), Qt::LeftButton);
    QString shownFolder;
    auto* timer = new QTimer(m_box.get());
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [&shownFolder, timer] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            shownFolder = modal->findChild<QLineEdit*>(QStringLiteral("edtFolder"))->text();
            QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        }
    });
    timer->start();
    QTest::mouseClick(child<QPushButton>("btnServerSettei"), Qt::LeftButton);
    EXPECT_EQ(shownFolder.toStdString(), m_db.folder());
    EXPECT_EQ(fileText(), before);

    logOnAs(QStringLiteral("31"), QStringLiteral("Srv-Pass9"));
    EXPECT_TRUE(m_messages.shown().empty());
    EXPECT_TRUE(m_messages.shownMessage2().empty());
    EXPECT_EQ(m_box->result(), 1);
    EXPECT_EQ(Shared().SystemDataFolder, m_db.folder());
}

TEST_F(TLogonBoxServerTest, NoServerAnsweringGivesTheLikelyReasons)
{
    // Nothing listens on this loopback port.
    IniFile(m_settingsPath).writeString("SERVER", "HOSTNAME", "localhost/1");
    m_dm = std::make_unique<ScopedDataModule>();
    openBox();
    logOnAs(QStringLiteral("31"), QStringLiteral("Srv-Pass9"));
    EXPECT_TRUE(m_messages.shown().empty());
    ASSERT_EQ(m_messages.shownMessage2().size(), 1u);
    const TMessage2InfoRec& info = m_messages.shownMessage2()[0];
    EXPECT_EQ(info.Kind, 2);
    EXPECT_EQ(info.Lines[0].Text, QStringLiteral("ログイン処理に失敗しました。以下の理由が考えられます。"));
    EXPECT_EQ(info.Lines[1].Text, QStringLiteral("１）サーバー上でFireBirdサービスが起動しているか確認して下さい。"));
    EXPECT_EQ(info.Lines[3].Text, QStringLiteral("３）ファイアウォール(市販のセキュリティソフト含む)が有効の場合は、"
                                                 "このアプリケーションがサーバーと通信できる状態か確認して下さい。"));
    EXPECT_TRUE(m_box->isVisible());
    EXPECT_EQ(Shared().OperatorCode, 0);
    EXPECT_EQ(IniFile(m_settingsPath).readString("APPLICATION", "CONNECT", "?"), "0");
}

// A server whose system database lacks any one of the three file procedures is refused at the log-on.
class TLogonBoxServerProcedureTest : public TLogonBoxServerTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(TLogonBoxServerProcedureTest, AServerWithoutAFileProcedureIsOneClearRefusal)
{
    // A system database loaded without one of the server's procedures.
    const FbConnectOptions options = TestServer::options();
    {
        FbAttachment admin;
        admin.attach(m_server + ":" + m_db.path(Shared().SystemDbFileName), options);
        FbTransaction transaction(admin);
        transaction.start();
        FbStatement drop(admin, transaction);
        drop.setSql(std::string("DROP PROCEDURE ") + GetParam());
        drop.execute();
        transaction.commit();
        admin.detach();
    }
    m_dm = std::make_unique<ScopedDataModule>();
    openBox();
    logOnAs(QStringLiteral("31"), QStringLiteral("Srv-Pass9"));
    ASSERT_EQ(m_messages.shown().size(), 1u);
    const QString text = m_messages.shown()[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("データベースサーバーのファイル操作"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromLatin1(GetParam()))) << text.toStdString();
    EXPECT_TRUE(m_messages.shownMessage2().empty());
    EXPECT_TRUE(m_box->isVisible());
    EXPECT_EQ(Shared().OperatorCode, 0);
    EXPECT_FALSE(DM().IBDatabaseDEF.isConnected());
    EXPECT_EQ(IniFile(m_settingsPath).readString("APPLICATION", "CONNECT", "?"), "0");

    // Nobody was recorded as logged on.
    FbAttachment reader;
    reader.attach(m_server + ":" + m_db.path(Shared().SystemDbFileName), options);
    FbTransaction transaction(reader);
    transaction.start();
    FbStatement count(reader, transaction);
    count.setSql("SELECT COUNT(*) FROM LOGONUSERLIST");
    count.open();
    EXPECT_EQ(count.fieldAt(0).asInteger(), 0);
    count.close();
    transaction.commit();
    reader.detach();
}

INSTANTIATE_TEST_SUITE_P(EachProcedure, TLogonBoxServerProcedureTest,
                         ::testing::Values("DIRECTORYTEST", "FILEOPERATION", "LONGTOSHORTFILENAME"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
} // namespace rendo
