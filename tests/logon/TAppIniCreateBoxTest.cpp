// The server-settings dialog on a settings file of the test's own: what it shows from the
// SERVER section, the letter case of what it stores, its refusals, the computer choice and the
// ways out.

#include "logon/TAppIniCreateBox.h"
#include "SharedSettingsGuard.h"
#include "data/SharedSettings.h"
#include "util/Cp932.h"
#include "util/IniFile.h"
#include "util/RecordingInputService.h"
#include "util/RecordingMessageService.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>

namespace rendo {
namespace {

class TAppIniCreateBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Shared().ConnectionMode = 1;
        m_path = m_folder.path().toStdString() + "/settings.ini";
    }
    void TearDown() override { m_settings.restore(); }

    // A settings file with this SERVER section, and the dialog on it, shown.
    void open(const std::string& server, const std::string& more = std::string())
    {
        std::ofstream(m_path) << "[APPLICATION]\nCONNECT=1\n[LOCAL]\nSYSDIR=/var/local/data\n"
                              << more << "[SERVER]\n"
                              << server;
        m_box = std::make_unique<TAppIniCreateBox>(TAppIniSettings(m_path, "OWNER_DEFAULT", "Default"), nullptr);
        m_box->show();
        ASSERT_TRUE(m_box->isVisible());
    }
    std::string fileText() const
    {
        std::ifstream file(m_path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), {});
    }
    std::string server(const char* key) const { return IniFile(m_path).readString("SERVER", key, "?"); }
    template <class T>
    T* child(const char* name) const
    {
        T* widget = m_box->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QLineEdit* host() const { return child<QLineEdit>("edtComputerName"); }
    QComboBox* drive() const { return child<QComboBox>("cmbDrive"); }
    void clickOk() const { QTest::mouseClick(child<QPushButton>("btnOK"), Qt::LeftButton); }

    RecordingMessageService m_messages;
    SharedSettingsGuard m_settings;
    QTemporaryDir m_folder;
    std::string m_path;
    std::unique_ptr<TAppIniCreateBox> m_box;
};

// A folder on a drive shows the drive list and the folder on that drive; any other folder is
// the server's path and fills the folder field alone, as it is.
TEST_F(TAppIniCreateBoxTest, ShowsTheServerSectionWithTheDriveOfItsFolder)
{
    const struct
    {
        const char* sysdir;
        const char* drive; // empty: no drive list
        const char* folder;
    } cases[] = {
        {"E:\\stelko\\data", "E:", "\\stelko\\data"},
        {"e:/data", "E:", "/data"},
        {"Z:\\", "Z:", "\\"},
        {"", "", ""},
        {"B:\\data", "", "B:\\data"},
        {"/srv/Rendo/data", "", "/srv/Rendo/data"},
        {"\\\\srv\\share\\x", "", "\\\\srv\\share\\x"},
        {"Ｅ:\\data", "", "Ｅ:\\data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sysdir);
        open(std::string("HOSTNAME=DbHost01\nSYSDIR=") + ToCp932(QString::fromUtf8(c.sysdir)) +
             "\nUSER=owner\nPASSWORD=Secret\n");
        EXPECT_EQ(m_box->windowTitle(), QStringLiteral("データサーバーの設定"));
        EXPECT_EQ(drive()->isVisible(), *c.drive != 0);
        if (*c.drive != 0) {
            EXPECT_EQ(drive()->currentText(), QString::fromLatin1(c.drive));
        }
        EXPECT_EQ(host()->text(), QStringLiteral("DbHost01"));
        EXPECT_EQ(host()->toolTip(), QStringLiteral("接続先のコンピューター名またはIPアドレスを入力して下さい。"));
        QLineEdit* folder = child<QLineEdit>("edtFolder");
        EXPECT_EQ(folder->text(), QString::fromUtf8(c.folder));
        EXPECT_TRUE(folder->isEnabled());
        EXPECT_FALSE(folder->isReadOnly());
        // The account is carried along hidden; the password is never on show.
        QLineEdit* password = child<QLineEdit>("edtDbPassword");
        EXPECT_FALSE(password->isVisible());
        EXPECT_FALSE(child<QLineEdit>("edtDbUser")->isVisible());
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        EXPECT_EQ(password->text(), QStringLiteral("secret"));
        EXPECT_TRUE(password->toolTip().isEmpty());
        // Read on showing, into the shared settings.
        EXPECT_EQ(Shared().DatabaseHost, "DbHost01");
        EXPECT_EQ(Shared().DatabaseUser, "OWNER");
    }
    EXPECT_EQ(drive()->count(), 24);
    EXPECT_EQ(drive()->itemText(0), QStringLiteral("C:"));
    EXPECT_EQ(drive()->itemText(23), QStringLiteral("Z:"));
}

// Tab walks the controls in the order of the layout file; the hidden account fields and a
// hidden drive list are never reached.
TEST_F(TAppIniCreateBoxTest, TabWalksTheControlsInOrder)
{
    const struct
    {
        const char* sysdir;
        const char* walk;
    } cases[] = {
        {"E:\\data", "btnBrowse cmbDrive edtFolder btnOK btnCancel edtComputerName"},
        {"/srv/data", "btnBrowse edtFolder btnOK btnCancel edtComputerName"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sysdir);
        open(std::string("HOSTNAME=dbhost\nSYSDIR=") + c.sysdir + "\n");
        m_box->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_box.get()));
        ASSERT_EQ(m_box->focusWidget(), host());
        QStringList walked;
        do {
            QTest::keyClick(m_box->focusWidget(), Qt::Key_Tab);
            walked << m_box->focusWidget()->objectName();
        } while (m_box->focusWidget() != host() && walked.size() < 8);
        EXPECT_EQ(walked.join(QLatin1Char(' ')).toStdString(), c.walk);
    }
}

TEST_F(TAppIniCreateBoxTest, OkStoresHostLowerUserUpperPasswordLower)
{
    open("HOSTNAME=\nSYSDIR=c:\\server\nGOGLOBAL=YES\n");
    host()->setText(QStringLiteral("  Srv-ONE.Example "));
    drive()->setCurrentIndex(drive()->findText(QStringLiteral("E:")));
    child<QLineEdit>("edtDbUser")->setText(QStringLiteral("dbOwner"));
    child<QLineEdit>("edtDbPassword")->setText(QStringLiteral("MiXed9"));
    clickOk();

    EXPECT_EQ(m_box->result(), 1);
    EXPECT_FALSE(m_box->isVisible());
    EXPECT_TRUE(m_messages.shown().empty());
    EXPECT_EQ(server("HOSTNAME"), "srv-one.example");
    EXPECT_EQ(server("SYSDIR"), "e:\\server");
    EXPECT_EQ(server("USER"), "DBOWNER");
    EXPECT_EQ(server("PASSWORD"), "mixed9");
    EXPECT_EQ(server("GOGLOBAL"), "NO");
    EXPECT_EQ(Shared().DatabaseHost, "srv-one.example");
    EXPECT_EQ(Shared().SystemDataFolder, "e:\\server");
    EXPECT_EQ(Shared().DatabaseUser, "DBOWNER");
    EXPECT_EQ(Shared().DatabasePassword, "mixed9");
    EXPECT_FALSE(Shared().HostedDesktop);
    // The local section is another's.
    EXPECT_EQ(IniFile(m_path).readString("LOCAL", "SYSDIR", "?"), "/var/local/data");
}

// OK on what the dialog showed writes back what the file held: the server's folder is never
// replaced by one the user did not choose, whatever form it has.
TEST_F(TAppIniCreateBoxTest, OkWithoutAChangeLeavesTheFileAsItWas)
{
    const char* const folders[] = {
        "/srv/Rendo/data",
        "/tmp/rendo-aB3x/Data Folder",
        "",
        "\\\\srv\\Share\\x",
        "B:\\data",
        "e:\\server",
        "E:\\Stelko\\Data",
        "z:/data",
    };
    for (const char* sysdir : folders) {
        SCOPED_TRACE(sysdir);
        open(std::string("HOSTNAME=dbhost/3051\nGOGLOBAL=NO\nGROUP=NO\nSYSDIR=") + sysdir +
             "\nUSER=STELKO\nPASSWORD=vorapt\n");
        const std::string before = fileText();
        clickOk();
        EXPECT_EQ(m_box->result(), 1);
        EXPECT_TRUE(m_messages.shown().empty());
        EXPECT_EQ(fileText(), before);
        EXPECT_EQ(Shared().SystemDataFolder, sysdir);
    }
}

// The folder is a path as the server sees it: what is typed is stored, letter case and all;
// only a Windows server's folder on a drive is lower-cased. Shown again, a folder typed with a
// drive brings the drive list back.
TEST_F(TAppIniCreateBoxTest, AnEditedFolderIsStoredAsTyped)
{
    const struct
    {
        const char* sysdir;
        const char* typed;
        const char* stored;
        bool driveAfter;
    } cases[] = {
        {"/srv/old", "/srv/Rendo/Data", "/srv/Rendo/Data", false},
        {"", "/srv/データ/Data", "/srv/データ/Data", false},
        {"/srv/old", "E:\\Rendo", "E:\\Rendo", true},
        {"e:\\server", "\\Other\\Data", "e:\\other\\data", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        open(std::string("HOSTNAME=dbhost\nSYSDIR=") + c.sysdir + "\n");
        child<QLineEdit>("edtFolder")->setText(QString::fromUtf8(c.typed));
        clickOk();
        EXPECT_EQ(m_box->result(), 1);
        const std::string stored = ToCp932(QString::fromUtf8(c.stored));
        EXPECT_EQ(server("SYSDIR"), stored);
        EXPECT_EQ(Shared().SystemDataFolder, stored);
        m_box->show();
        EXPECT_EQ(drive()->isVisible(), c.driveAfter);
    }
}

TEST_F(TAppIniCreateBoxTest, MissingValuesAreRefusedAndNothingIsWritten)
{
    const QString hostMissing = QStringLiteral("コンピュータ名が指定されていません。\r入力してください。");
    const struct
    {
        const char* what;
        const char* host;
        const char* user;
        const char* password;
        QString message;
    } cases[] = {
        {"empty host", "", "OWNER", "pw", hostMissing},
        {"blank host", "   ", "OWNER", "pw", hostMissing},
        {"no user", "srv", "", "pw",
         QStringLiteral("データベースのユーザーが指定されていません。\r入力してください。")},
        {"no password", "srv", "OWNER", "",
         QStringLiteral("データベースのパスワードが指定されていません。\r入力してください。")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_messages.clear();
        open("HOSTNAME=before\nSYSDIR=d:\\old\n");
        const std::string before = fileText();
        host()->setText(QString::fromLatin1(c.host));
        child<QLineEdit>("edtDbUser")->setText(QString::fromLatin1(c.user));
        child<QLineEdit>("edtDbPassword")->setText(QString::fromLatin1(c.password));
        clickOk();
        ASSERT_EQ(m_messages.shown().size(), 1u);
        EXPECT_EQ(m_messages.shown()[0].kind, MessageKind::Error);
        EXPECT_EQ(m_messages.shown()[0].text, c.message);
        EXPECT_EQ(m_messages.shown()[0].buttons, mbYes);
        EXPECT_TRUE(m_box->isVisible());
        EXPECT_EQ(fileText(), before);
        EXPECT_EQ(Shared().DatabaseHost, "before");
    }
}

TEST_F(TAppIniCreateBoxTest, StandaloneNeedsNoHostAndClearsIt)
{
    Shared().ConnectionMode = 0;
    open("HOSTNAME=srv\nSYSDIR=d:\\old\n", "HOSTNAME=stale\n");
    host()->setText(QStringLiteral("   "));
    QTest::keyClick(host(), Qt::Key_F12);
    EXPECT_EQ(m_box->result(), 1);
    EXPECT_TRUE(m_messages.shown().empty());
    EXPECT_EQ(Shared().DatabaseHost, "");
    EXPECT_EQ(IniFile(m_path).readString("LOCAL", "HOSTNAME", "?"), "");
    EXPECT_EQ(server("HOSTNAME"), "srv");
}

TEST_F(TAppIniCreateBoxTest, BrowseTakesTheChosenComputer)
{
    RecordingInputService input;
    open("HOSTNAME=old\n");
    input.answerComputer(std::nullopt);
    input.answerComputer(QStringLiteral("FILESRV02"));
    QPushButton* browse = child<QPushButton>("btnBrowse");
    QTest::mouseClick(browse, Qt::LeftButton);
    EXPECT_EQ(host()->text(), QStringLiteral("old"));
    QTest::mouseClick(browse, Qt::LeftButton);
    EXPECT_EQ(host()->text(), QStringLiteral("FILESRV02"));
    ASSERT_EQ(input.computerTitles().size(), 2u);
    EXPECT_EQ(input.computerTitles()[0],
              QStringLiteral("サーバーのコンピュータを選択して下さい。サーバーのコンピュータがリストに無い場合は、"
                             "[ｷｬﾝｾﾙ]を押してコンピュータ名を入力して下さい。"));
    clickOk();
    EXPECT_EQ(server("HOSTNAME"), "filesrv02");
}

TEST_F(TAppIniCreateBoxTest, EscCancelAndCloseWriteNothing)
{
    const std::function<void(TAppIniCreateBox&)> ways[] = {
        [](TAppIniCreateBox& box) {
            QTest::keyClick(box.findChild<QLineEdit*>(QStringLiteral("edtComputerName")), Qt::Key_Escape);
        },
        [](TAppIniCreateBox& box) {
            QTest::mouseClick(box.findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
        },
        [](TAppIniCreateBox& box) { box.close(); },
    };
    for (const auto& leave : ways) {
        open("HOSTNAME=Kept\nSYSDIR=e:\\x\n");
        const std::string before = fileText();
        Shared().DatabaseHost = "elsewhere";
        m_box->hide();
        m_box->show();
        host()->setText(QStringLiteral("typed"));
        leave(*m_box);
        EXPECT_EQ(m_box->result(), 2);
        EXPECT_FALSE(m_box->isVisible());
        EXPECT_EQ(fileText(), before);
        // What was read on showing stays.
        EXPECT_EQ(Shared().DatabaseHost, "Kept");
    }
}

} // namespace
} // namespace rendo
