// The log-on dialog on the sample installation (embedded engine), driven as a user would:
// the mode it opens on, what its fields accept, the refusals that need no database, the
// keys, and a stand-alone log-on.

#include "logon/TLogonBox.h"
#include "DemoRoot.h"
#include "TestDatabase.h"
#include "data/SharedSettings.h"
#include "data/TDM.h"
#include "data/firebird/FbAttachment.h"
#include "data/firebird/FbStatement.h"
#include "data/firebird/FbTransaction.h"
#include "logon/AppIniCreate.h"
#include "logon/TAppIniCreateBox.h"
#include "util/Cp932.h"
#include "util/IniFile.h"
#include "util/RecordingMessageService.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace rendo {
namespace {

const QString kWrongCode =
    QStringLiteral("コードまたはパスワードが違います。\r正しいコードまたはパスワードを入力して下さい。");

class TLogonBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_startup.Run());
        m_settingsPath = TAppIniSettings::ForApplication().path();
    }
    void TearDown() override
    {
        m_box.reset();
        m_dm.reset();
        // The next test starts from the installation's choice.
        IniFile(m_settingsPath).writeString("APPLICATION", "CONNECT", "0");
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
    QLineEdit* code() const { return child<QLineEdit>("edtCode"); }
    QLineEdit* password() const { return child<QLineEdit>("edtPassword"); }
    QPushButton* ok() const { return child<QPushButton>("btnOK"); }
    void logOnAs(const QString& codeText, const QString& passwordText) const
    {
        code()->setText(codeText);
        password()->setText(passwordText);
        QTest::mouseClick(ok(), Qt::LeftButton);
    }
    std::string passwordOf(int opcode) const
    {
        FbAttachment attachment;
        attachment.attach(DemoRoot::instance().dataFolder() + "/" + Shared().SystemDbFileName,
                          FbConnectOptions{Shared().DatabaseUser, Shared().DatabasePassword, "SJIS_0208"});
        FbTransaction transaction(attachment);
        transaction.start();
        FbStatement statement(attachment, transaction);
        statement.setSql("SELECT PASWORD FROM OPERATOR WHERE GROUPID=10000 AND OPCODE=:OPCODE");
        statement.param("OPCODE").setInteger(opcode);
        statement.open();
        std::string text = statement.eof() ? std::string() : statement.fieldAt(0).asText();
        statement.close();
        transaction.commit();
        return text;
    }

    RecordingMessageService m_messages;
    DemoStartup m_startup;
    std::unique_ptr<ScopedDataModule> m_dm;
    std::unique_ptr<TLogonBox> m_box;
    std::string m_settingsPath;
};

TEST_F(TLogonBoxTest, OpensOnTheLastModeAndTheRadioButtonsSetTheMode)
{
    for (const auto& [connect, clientServer] : {std::pair{"1", true}, {"0", false}, {"2", true}, {"x", false}}) {
        SCOPED_TRACE(connect);
        IniFile(m_settingsPath).writeString("APPLICATION", "CONNECT", connect);
        openBox();
        EXPECT_EQ(child<QRadioButton>("rbClientServer")->isChecked(), clientServer);
        EXPECT_EQ(child<QRadioButton>("rbStandalone")->isChecked(), !clientServer);
        EXPECT_EQ(child<QPushButton>("btnServerSettei")->isEnabled(), clientServer);
        EXPECT_EQ(Shared().ConnectionMode, clientServer ? 1 : 0);
        EXPECT_EQ(m_box->focusWidget(), code());
    }
    QTest::mouseClick(child<QRadioButton>("rbStandalone"), Qt::LeftButton);
    EXPECT_EQ(Shared().ConnectionMode, 0);
    EXPECT_FALSE(child<QPushButton>("btnServerSettei")->isEnabled());
    QTest::mouseClick(child<QRadioButton>("rbClientServer"), Qt::LeftButton);
    EXPECT_EQ(Shared().ConnectionMode, 1);
    EXPECT_TRUE(child<QPushButton>("btnServerSettei")->isEnabled());

    EXPECT_EQ(m_box->windowTitle(), QStringLiteral("ログイン"));
    EXPECT_EQ(child<QLabel>("lblHeader1")->text(), FromCp932(Shared().ProgramName) + QStringLiteral(" を利用するには"));
    EXPECT_EQ(child<QLabel>("lblHeader2")->text(), QStringLiteral("オペレータコードとパスワードを入力して下さい。"));
    EXPECT_EQ(child<QRadioButton>("rbClientServer")->toolTip(),
              QStringLiteral("ネットワークに接続して、サーバーで管理しているデータを処理します。"));
    EXPECT_FALSE(child<QLineEdit>("edtGroup")->isVisible());
    EXPECT_FALSE(child<QPushButton>("btnPasswordChange")->isVisible());
    EXPECT_TRUE(ok()->isDefault());
}

TEST_F(TLogonBoxTest, TheCodeTakesAtMostNineDigitsAndThePasswordSixteenHidden)
{
    openBox();
    QTest::keyClicks(code(), QStringLiteral("1a2-3 5"));
    EXPECT_EQ(code()->text(), QStringLiteral("1235"));
    code()->insert(QStringLiteral("４"));
    EXPECT_EQ(code()->text(), QStringLiteral("1235"));
    const struct
    {
        const char* pasted;
        const char* result;
    } pastes[] = {{"1234567890", "123456789"}, {"12ab", ""}, {"987654321", "987654321"}};
    for (const auto& p : pastes) {
        SCOPED_TRACE(p.pasted);
        code()->clear();
        QGuiApplication::clipboard()->setText(QString::fromLatin1(p.pasted));
        code()->paste();
        EXPECT_EQ(code()->text(), QString::fromLatin1(p.result));
    }
    QTest::keyClicks(password(), QStringLiteral("AbcdefghijklmnopQRS"));
    EXPECT_EQ(password()->text(), QStringLiteral("Abcdefghijklmnop"));
    EXPECT_EQ(password()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(password()->toolTip().isEmpty());
}

TEST_F(TLogonBoxTest, RefusalsBeforeTheDatabaseKeepTheDialogOpen)
{
    const QString hint = QStringLiteral("[サーバー設定]ボタンを押して正しい情報を入力して下さい。");
    // Without a data module any database call fails loudly: these refusals need none.
    const struct
    {
        const char* what;
        bool clientServer;
        const char* code;
        QString message;
        bool focusOnCode;
    } cases[] = {
        {"one digit", false, "5", kWrongCode, true},
        {"no code", false, "", kWrongCode, true},
        {"nine", true, "9", kWrongCode, true},
        // The installation's settings file names no database server.
        {"client/server without host", true, "10",
         QStringLiteral("データベースサーバーのコンピュータ名が設定されていません。\r") + hint, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_messages.clear();
        openBox();
        QTest::mouseClick(child<QRadioButton>(c.clientServer ? "rbClientServer" : "rbStandalone"), Qt::LeftButton);
        password()->setFocus();
        logOnAs(QString::fromLatin1(c.code), QStringLiteral("pw"));
        ASSERT_EQ(m_messages.shown().size(), 1u);
        EXPECT_EQ(m_messages.shown()[0].kind, MessageKind::Error);
        EXPECT_EQ(m_messages.shown()[0].text, c.message);
        EXPECT_TRUE(m_messages.shownMessage2().empty());
        EXPECT_TRUE(m_box->isVisible());
        EXPECT_EQ(m_box->result(), 0);
        if (c.focusOnCode) {
            EXPECT_EQ(m_box->focusWidget(), code());
        }
    }
    EXPECT_FALSE(HasDM());
}

TEST_F(TLogonBoxTest, KeysMoveToOkConfirmWithF12AndCancelWithEsc)
{
    openBox();
    code()->setText(QStringLiteral("5"));
    // Enter in the password field moves on to OK without logging on.
    QTest::keyClick(password(), Qt::Key_Return);
    EXPECT_EQ(m_box->focusWidget(), ok());
    EXPECT_TRUE(m_messages.shown().empty());
    // F12 is OK while OK is enabled.
    ok()->setEnabled(false);
    QTest::keyClick(code(), Qt::Key_F12);
    EXPECT_TRUE(m_messages.shown().empty());
    ok()->setEnabled(true);
    QTest::keyClick(code(), Qt::Key_F12);
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown()[0].text, kWrongCode);

    QTest::keyClick(password(), Qt::Key_Escape);
    EXPECT_FALSE(m_box->isVisible());
    EXPECT_EQ(m_box->result(), 2);

    openBox();
    QTest::mouseClick(child<QPushButton>("btnCancel"), Qt::LeftButton);
    EXPECT_EQ(m_box->result(), 2);
}

// Tab walks the controls in the order of the layout file; the hidden group field and
// password button are never reached.
TEST_F(TLogonBoxTest, TabWalksTheControlsInOrder)
{
    IniFile(m_settingsPath).writeString("APPLICATION", "CONNECT", "1");
    openBox();
    m_box->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_box.get()));
    ASSERT_EQ(m_box->focusWidget(), code());
    QStringList walked;
    for (int i = 0; i < 7; ++i) {
        QTest::keyClick(m_box->focusWidget(), Qt::Key_Tab);
        walked << m_box->focusWidget()->objectName();
    }
    EXPECT_EQ(walked.join(QLatin1Char(' ')).toStdString(),
              "edtPassword btnOK btnCancel rbStandalone btnServerSettei edtCode edtPassword");
}

TEST_F(TLogonBoxTest, ServerSettingsOpensTheOwnedDialog)
{
    IniFile(m_settingsPath).writeString("APPLICATION", "CONNECT", "1");
    openBox();
    QWidget* seen = nullptr;
    auto* timer = new QTimer(m_box.get());
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [&seen, timer] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            seen = modal;
            QTest::keyClick(modal, Qt::Key_Escape);
        }
    });
    timer->start();
    QTest::mouseClick(child<QPushButton>("btnServerSettei"), Qt::LeftButton);
    EXPECT_EQ(seen, m_box->AppIniCreateBox());
    EXPECT_EQ(m_box->AppIniCreateBox()->result(), 2);
    EXPECT_TRUE(m_box->isVisible());
}

TEST_F(TLogonBoxTest, StandaloneLogOnAndTheModeOfTheNextStart)
{
    IniFile(m_settingsPath).writeString("APPLICATION", "CONNECT", "1");
    m_dm = std::make_unique<ScopedDataModule>();
    openBox();
    QTest::mouseClick(child<QRadioButton>("rbStandalone"), Qt::LeftButton);
    code()->setText(QStringLiteral("10"));
    QTest::keyClicks(password(), QString::fromStdString(passwordOf(10)));
    QTest::keyClick(password(), Qt::Key_Return);
    EXPECT_TRUE(m_box->isVisible());
    QTest::keyClick(ok(), Qt::Key_Return);

    EXPECT_TRUE(m_messages.shown().empty());
    EXPECT_TRUE(m_messages.shownMessage2().empty());
    EXPECT_FALSE(m_box->isVisible());
    EXPECT_EQ(m_box->result(), 1);
    EXPECT_EQ(Shared().ConnectionMode, 0);
    EXPECT_EQ(Shared().OperatorCode, 100000010);
    EXPECT_EQ(Shared().OperatorPlainCode, 10);
    EXPECT_TRUE(DM().IBDatabaseDEF.isConnected());
    EXPECT_EQ(IniFile(m_settingsPath).readString("APPLICATION", "CONNECT", "?"), "0");

    // The program ends; the next start opens on stand-alone.
    m_dm.reset();
    openBox();
    EXPECT_TRUE(child<QRadioButton>("rbStandalone")->isChecked());
}

} // namespace
} // namespace rendo
