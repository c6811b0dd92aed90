// The wizard's main window on the sample installation, driven as a user would: the pages of
// each link kind, the log-on at the first showing, the data selection with its refusals, the
// checks of the file page, the summary and the export, which writes the same bytes as the
// exporter, and the ways the window ends.

#include "main/TForm1.h"
#include "DemoRoot.h"
#include "TestDatabase.h"
#include "WizardTestSupport.h"
#include "data/DbErrorLog.h"
#include "data/SharedSettings.h"
#include "data/TDM.h"
#include "data/TDataStatus.h"
#include "data/firebird/FbStatement.h"
#include "data/firebird/TransactionScope.h"
#include "export/THojinZeiGenkaDataExport.h"
#include "main/ProgramStartup.h"
#include "main/WizardProgram.h"
#include "platform/MachineLayout.h"
#include "platform/SystemFolders.h"
#include "ui/TxAnimeProgressDialog.h"
#include "ui/TxWizard.h"
#include "util/Cp932.h"
#include "util/IniFile.h"
#include "util/RecordingInputService.h"
#include "util/RecordingMessageService.h"
#include "util/ShiftJisText.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

namespace rendo {
namespace {

const QString kNoSelection =
    QStringLiteral("会計データの選択が行われていません。\r「データ選択を開く」ボタンを押して選択して下さい。");

class TForm1Test : public WizardWindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_demo.Run());
        WizardProgram::InstallWindowServices();
        m_startup = std::make_unique<ProgramStartup>(DemoRoot::instance().programPath());
        ASSERT_TRUE(m_output.isValid());
    }
    void TearDown() override
    {
        m_form.reset();
        m_startup.reset();
        m_demo.Restore();
    }

    // Creates and initialises the window of the kind, started by a user unless told otherwise.
    void create(const TLinkKind& kind = TLinkKind(), const TWizardCommandLine& commandLine = TWizardCommandLine())
    {
        m_form = std::make_unique<TForm1>(*m_startup, commandLine);
        ASSERT_TRUE(m_form->FormCreate(kind));
        ASSERT_TRUE(m_form->Initialise());
    }
    void showAndLogOn()
    {
        WhenModal<TLogonBox>([](TLogonBox* box) { AnswerLogOn(box); });
        m_form->show();
        QTRY_VERIFY_WITH_TIMEOUT(m_form->LoggedOn(), 15000);
    }
    void chooseSlot(int rec)
    {
        WhenModal<TDataSentakuBox>([rec](TDataSentakuBox* box) { ChooseSlot(box, rec); });
        QTest::mouseClick(child<QPushButton>("btnDataSentaku"), Qt::LeftButton);
    }
    QString lastMessage() const { return m_messages.shown().empty() ? QString() : m_messages.shown().back().text; }
};

QStringList PageNames(const TxWizard& wizard)
{
    QStringList names;
    for (int i = 0; i < wizard.PageCount(); ++i) {
        names << wizard.widget(i)->objectName();
    }
    return names;
}

TEST_F(TForm1Test, EachKindKeepsItsPages)
{
    struct Case
    {
        const char* kind;
        bool launched;
        QStringList pages;
    };
    const Case cases[] = {
        {"GC_G", false, {"page1", "page2", "page4", "page5"}},
        {"GC_G", true, {"page1", "page2", "page5"}},
        {"HJ", false, {"page1", "page2", "page3", "page9", "page4", "page5"}},
        {"SY", false, {"page1", "page2", "page3", "page4", "page5"}},
        {"UG_G", false, {"page1", "page2", "page3", "page10", "page4", "page5"}},
        {"ST_G", true, {"page1", "page2", "page5"}},
    };
    for (const Case& c : cases) {
        TWizardCommandLine line;
        if (c.launched) {
            line.Launched = true;
            line.ExportFile = outputFile("launched.xml");
        }
        create(TLinkKind{c.kind, "RC25"}, line);
        EXPECT_EQ(PageNames(*m_form->Wizard()), c.pages) << c.kind;
        EXPECT_EQ(page(), QStringLiteral("page1")) << c.kind;
        EXPECT_EQ(m_form->EndCodeValue(), TForm1::kFailed) << c.kind;
        m_form.reset();
    }
}

TEST_F(TForm1Test, WindowAndIntroductionTexts)
{
    create();
    EXPECT_EQ(m_form->size(), QSize(771, 543));
    EXPECT_EQ(m_form->windowTitle(), m_form->Descriptor()->Title());
    EXPECT_TRUE(m_form->windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(m_form->windowFlags() & Qt::WindowMinimizeButtonHint);
    const QString intro = child<QPlainTextEdit>("Memo1a")->toPlainText();
    EXPECT_TRUE(intro.endsWith(QStringLiteral("へデータを連動させるための中間ファイルを作成します。")))
        << intro.toStdString();
    EXPECT_TRUE(child<QPlainTextEdit>("Memo1b")->toPlainText().endsWith(
        QStringLiteral("\n\n\n\n\n\n作成を始めるには[次へ]をクリックしてください。")));
    EXPECT_EQ(child<QPushButton>("Button2")->text(), QStringLiteral("次へ(&N) >"));
    EXPECT_TRUE(child<QPushButton>("Button1")->isHidden());
    EXPECT_EQ(child<QPushButton>("btnCancel")->text(), QStringLiteral("ｷｬﾝｾﾙ"));
}

TEST_F(TForm1Test, UserStartedRunWritesTheExportersBytes)
{
    create();
    showAndLogOn();
    next();
    ASSERT_EQ(page(), QStringLiteral("page2"));
    EXPECT_EQ(m_form->focusWidget(), child<QPushButton>("btnDataSentaku"));

    // Without a data set the page cannot be left.
    next();
    EXPECT_EQ(page(), QStringLiteral("page2"));
    EXPECT_EQ(lastMessage(), kNoSelection);

    chooseSlot(1);
    ASSERT_TRUE(m_form->DataConnected()) << told();
    ASSERT_EQ(dataInfoRows(), 4);
    const QAbstractItemModel* info = child<QTableView>("listDataInfo")->model();
    EXPECT_EQ(info->index(1, 0).data().toString(), QStringLiteral("会社名"));
    EXPECT_EQ(info->index(1, 1).data().toString(), QStringLiteral("見本精機株式会社"));
    next();
    ASSERT_EQ(page(), QStringLiteral("page4"));

    // The file page's refusals, then a good path.
    const std::string drive = MachineLayout::current().systemDriveRoot();
    const QString driveRootFile = QString::fromStdString(drive == "/" ? "/out.xml" : drive + "/out.xml");
    for (const QString& bad : {QString(), QStringLiteral("/tmp/folder/"), driveRootFile}) {
        m_messages.clear();
        child<QLineEdit>("Edit4a")->setText(bad);
        next();
        EXPECT_EQ(page(), QStringLiteral("page4")) << bad.toStdString();
        ASSERT_EQ(m_messages.shown().size(), 1u) << bad.toStdString();
        EXPECT_EQ(m_messages.shown().front().kind, MessageKind::Warning);
    }
    const std::string file = outputFile("wizard.xml");
    child<QLineEdit>("Edit4a")->setText(QString::fromStdString(file));
    next();
    ASSERT_EQ(page(), QStringLiteral("page5"));
    EXPECT_EQ(child<QPushButton>("Button2")->text(), QStringLiteral("完了(&F)"));
    const QString summary = child<QPlainTextEdit>("Memo5b")->toPlainText();
    EXPECT_TRUE(summary.startsWith(QStringLiteral("【連動元情報】\n 会社名        : 見本精機株式会社\n")))
        << summary.toStdString();
    EXPECT_TRUE(summary.endsWith(QStringLiteral("【中間ファイル】\n ") + QString::fromStdString(file)));

    m_messages.clear();
    // While it runs, the progress dialog counts the rows read of all the rows the file is to hold.
    QStringList drawn;
    const auto* progress = m_form->findChild<TxAnimeProgressDialog*>(QStringLiteral("xAnimeProgressDialog1"));
    ASSERT_NE(progress, nullptr);
    QObject::connect(progress, &TxAnimeProgressDialog::InfoLabelDrawn,
                     [&drawn](const QString& text) { drawn << text; });
    next();
    EXPECT_FALSE(m_form->isVisible());
    EXPECT_EQ(m_form->EndCodeValue(), TForm1::kWritten);
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown().front().text,
              QStringLiteral("中間ファイルが作成されました。\r%1\r").arg(QString::fromStdString(file)));
    const std::string golden = ReadBytes(std::string(RENDO_GOLDEN_DIR) + "/demo-slot1.xml");
    ASSERT_FALSE(golden.empty());
    EXPECT_TRUE(ReadBytes(file) == golden) << "the wizard and the exporter write the same bytes";
    int rows = 0;
    for (std::size_t at = golden.find(" line=\""); at != std::string::npos; at = golden.find(" line=\"", at + 1)) {
        ++rows;
    }
    ASSERT_GT(rows, 0);
    const QString all = QStringLiteral(" / %1 件").arg(rows);
    ASSERT_FALSE(drawn.isEmpty());
    EXPECT_EQ(drawn.back(), QStringLiteral("連動データの作成中です… %1").arg(rows) + all);
    for (const QString& text : drawn) {
        EXPECT_TRUE(text.startsWith(QStringLiteral("連動データの作成中です… ")) && text.endsWith(all))
            << text.toStdString();
    }
    // The close-down closed the data set and removed the log-on record.
    EXPECT_FALSE(DM().IBDatabaseDAT.isConnected());
    EXPECT_FALSE(DM().IBDatabaseDEF.isConnected());
    EXPECT_FALSE(m_form->LoggedOn());
}

TEST_F(TForm1Test, BareFileNameIsWrittenInTheDocumentsFolder)
{
    create();
    showAndLogOn();
    next();
    chooseSlot(1);
    next();
    child<QLineEdit>("Edit4a")->setText(QStringLiteral("wizard-bare-name.xml"));
    next();
    ASSERT_EQ(page(), QStringLiteral("page5"));
    const std::string expected = DocumentsFolder() + "/wizard-bare-name.xml";
    std::filesystem::remove(expected);
    EXPECT_TRUE(child<QPlainTextEdit>("Memo5b")->toPlainText().endsWith(QString::fromStdString(expected)));
    next();
    EXPECT_EQ(m_form->EndCodeValue(), TForm1::kWritten);
    EXPECT_TRUE(std::filesystem::is_regular_file(expected));
    std::filesystem::remove(expected);
}

// Next on the file page refuses a folder that does not exist and a read-only file, naming them, and stays;
// a file that may be replaced passes, the summary says it is replaced, and the end names it.
TEST_F(TForm1Test, FilePageRefusesAMissingFolderAndAReadOnlyFile)
{
    const std::string earlier = outputFile("earlier.xml");
    std::ofstream(earlier, std::ios::binary) << "earlier";
    std::filesystem::permissions(earlier, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    create();
    showAndLogOn();
    next();
    chooseSlot(1);
    ASSERT_TRUE(m_form->DataConnected()) << told();
    next();
    ASSERT_EQ(page(), QStringLiteral("page4"));

    struct Case
    {
        std::string path;
        QString refusal;
    };
    const QString missing = QString::fromStdString(outputFile("no-such-folder"));
    const Case cases[] = {
        {outputFile("no-such-folder/x.xml"),
         QStringLiteral("中間ﾌｧｲﾙのﾌｫﾙﾀﾞ「%1」がありません。\r"
                        "ﾌｫﾙﾀﾞを作成するか、別のﾌｫﾙﾀﾞを指定してから[次へ]をｸﾘｯｸしてください。\r")
             .arg(missing)},
        // A file where a folder should be is no folder either.
        {earlier + "/x.xml", QStringLiteral("中間ﾌｧｲﾙのﾌｫﾙﾀﾞ「%1」がありません。\r"
                                            "ﾌｫﾙﾀﾞを作成するか、別のﾌｫﾙﾀﾞを指定してから[次へ]をｸﾘｯｸしてください。\r")
                                 .arg(QString::fromStdString(earlier))},
        {earlier, QStringLiteral("中間ﾌｧｲﾙ「%1」は読み取り専用のため置き換えられません。\r"
                                 "読み取り専用を解除するか、別のﾌｧｲﾙを指定してから[次へ]をｸﾘｯｸしてください。\r")
                      .arg(QString::fromStdString(earlier))},
    };
    for (const Case& c : cases) {
        m_messages.clear();
        child<QLineEdit>("Edit4a")->setText(QString::fromStdString(c.path));
        next();
        EXPECT_EQ(page(), QStringLiteral("page4")) << c.path;
        ASSERT_EQ(m_messages.shown().size(), 1u) << c.path;
        EXPECT_EQ(m_messages.shown().front().kind, MessageKind::Warning);
        EXPECT_EQ(m_messages.shown().front().text, c.refusal) << c.path;
        EXPECT_EQ(child<QPushButton>("Button2")->text(), QStringLiteral("次へ(&N) >"));
    }
    EXPECT_EQ(ReadBytes(earlier), "earlier");

    std::filesystem::permissions(earlier, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    child<QLineEdit>("Edit4a")->setText(QString::fromStdString(earlier));
    next();
    ASSERT_EQ(page(), QStringLiteral("page5")) << told();
    EXPECT_TRUE(child<QPlainTextEdit>("Memo5b")->toPlainText().endsWith(
        QStringLiteral("【中間ファイル】\n %1\n （既存のファイルを置き換えます）")
            .arg(QString::fromStdString(earlier))))
        << child<QPlainTextEdit>("Memo5b")->toPlainText().toStdString();
    m_messages.clear();
    next();
    EXPECT_EQ(m_form->EndCodeValue(), TForm1::kWritten);
    ASSERT_EQ(m_messages.shown().size(), 1u) << told();
    EXPECT_EQ(m_messages.shown().front().text,
              QStringLiteral("中間ファイルが作成されました。\r%1\r").arg(QString::fromStdString(earlier)));
    EXPECT_TRUE(ReadBytes(earlier) == ReadBytes(std::string(RENDO_GOLDEN_DIR) + "/demo-slot1.xml"));
}

TEST_F(TForm1Test, FileButtonAsksThroughTheSaveDialog)
{
    create();
    const QString chosen = QString::fromStdString(outputFile("chosen.xml"));
    m_input.answerSaveFile(chosen);
    QTest::mouseClick(child<QPushButton>("BitBtn4a"), Qt::LeftButton);
    ASSERT_EQ(m_input.saveFileRequests().size(), 1u);
    const SaveFileRequest& request = m_input.saveFileRequests().front();
    EXPECT_EQ(request.title, QStringLiteral("中間ﾌｧｲﾙの指定"));
    EXPECT_EQ(request.filter, QStringLiteral("中間ﾌｧｲﾙ (*.xml)|*.XML|すべてのﾌｧｲﾙ(*.*)|*.*"));
    EXPECT_EQ(request.defaultExtension, QStringLiteral("xml"));
    EXPECT_EQ(request.initialFolder, QString::fromStdString(DocumentsFolder()));
    EXPECT_TRUE(request.fileName.isEmpty()) << "the proposed name is given only for a file that exists";
    EXPECT_EQ(child<QLineEdit>("Edit4a")->text(), chosen);

    // Cancelled: the box keeps its text.
    QTest::mouseClick(child<QPushButton>("BitBtn4a"), Qt::LeftButton);
    EXPECT_EQ(child<QLineEdit>("Edit4a")->text(), chosen);
}

TEST_F(TForm1Test, FailedAndEmptyExportsKeepTheWizardOpen)
{
    create();
    showAndLogOn();
    next();
    chooseSlot(2);
    ASSERT_TRUE(m_form->DataConnected()) << told();
    next();

    // A file that cannot be written (its folder removed after the file page): its error, in the operator's
    // words, no file, the end code unchanged, the wizard open.
    const std::string gone = outputFile("gone");
    const std::string unwritable = gone + "/x.xml";
    std::filesystem::create_directory(gone);
    child<QLineEdit>("Edit4a")->setText(QString::fromStdString(unwritable));
    next();
    ASSERT_EQ(page(), QStringLiteral("page5")) << told();
    std::filesystem::remove(gone);
    m_messages.clear();
    next();
    EXPECT_TRUE(m_form->isVisible());
    EXPECT_EQ(m_form->EndCodeValue(), TForm1::kFailed);
    ASSERT_EQ(m_messages.shown().size(), 1u) << told();
    EXPECT_EQ(m_messages.shown().front().kind, MessageKind::Error);
    EXPECT_EQ(m_messages.shown().front().text,
              QStringLiteral(
                  "ファイル「%1」を保存できません。一時ファイルを作成できません。(ファイルまたはフォルダがありません)")
                  .arg(QString::fromStdString(unwritable)));
    EXPECT_FALSE(std::filesystem::exists(unwritable));

    // A data set without depreciable assets: the notice, end code 1, still on the summary page.
    {
        FbStatement remove(DM().IBDatabaseDAT, DM().IBTransactionDAT);
        TransactionScope scope(DM().IBTransactionDAT);
        remove.addSql("DELETE FROM KS_SISAN");
        remove.execute();
        scope.commit();
    }
    QTest::mouseClick(child<QPushButton>("Button1"), Qt::LeftButton);
    ASSERT_EQ(page(), QStringLiteral("page4"));
    const std::string file = outputFile("empty.xml");
    child<QLineEdit>("Edit4a")->setText(QString::fromStdString(file));
    next();
    m_messages.clear();
    next();
    EXPECT_TRUE(m_form->isVisible());
    EXPECT_EQ(page(), QStringLiteral("page5"));
    EXPECT_EQ(m_form->EndCodeValue(), TForm1::kCancelled);
    ASSERT_EQ(m_messages.shown().size(), 1u) << told();
    EXPECT_EQ(m_messages.shown().front().kind, MessageKind::Information);
    EXPECT_TRUE(m_messages.shown().front().text.startsWith(QStringLiteral("対象の減価償却資産が登録されていません。")))
        << told();
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(child<QPushButton>("Button1")->isHidden());
}

// An asset without an acquisition date is named in the message the run shows; nothing is written.
TEST_F(TForm1Test, AnAssetWithoutAnAcquisitionDateIsNamedInTheMessage)
{
    create();
    showAndLogOn();
    next();
    chooseSlot(1);
    ASSERT_TRUE(m_form->DataConnected()) << told();
    {
        FbStatement change(DM().IBDatabaseDAT, DM().IBTransactionDAT);
        TransactionScope scope(DM().IBTransactionDAT);
        change.addSql("UPDATE KS_SISAN SET KANRI='A-001', MEISYOU=:MEISYOU, SYUTODATE=NULL");
        change.addSql("WHERE REC=(SELECT FIRST 1 REC FROM KS_SISAN WHERE GSHOUHOU=2 ORDER BY KANRI, REC)");
        change.param("MEISYOU").setText(ToCp932(QStringLiteral("営業車")));
        change.execute();
        scope.commit();
    }
    next();
    const std::string file = outputFile("undated.xml");
    child<QLineEdit>("Edit4a")->setText(QString::fromStdString(file));
    next();
    m_messages.clear();
    next();
    ASSERT_FALSE(m_messages.shown().empty()) << told();
    EXPECT_EQ(m_messages.shown().front().kind, MessageKind::Error);
    EXPECT_EQ(m_messages.shown().front().text,
              QStringLiteral("例外エラー\r取得年月が設定されていません。\r管理番号 A-001 「営業車」\r\r"))
        << told();
    EXPECT_EQ(m_form->EndCodeValue(), TForm1::kFailed);
    EXPECT_FALSE(std::filesystem::exists(file));
}

// The wizard saves by the same rule: through another user's folder link nothing is written
// and the wizard stays open; through the user's own the file is written and the run ends.
TEST_F(TForm1Test, AFolderReachedThroughALinkIsWrittenOrRefusedByItsOwner)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a link away";
    }
    const std::string real = outputFile("real");
    std::filesystem::create_directory(real);
    std::filesystem::create_directory_symlink(real, outputFile("mine"));
    std::filesystem::create_directory_symlink(real, outputFile("theirs"));
    ASSERT_EQ(::lchown(outputFile("theirs").c_str(), 65534, 65534), 0);
    std::ofstream(real + "/wizard.xml", std::ios::binary) << "earlier";
    create();
    showAndLogOn();
    next();
    chooseSlot(1);
    ASSERT_TRUE(m_form->DataConnected()) << told();
    next();

    child<QLineEdit>("Edit4a")->setText(QString::fromStdString(outputFile("theirs") + "/wizard.xml"));
    next();
    m_messages.clear();
    next();
    EXPECT_TRUE(m_form->isVisible());
    EXPECT_EQ(m_form->EndCodeValue(), TForm1::kFailed);
    ASSERT_EQ(m_messages.shown().size(), 1u) << told();
    EXPECT_TRUE(m_messages.shown().front().text.contains(QString::fromStdString(outputFile("theirs")))) << told();
    EXPECT_EQ(ReadBytes(real + "/wizard.xml"), "earlier");

    QTest::mouseClick(child<QPushButton>("Button1"), Qt::LeftButton);
    ASSERT_EQ(page(), QStringLiteral("page4"));
    child<QLineEdit>("Edit4a")->setText(QString::fromStdString(outputFile("mine") + "/wizard.xml"));
    next();
    m_messages.clear();
    next();
    EXPECT_FALSE(m_form->isVisible());
    EXPECT_EQ(m_form->EndCodeValue(), TForm1::kWritten);
    ASSERT_EQ(m_messages.shown().size(), 1u) << told();
    EXPECT_EQ(m_messages.shown().front().text, QStringLiteral("中間ファイルが作成されました。\r%1\r")
                                                   .arg(QString::fromStdString(outputFile("mine") + "/wizard.xml")));
    EXPECT_TRUE(ReadBytes(real + "/wizard.xml") == ReadBytes(std::string(RENDO_GOLDEN_DIR) + "/demo-slot1.xml"));
}

TEST_F(TForm1Test, CorporateKindMovesTheStatementSettingsOnSelection)
{
    create(TLinkKind{"HJ", "RC25"});
    showAndLogOn();
    next();
    chooseSlot(7);
    ASSERT_TRUE(m_form->DataConnected()) << told();
    const std::string settings = ToCp932(QStringLiteral("[HJ_株主資本等変動計算書]\r\nUSE=1"));
    {
        FbStatement update(DM().IBDatabaseDAT, DM().IBTransactionDAT);
        TransactionScope scope(DM().IBTransactionDAT);
        update.addSql("UPDATE SISETUMST SET XSTR7=:XSTR7 WHERE SCODE=' '");
        update.param("XSTR7").setText(settings);
        update.execute();
        scope.commit();
    }
    // A link planted where the file goes is replaced, never written through.
    const std::string fileName = Shared().TempFolder + "/MbRendo.ini";
    const std::string victim = outputFile("victim.ini");
    std::ofstream(victim, std::ios::binary) << "victim";
    std::filesystem::remove(fileName);
    std::filesystem::create_symlink(victim, fileName);
    // Choosing it again moves the old column into the registry and hands it to the export as a file.
    chooseSlot(7);
    ASSERT_TRUE(m_form->DataConnected()) << told();
    EXPECT_EQ(ReadBytes(victim), "victim");
    EXPECT_FALSE(std::filesystem::is_symlink(fileName));
    const std::string file = ReadBytes(fileName);
    EXPECT_NE(file.find(ToCp932(QStringLiteral("HJ_株主資本等変動計算書"))), std::string::npos);
    FbStatement query(DM().IBDatabaseDAT, DM().IBTransactionDAT);
    TransactionScope scope(DM().IBTransactionDAT);
    query.addSql("SELECT XSTR7 FROM SISETUMST WHERE SCODE=' '");
    query.open();
    ASSERT_FALSE(query.eof());
    EXPECT_TRUE(TrimBlanks(query.field("XSTR7").asText()).empty());
    query.close();
    scope.commit();
    // The corporate kind fills the page of calculation conditions from the data set.
    next();
    EXPECT_EQ(page(), QStringLiteral("page3"));
    EXPECT_FALSE(child<QLabel>("lblKikanComment")->isHidden());
}

TEST_F(TForm1Test, RefusedDataSetAsksToChooseAgainAndCancelLeavesNoData)
{
    create();
    showAndLogOn();
    next();
    // Slot 5 has a data password: a wrong one is refused; Cancel ends without data.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_input.answerOk(QStringLiteral("wrong"));
    }
    m_messages.setNextAnswer(mrCancel);
    chooseSlot(5);
    EXPECT_FALSE(m_form->DataConnected());
    EXPECT_EQ(dataInfoRows(), 0);
    ASSERT_FALSE(m_messages.shownMessage2().empty());
    const TMessage2InfoRec& refusal = m_messages.shownMessage2().back();
    EXPECT_EQ(refusal.Lines[0].Text, QStringLiteral("このデータに設定されている「パスワード」と一致しませんでした。"));
    EXPECT_EQ(refusal.Lines[1].Text, QStringLiteral("データ選択画面を開き、別のデータを選択しますか？"));
    EXPECT_FALSE(DM().IBDatabaseDAT.isConnected());

    // A good choice, then a second selection that is cancelled: the earlier data set again.
    chooseSlot(1);
    ASSERT_TRUE(m_form->DataConnected());
    const std::string first = Shared().CurrentDataPath;
    WhenModal<TDataSentakuBox>([](TDataSentakuBox* box) { QTest::keyClick(box->grid(), Qt::Key_Escape); });
    QTest::mouseClick(child<QPushButton>("btnDataSentaku"), Qt::LeftButton);
    EXPECT_TRUE(m_form->DataConnected());
    EXPECT_EQ(Shared().CurrentDataPath, first);
    EXPECT_EQ(dataInfoRows(), 4);
}

TEST_F(TForm1Test, TheDataPasswordBoxIsAnsweredAsItEnded)
{
    create();
    showAndLogOn();
    next();
    using Answer = std::optional<const char*>; // nullopt: Esc or キャンセル
    const struct
    {
        std::vector<Answer> answers;
        const char* told; // the first line of the question to choose again; null: opened
    } roads[] = {
        {{kSlot5Password}, nullptr},
        {{"wrong1", "wrong2", "wrong3"}, "このデータに設定されている「パスワード」と一致しませんでした。"},
        {{std::nullopt}, "パスワードの入力がキャンセルされました。"},
        {{"wrong1", std::nullopt}, "パスワードの入力がキャンセルされました。"},
    };
    for (const auto& road : roads) {
        const std::size_t asked = m_messages.shownMessage2().size();
        for (const Answer& answer : road.answers) {
            if (answer) {
                m_input.answerOk(QString::fromUtf8(*answer));
            } else {
                m_input.answerCancel();
            }
        }
        m_messages.setNextAnswer(mrCancel);
        chooseSlot(5);
        const std::string what = road.told ? road.told : "opened";
        EXPECT_EQ(m_form->DataConnected(), road.told == nullptr) << what;
        if (!road.told) {
            EXPECT_EQ(m_messages.shownMessage2().size(), asked) << what;
            continue;
        }
        ASSERT_EQ(m_messages.shownMessage2().size(), asked + 1) << what;
        const TMessage2InfoRec& question = m_messages.shownMessage2().back();
        EXPECT_EQ(question.Lines[0].Text, QString::fromUtf8(road.told));
        EXPECT_EQ(question.Lines[1].Text, QStringLiteral("データ選択画面を開き、別のデータを選択しますか？"));
        EXPECT_FALSE(DM().IBDatabaseDAT.isConnected()) << what;
    }
}

TEST_F(TForm1Test, AnOpenedDataSetHandsTheFocusToNextSoEnterGoesOn)
{
    create();
    showAndLogOn();
    next();
    EXPECT_EQ(m_form->focusWidget(), child<QPushButton>("btnDataSentaku"));
    chooseSlot(1);
    ASSERT_TRUE(m_form->DataConnected());
    auto* nextButton = child<QPushButton>("Button2");
    ASSERT_EQ(m_form->focusWidget(), nextButton);
    EXPECT_EQ(nextButton->text(), QStringLiteral("次へ(&N) >"));
    // This kind has no conditions page: the file page follows.
    QTest::keyClick(m_form->focusWidget(), Qt::Key_Return);
    EXPECT_EQ(page(), QStringLiteral("page4"));
}

// Notes, when the question to choose again is shown, whether the data set is still open and what
// its information file says of it; the question is answered Cancel.
class StateAtChooseAgain : public RecordingMessageService
{
public:
    int showMessage2(TMessage2InfoRec& info) override
    {
        RecordingMessageService::showMessage2(info);
        if (info.Lines[1].Text == QStringLiteral("データ選択画面を開き、別のデータを選択しますか？")) {
            asked = true;
            connected = DM().IBDatabaseDAT.isConnected();
            status = IniFile(Shared().CurrentDataPath + "/vxacc.ini").readInteger("DATASTS", "STATUS", 0);
        }
        return mrCancel;
    }
    bool asked = false;
    bool connected = false;
    long long status = 0;
};

TEST_F(TForm1Test, UnreadableCompanyRecordAsksToChooseAgainWithTheDataSetClosed)
{
    create();
    showAndLogOn();
    next();
    // Slot 1 opens, but its company record is gone.
    const std::string folder = DemoRoot::instance().dataFolder() + "/DATA/0001";
    ASSERT_TRUE(DM().fnAccDatConnected(Shared().DatabaseHost, folder, 0));
    {
        FbStatement remove(DM().IBDatabaseDAT, DM().IBTransactionDAT);
        TransactionScope scope(DM().IBTransactionDAT);
        remove.addSql("DELETE FROM ACCDEF1");
        remove.execute();
        scope.commit();
    }
    DM().fnAccDatClose(folder, 0, 0);

    {
        StateAtChooseAgain messages;
        chooseSlot(1);
        EXPECT_TRUE(messages.asked) << told();
        EXPECT_FALSE(messages.connected);
        EXPECT_EQ(messages.status, TDataStatus::Free);
    }
    MessageService::install(&m_messages);
    EXPECT_FALSE(m_form->DataConnected());
    EXPECT_FALSE(DM().IBDatabaseDAT.isConnected());
    EXPECT_EQ(dataInfoRows(), 0);
}

TEST_F(TForm1Test, EndingByCancelCloseBoxAndNoticeGiveTheirEndCodes)
{
    create();
    showAndLogOn();
    // Cancel answered No: nothing happens; Yes: end code 1.
    m_messages.setNextAnswer(mrNo);
    QTest::mouseClick(child<QPushButton>("btnCancel"), Qt::LeftButton);
    EXPECT_TRUE(m_form->isVisible());
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(
        m_messages.shown().front().text,
        QStringLiteral("[キャンセル]ボタンが押されました。\r連動データの作成ウィザードを終了してもよろしいですか？\r"));
    EXPECT_EQ(m_messages.shown().front().buttons, static_cast<MessageButtons>(mbYes | mbNo));
    m_messages.setNextAnswer(mrYes);
    QTest::keyClick(m_form.get(), Qt::Key_Escape);
    EXPECT_FALSE(m_form->isVisible());
    EXPECT_EQ(m_form->EndCodeValue(), TForm1::kCancelled);
    EXPECT_FALSE(m_form->LoggedOn());
}

TEST_F(TForm1Test, CloseBoxAfterTheDataSetWasOpenedClosesItAndEndsWithOne)
{
    create();
    showAndLogOn();
    next();
    chooseSlot(1);
    ASSERT_TRUE(DM().IBDatabaseDAT.isConnected());
    m_form->close();
    EXPECT_EQ(m_form->EndCodeValue(), TForm1::kCancelled);
    EXPECT_FALSE(DM().IBDatabaseDAT.isConnected());
    EXPECT_FALSE(DM().IBDatabaseDEF.isConnected());
}

TEST_F(TForm1Test, ALostServerEndsTheProgramWithTwoOnceTheEventIsOver)
{
    create();
    showAndLogOn();
    next();
    chooseSlot(1);
    QTRY_VERIFY_WITH_TIMEOUT(DM().IBDatabaseDAT.isConnected(), 15000);
    // Reported from a worker, as a database call on the worker would.
    std::thread worker([] {
        ReportDbError(DbErrorInfo{335544726, -902, QStringLiteral("Error reading data from the connection.")},
                      QStringLiteral("TDM.x"), QStringLiteral("x"));
    });
    worker.join();
    EXPECT_TRUE(m_form->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->isVisible(), 5000);
    EXPECT_EQ(m_form->EndCodeValue(), TForm1::kFailed);
    EXPECT_FALSE(DM().IBDatabaseDAT.isConnected());
    ASSERT_FALSE(m_messages.shown().empty());
    EXPECT_TRUE(m_messages.shown().front().text.startsWith(QStringLiteral("何らかの原因でネットワークが"))) << told();
    ResetDbErrorStateForTests();
}

TEST_F(TForm1Test, LogOnCancelledEndsTheProgramWithTwo)
{
    create();
    WhenModal<TLogonBox>([](TLogonBox* box) { box->reject(); });
    m_form->show();
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->isVisible(), 15000);
    EXPECT_FALSE(m_form->LoggedOn());
    EXPECT_EQ(m_form->EndCodeValue(), TForm1::kFailed);
    EXPECT_EQ(Shared().ProgramName, ToCp932(QStringLiteral("ミラボス連動コンポーネント")));
}

} // namespace
} // namespace rendo
