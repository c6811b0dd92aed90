/*
 * Opens the real message, input, file and computer dialogs and answers them from code, then checks
 * the fonts and the window helpers. A modal call blocks its caller, so a case first queues an
 * answer with AnswerNextDialog; a timer runs it inside the dialog's event loop, where it copies
 * what it sees into locals and clicks or types. The expectations on those locals mostly follow
 * once the call has returned. The free functions such as ShowMessage and AskInput work through the
 * service object a case creates, so that object must exist first.
 */
#include "ui/ComputerChoiceDialog.h"
#include "ui/DialogFont.h"
#include "ui/QtInputService.h"
#include "ui/QtMessageService.h"
#include "ui/TInputDlgBox.h"
#include "ui/WindowFunctions.h"
#include "util/RecordingMessageService.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <clocale>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <thread>

namespace rendo {
namespace {

// Answers the next modal dialog that opens: waits for it on the user-interface thread's event
// loop, then hands it to the answer, which clicks or types as a user would.
void AnswerNextDialog(std::function<void(QWidget*)> answer, QWidget* after = nullptr)
{
    // On the heap because this function returns before the timer fires; the timer deletes itself
    // once it has found its dialog. The answer is copied into the connection, but the locals it
    // refers to are the caller's and must live until the dialog has closed.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer, after] {
        QWidget* modal = QApplication::activeModalWidget();
        // A dialog that is already open can be passed as after; it is skipped, and the answer
        // waits for the one opened on top of it.
        if (!modal || modal == after) {
            return;
        }
        // Stopped before the answer runs, because an answer may itself process events, and the
        // timer would then fire again and answer twice.
        timer->stop();
        timer->deleteLater();
        answer(modal);
    });
    // An answer that no dialog takes keeps polling and would go to the next dialog that opens, so
    // queue exactly one for each dialog expected.
    timer->start();
}

// Returns visible captions only, sorted so that the comparison does not depend on the order in
// which the platform lays out buttons. Expected lists must be in the same order: いいえ comes before
// はい, and OK before キャンセル.
QStringList ButtonTexts(QWidget* dialog)
{
    QStringList texts;
    for (const QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->isVisible()) {
            texts << button->text();
        }
    }
    texts.sort();
    return texts;
}

// Looks for the exact text, a mnemonic's & included, and gives null when no button carries it.
QPushButton* ButtonWithText(QWidget* dialog, const QString& text)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

TEST(QtMessageServiceTest, StandardDialogsCarryTheJapaneseCaptionsAndAnswerByTheButton)
{
    QtMessageService service;
    const struct
    {
        MessageKind kind;
        MessageButtons buttons;
        const char* click; // nullptr: Esc
        QStringList captions;
        QMessageBox::Icon icon;
        int expected;
    } cases[] = {
        {MessageKind::Confirmation,
         mbYes | mbNo,
         "いいえ",
         {QStringLiteral("いいえ"), QStringLiteral("はい")},
         QMessageBox::Question,
         mrNo},
        {MessageKind::Warning,
         mbOK | mbCancel,
         nullptr,
         {QStringLiteral("OK"), QStringLiteral("キャンセル")},
         QMessageBox::Warning,
         mrCancel},
        {MessageKind::Error, mbOK, "OK", {QStringLiteral("OK")}, QMessageBox::Critical, mrOk},
        {MessageKind::Information, mbOK, nullptr, {QStringLiteral("OK")}, QMessageBox::Information, mrOk},
    };
    // The locals are fresh for each row, so a value left from the previous dialog cannot satisfy
    // the checks.
    for (const auto& c : cases) {
        QString title;
        QString text;
        QStringList captions;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        AnswerNextDialog([&](QWidget* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            // A failed ASSERT in here leaves only the lambda; the case itself goes on.
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            captions = ButtonTexts(box);
            if (c.click) {
                ButtonWithText(box, QString::fromUtf8(c.click))->click();
            } else {
                // Esc gives the Cancel answer where there is a Cancel button, and OK where OK is
                // the only one, as the second and last rows expect.
                QTest::keyClick(box, Qt::Key_Escape);
            }
        });
        // The text arrives with a carriage return as its line break and has to be shown with a
        // newline.
        EXPECT_EQ(ShowMessage(c.kind, QStringLiteral("一行目\r二行目"), c.buttons), c.expected);
        EXPECT_EQ(title, QtMessageService::TitleOf(c.kind));
        EXPECT_EQ(text, QStringLiteral("一行目\n二行目"));
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(icon, c.icon);
    }
}

TEST(QtMessageServiceTest, AMessageFromAWorkerThreadIsShownOnTheUserInterfaceThread)
{
    QtMessageService service;
    bool shownOnUiThread = false;
    AnswerNextDialog([&](QWidget* dialog) {
        shownOnUiThread = QThread::currentThread() == qApp->thread();
        ButtonWithText(dialog, QStringLiteral("はい"))->click();
    });
    // -1 is not the expected answer, so a call that never delivered a result shows up.
    int result = -1;
    // The worker's message can only be shown while this thread handles events, so it runs a loop
    // instead of going straight to join, which would leave both threads waiting for each other.
    QEventLoop loop;
    std::thread worker([&] {
        result = ShowMessage(MessageKind::Confirmation, QStringLiteral("続けますか？"), mbYes | mbNo);
        // Queued, so that quit runs on the loop's own thread, and only once the loop is running; a
        // direct call that came before exec would have no effect.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    // Joined before result is read, which makes the worker's write visible here.
    worker.join();
    EXPECT_TRUE(shownOnUiThread);
    EXPECT_EQ(result, mrYes);
}

TEST(QtMessageServiceTest, StructuredMessagesShowTheStructuredBox)
{
    QtMessageService service;
    TMessage2InfoRec info;
    info.MessageNo = 4113;
    QString firstLine;
    AnswerNextDialog([&](QWidget* dialog) {
        // If the label is missing, firstLine stays empty and the comparison below fails, while Esc
        // is still sent so that the box closes.
        if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("Label1"))) {
            firstLine = label->text();
        }
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(ShowMessage2(info), mrCancel);
    EXPECT_EQ(firstLine, QStringLiteral("このデータは「データの更新」処理を行うことが禁止されています。"));
}

TEST(QtInputServiceTest, PasswordBoxEnforcesItsLimitsAndRefusesEmptyInput)
{
    QtInputService input;
    // Takes the message about empty input and records it. No second modal box opens, and the click
    // on OK can return straight away.
    RecordingMessageService messages;
    const InputRequest request =
        PasswordRequest(QStringLiteral("パスワードの確認"), QStringLiteral("正しいパスワードを入力して下さい。"),
                        PromptColour::Red, QStringLiteral("ヒント"));
    QString title;
    QColor promptColour;
    bool maskedAtFirst = false;
    bool shownAfterToggle = false;
    bool stillOpenAfterEmptyOk = false;
    AnswerNextDialog([&](QWidget* dialog) {
        title = dialog->windowTitle();
        auto* prompt = dialog->findChild<QLabel*>(QStringLiteral("lblPrompt"));
        promptColour = prompt->palette().color(QPalette::WindowText);
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("edtInput"));
        maskedAtFirst = edit->echoMode() == QLineEdit::Password;
        dialog->findChild<QToolButton*>(QStringLiteral("btnShow"))->click();
        shownAfterToggle = edit->echoMode() == QLineEdit::Normal;
        // The click is handled before the call returns, so the next line can already tell whether
        // the empty input was refused.
        dialog->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        stillOpenAfterEmptyOk = dialog->isVisible();
        // Kana, symbols and blanks are not taken; the ninth character is cut off.
        QTest::keyClicks(edit, QStringLiteral("ab-c "));
        // Sent as a key event that carries text, since there is no key code for a kana character.
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QStringLiteral("あ"), Qt::NoModifier);
        // The first keys leave "abc", the kana adds nothing, and of these keys the blank is
        // dropped and 1 to 5 fill the field up to eight characters. 6, 7 and 8 no longer fit,
        // which gives "abc12345".
        QTest::keyClicks(edit, QStringLiteral("1 2345678"));
        dialog->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    });
    const InputAnswer answer = AskInput(request);
    EXPECT_EQ(title, QStringLiteral("パスワードの確認"));
    EXPECT_EQ(promptColour, QColor(255, 0, 0));
    EXPECT_TRUE(maskedAtFirst);
    EXPECT_TRUE(shownAfterToggle);
    EXPECT_TRUE(stillOpenAfterEmptyOk);
    // Exactly one message, from the OK on the empty field: refused characters and the cut at the
    // limit are silent.
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("入力してから[OK]ボタンを押して下さい。"));
    EXPECT_TRUE(answer.accepted);
    EXPECT_EQ(answer.text, QStringLiteral("abc12345"));

    // The same request again, this time left with Esc: the answer is marked as not accepted.
    AnswerNextDialog([&](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    EXPECT_FALSE(AskInput(request).accepted);

    // A name box starts with the current name, selected, so typing replaces it.
    InputRequest rename;
    rename.caption = QStringLiteral("名称の変更");
    rename.initialText = QStringLiteral("本社");
    rename.maxLength = 20;
    AnswerNextDialog([&](QWidget* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("edtInput"));
        // Checked inside the answer because typing replaces this text before the dialog closes.
        EXPECT_EQ(edit->text(), QStringLiteral("本社"));
        // This request asks for no masking, so the field shows what is typed from the start.
        EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
        QTest::keyClicks(edit, QStringLiteral("Tokyo"));
        dialog->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    });
    const InputAnswer renamed = AskInput(rename);
    EXPECT_TRUE(renamed.accepted);
    EXPECT_EQ(renamed.text, QStringLiteral("Tokyo"));
}

TEST(QtInputServiceTest, SaveDialogProposesTheFileAndAddsTheDefaultExtension)
{
    QtInputService input;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SaveFileRequest request;
    request.title = QStringLiteral("中間ﾌｧｲﾙの指定");
    request.initialFolder = dir.path();
    // Descriptions and patterns alternate, separated by bars; the description may already name the
    // pattern in brackets.
    request.filter = QStringLiteral("中間ﾌｧｲﾙ (*.xml)|*.XML|すべてのﾌｧｲﾙ(*.*)|*.*");
    request.defaultExtension = QStringLiteral("xml");
    QString title;
    QStringList filters;
    QString acceptLabel;
    AnswerNextDialog([&](QWidget* dialog) {
        auto* fileDialog = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(fileDialog, nullptr);
        title = fileDialog->windowTitle();
        filters = fileDialog->nameFilters();
        acceptLabel = fileDialog->labelText(QFileDialog::Accept);
        // This is the object name inside Qt's own file dialog, so the service has to use that
        // dialog and not the platform's.
        auto* name = fileDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        // Typed without an extension, so that the default one has to be added.
        name->setText(QStringLiteral("連動"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    const std::optional<QString> path = AskSaveFileName(request);
    EXPECT_EQ(title, QStringLiteral("中間ﾌｧｲﾙの指定"));
    // Qt's own texts are Japanese, as on the users' desktops.
    EXPECT_EQ(acceptLabel, QStringLiteral("保存(&S)"));
    // The bracketed pattern in the description gives way to the real one, so (*.xml) becomes
    // (*.XML). The name returned below still ends in .xml, because its ending comes from
    // defaultExtension and not from the filter.
    EXPECT_EQ(filters, QStringList({QStringLiteral("中間ﾌｧｲﾙ (*.XML)"), QStringLiteral("すべてのﾌｧｲﾙ (*.*)")}));
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, dir.filePath(QStringLiteral("連動.xml")));

    AnswerNextDialog([&](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    EXPECT_FALSE(AskSaveFileName(request).has_value());
}

// Whatever the process's locale (the tests run under LANG=C.UTF-8), the save dialog speaks
// Japanese: Qt's own labels, the list's headers, a folder's kind, sizes and dates, with every
// column and every place at the left wide enough for its text. Numbers printed by the C library
// keep the process's own format.
TEST(QtInputServiceTest, SaveDialogIsJapaneseAndItsColumnsFit)
{
    QtInputService input;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("前年度")));
    QFile file(dir.filePath(QStringLiteral("連動.xml")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 5000 / 1024 is 4.88, which the list has to show as 4.9 KB.
    file.write(QByteArray(5000, 'x'));
    file.close();
    SaveFileRequest request;
    request.title = QStringLiteral("中間ﾌｧｲﾙの指定");
    request.initialFolder = dir.path();
    request.filter = QStringLiteral("すべてのﾌｧｲﾙ(*.*)|*.*");
    QStringList headers;
    // Keyed by file name, so the checks do not depend on how the dialog sorts its list.
    std::map<QString, QStringList> rows;
    QStringList labels;
    std::vector<std::pair<QString, bool>> fits; // a text and whether its column holds it
    AnswerNextDialog([&](QWidget* dialog) {
        auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(list, nullptr);
        QAbstractItemModel* model = list->model();
        // Qt's file system model reads the folder in the background, so the rows appear some time
        // after the dialog. The macro handles events while it waits, for up to 10 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(list->rootIndex()), 2, 10000);
        const QFontMetrics metrics(list->font());
        // The columns are laid out once the rows are in.
        QTRY_VERIFY_WITH_TIMEOUT(list->header()->sectionSize(3) >=
                                     metrics.horizontalAdvance(model->index(0, 3, list->rootIndex()).data().toString()),
                                 10000);
        // Starts at 1 to leave out the name column; the three headers expected below are size,
        // type and date.
        for (int column = 1; column < model->columnCount(); ++column) {
            const QString header = model->headerData(column, Qt::Horizontal).toString();
            headers << header;
            fits.emplace_back(header, list->header()->sectionSize(column) >= metrics.horizontalAdvance(header));
        }
        for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
            QStringList texts;
            for (int column = 0; column < model->columnCount(); ++column) {
                const QString text = model->index(row, column, list->rootIndex()).data().toString();
                texts << text;
                if (column > 0) {
                    // Collected here and judged after the dialog has closed, so one narrow column
                    // does not cut the inspection short.
                    fits.emplace_back(text, list->header()->sectionSize(column) >= metrics.horizontalAdvance(text));
                }
            }
            // takeFirst removes the name, which becomes the key, before the assignment copies the
            // list. The stored row therefore holds size, type and date at 0, 1 and 2.
            rows[texts.takeFirst()] = texts;
        }
        auto* places = dialog->findChild<QAbstractItemView*>(QStringLiteral("sidebar"));
        ASSERT_NE(places, nullptr);
        for (int row = 0; row < places->model()->rowCount(); ++row) {
            const QModelIndex place = places->model()->index(row, 0);
            // The sidebar has no columns, so each place is measured by its size hint, which also
            // covers the icon, against the visible width.
            fits.emplace_back(place.data().toString(),
                              places->viewport()->width() >= places->sizeHintForIndex(place).width());
        }
        for (const auto* button : dialog->findChildren<QAbstractButton*>()) {
            // Buttons that show only an icon carry their wording in the tooltip.
            labels << (button->text().isEmpty() ? button->toolTip() : button->text());
        }
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(AskSaveFileName(request).has_value());

    EXPECT_EQ(headers, QStringList({QStringLiteral("サイズ"), QStringLiteral("タイプ"), QStringLiteral("更新日")}));
    ASSERT_EQ(rows.size(), 2u);
    const QStringList folder = rows[QStringLiteral("前年度")];
    const QStringList xml = rows[QStringLiteral("連動.xml")];
    // Looking up a name that is not in the map adds an empty list, so the sizes are checked before
    // the entries are used.
    ASSERT_EQ(folder.size(), 3);
    ASSERT_EQ(xml.size(), 3);
    EXPECT_EQ(folder[1], QStringLiteral("ファイル フォルダー"));
    EXPECT_EQ(xml[0], QStringLiteral("4.9 KB"));
    // Year, month and day with leading zeros, an hour of one or two digits, then minutes.
    const QRegularExpression japaneseDate(QStringLiteral("^\\d{4}/\\d{2}/\\d{2} \\d{1,2}:\\d{2}$"));
    EXPECT_TRUE(japaneseDate.match(folder[2]).hasMatch()) << folder[2].toStdString();
    EXPECT_TRUE(japaneseDate.match(xml[2]).hasMatch()) << xml[2].toStdString();
    for (const QString& label : {QStringLiteral("保存(&S)"), QStringLiteral("キャンセル"), QStringLiteral("戻る"),
                                 QStringLiteral("新しいフォルダの作成"), QStringLiteral("詳細表示")}) {
        EXPECT_TRUE(labels.contains(label)) << label.toStdString() << " in " << labels.join('|').toStdString();
    }
    for (const auto& [text, fitted] : fits) {
        EXPECT_TRUE(fitted) << text.toStdString();
    }
    char number[16];
    std::snprintf(number, sizeof number, "%.1f", 1.5);
    EXPECT_STREQ(number, "1.5");
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
}

TEST(QtInputServiceTest, NameFiltersOfDescriptionAndPatternPairs)
{
    // The semicolons between patterns become blanks, as Qt's name filters want them. An empty
    // description leaves the bare pattern, while a description without a pattern, or an empty
    // filter, gives no entry.
    const struct
    {
        const char* filter;
        QStringList expected;
    } cases[] = {
        {"中間ﾌｧｲﾙ (*.xml)|*.XML", {QStringLiteral("中間ﾌｧｲﾙ (*.XML)")}},
        {"画像|*.bmp;*.jpg|すべて(*.*)|*.*", {QStringLiteral("画像 (*.bmp *.jpg)"), QStringLiteral("すべて (*.*)")}},
        {"|*.txt", {QStringLiteral("*.txt")}},
        {"説明だけ", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NameFiltersOf(QString::fromUtf8(c.filter)), c.expected) << c.filter;
    }
}

TEST(QtInputServiceTest, ComputerChoiceReturnsTheChosenNameOrNothing)
{
    const QStringList computers = {QStringLiteral("server1"), QStringLiteral("desk2")};
    {
        // An empty title makes the dialog use its standard wording.
        ComputerChoiceDialog dialog(QString(), computers);
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("lblTitle"))->text(),
                  QStringLiteral("コンピュータを選択して下さい"));
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("lstComputers"));
        list->setCurrentRow(1);
        EXPECT_EQ(dialog.Chosen(), QStringLiteral("desk2"));
    }
    {
        ComputerChoiceDialog dialog(QStringLiteral("サーバーのコンピュータを選択して下さい。"), {});
        // With nothing to choose from, Chosen is empty and OK is disabled, so the dialog cannot be
        // accepted without a name.
        EXPECT_FALSE(dialog.Chosen().has_value());
        EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("btnOK"))->isEnabled());
    }
    QtInputService input;
    QString title;
    AnswerNextDialog([&](QWidget* dialog) {
        title = dialog->findChild<QLabel*>(QStringLiteral("lblTitle"))->text();
        // OK is clicked without selecting anything, so a row has to be selected already when the
        // dialog opens.
        dialog->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    });
    const std::optional<QString> chosen = ChooseComputer();
    EXPECT_EQ(title, QStringLiteral("コンピュータを選択して下さい"));
    // This computer comes first.
    ASSERT_TRUE(chosen.has_value());
    // The name differs from machine to machine, so only its presence is checked.
    EXPECT_FALSE(chosen->isEmpty());

    AnswerNextDialog([&](QWidget* dialog) { dialog->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click(); });
    EXPECT_FALSE(ChooseComputer(QStringLiteral("別の題")).has_value());
}

TEST(DialogFontTest, WindowsFacesAreTheIpaFontsAndTheSettingsChoiceNeedsAnInstalledFace)
{
    InstallJapaneseFonts();
    // Compared in lower case, so the check depends on the family chosen and not on how its name is
    // capitalised.
    EXPECT_EQ(QFont::substitute(kProportionalGothic).toLower(), QStringLiteral("ipapgothic"));
    EXPECT_EQ(QFont::substitute(kFixedGothic).toLower(), QStringLiteral("ipagothic"));
    // QFontInfo tells which face was really matched, whereas QFont would repeat the name that was
    // asked for, installed or not.
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), QStringLiteral("IPAPGothic"));
    // Japanese text is drawn with real glyphs, not boxes.
    EXPECT_TRUE(QFontMetrics(QApplication::font()).inFont(QChar(0x9023))); // 連

    // The third argument is the style: 1 gives bold here, and 2 gives italic in the call below.
    ASSERT_TRUE(ChooseDialogFont(kFixedGothic, 11, 1, 128));
    EXPECT_EQ(QFontInfo(DialogFont()).family(), QStringLiteral("IPAGothic"));
    EXPECT_EQ(DialogFont().pointSize(), 11);
    EXPECT_TRUE(DialogFont().bold());
    EXPECT_FALSE(DialogFont().italic());
    ASSERT_TRUE(ChooseDialogFontFromSettings("IPAPGothic", 10, 2, 1));
    EXPECT_TRUE(DialogFont().italic());
    EXPECT_FALSE(DialogFont().bold());

    // Not installed, blank, or the first family of the list: the font stays.
    const QFont before = DialogFont();
    EXPECT_FALSE(ChooseDialogFont(QStringLiteral("No Such Face"), 12, 0, 1));
    EXPECT_FALSE(ChooseDialogFont(QStringLiteral("  "), 12, 0, 1));
    EXPECT_FALSE(ChooseDialogFont(QFontDatabase::families().constFirst(), 12, 0, 1));
    // None of the three refusals may have changed the size or style either, so the whole font is
    // compared.
    EXPECT_EQ(DialogFont(), before);
    // The font chosen above outlives this case, so the installation is run once more at the end.
    InstallJapaneseFonts();
}

TEST(WindowFunctionsTest, MeasuresFindsFrontsAndFlushes)
{
    const QFont font = QApplication::font();
    const int width = TextWidth(QStringLiteral("連動ﾃﾞｰﾀ"), font);
    EXPECT_GT(width, 0);
    // The scaled width is cut to whole pixels, not rounded: 51 * 1.3 = 66.3 gives 66.
    EXPECT_EQ(TextWidth(QStringLiteral("連動ﾃﾞｰﾀ"), font, 1.3), static_cast<int>(width * 1.3));
    EXPECT_EQ(TextWidth(QString(), font, 2.0), 0);

    const WindowMetrics metrics = CurrentWindowMetrics();
    // The values depend on the style and font in use, so only lower bounds are checked: a caption
    // or a menu has to hold one line of text.
    EXPECT_GE(metrics.CaptionHeight, QFontMetrics(font).height());
    EXPECT_GE(metrics.MenuHeight, QFontMetrics(font).height());
    EXPECT_GT(metrics.FrameHeight, 0);

    QWidget window;
    window.setObjectName(QStringLiteral("TForm1"));
    window.setWindowTitle(QStringLiteral("連動ﾃﾞｰﾀの作成"));
    window.show();
    // The first argument matches the object name or, as two lines below, the class name; the
    // second matches the title. An empty argument does not count, both must fit when both are
    // given, and two empty ones find nothing.
    EXPECT_EQ(FindWindowByName(QStringLiteral("TForm1"), QString()), &window);
    EXPECT_EQ(FindWindowByName(QString(), QStringLiteral("連動ﾃﾞｰﾀの作成")), &window);
    EXPECT_EQ(FindWindowByName(QStringLiteral("QWidget"), QStringLiteral("連動ﾃﾞｰﾀの作成")), &window);
    EXPECT_EQ(FindWindowByName(QStringLiteral("TForm1"), QStringLiteral("other")), nullptr);
    EXPECT_EQ(FindWindowByName(QString(), QString()), nullptr);
    EXPECT_EQ(FindWindowByName(QStringLiteral("desktop"), QString()), nullptr);

    BringToFront(&window);
    // Activation arrives as an event after the call, so it is waited for and not read at once.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));

    // A click that arrived while the window was busy does not act afterwards.
    auto* button = new QPushButton(QStringLiteral("OK"), &window);
    // A child added to a window that is already visible stays hidden until it is shown itself.
    button->show();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    const QPoint centre = button->rect().center();
    // Posted and not sent, so the press and the release wait in the queue as a user's click does
    // while the program is busy. It takes both to make a click.
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, centre, button->mapToGlobal(centre),
                                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, centre, button->mapToGlobal(centre),
                                                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    // Called with the window although the events are addressed to the button, so flushing has to
    // reach the window's children too.
    FlushInput(&window);
    // Delivers whatever is still queued; without this the count would be 0 even if nothing had
    // been flushed.
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 0);
}

} // namespace
} // namespace rendo
