#include "util/RecordingMessageService.h"
#include "util/ShowCommaLines.h"
#include "util/TMessage2InfoRec.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace rendo {
namespace {

TEST(MessageServiceTest, RecordsAndAnswersFromTheQueueThenWithTheFirstButton)
{
    RecordingMessageService messages;
    messages.setNextAnswer(mrNo);
    EXPECT_EQ(ShowMessage(MessageKind::Confirmation, QStringLiteral("続けますか？"), mbYes | mbNo), mrNo);
    EXPECT_EQ(ShowMessage(MessageKind::Confirmation, QStringLiteral("もう一度"), mbYes | mbNo), mrYes);
    EXPECT_EQ(ShowMessage(MessageKind::Error, QStringLiteral("x")), mrOk);
    ASSERT_EQ(messages.shown().size(), 3u);
    EXPECT_EQ(messages.shown()[0].kind, MessageKind::Confirmation);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("続けますか？"));
    EXPECT_EQ(messages.shown()[2].buttons, static_cast<MessageButtons>(mbOK));
}

TEST(MessageServiceTest, ShowCommaLinesPutsEachPieceOnALine)
{
    struct Case
    {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"a,b,,c", "a\rb\r\rc\r"},
        {"削除できません。<x> ", "削除できません。<x> \r"},
        {"x // comment, more", "x \r"},
        {"a,", "a\r\r"},
        {"", "\r"},
        {"// only a comment", "\r"},
    };
    for (const auto& c : cases) {
        RecordingMessageService messages;
        ShowCommaLines(QString::fromUtf8(c.text), MessageKind::Error);
        ASSERT_EQ(messages.shown().size(), 1u) << c.text;
        EXPECT_EQ(messages.shown()[0].text, QString::fromUtf8(c.shown)) << c.text;
        EXPECT_EQ(messages.shown()[0].kind, MessageKind::Error);
        EXPECT_EQ(messages.shown()[0].buttons, static_cast<MessageButtons>(mbOK));
    }
}

TEST(MessageServiceTest, ShowCommaLinesKeepsTheRestOnTheLastOfFiftyOneLines)
{
    QString text;
    for (int i = 0; i < 60; ++i) {
        text += QString::number(i) + QChar(',');
    }
    RecordingMessageService messages;
    ShowCommaLines(text, MessageKind::Error);
    const QStringList lines = messages.shown().at(0).text.split(QChar('\r'));
    // 51 lines and the empty text after the last CR.
    ASSERT_EQ(lines.size(), 52);
    EXPECT_EQ(lines[49], QStringLiteral("49"));
    EXPECT_TRUE(lines[50].startsWith(QStringLiteral("50,51,")));
}

} // namespace
} // namespace rendo

namespace rendo {
namespace {

TEST(Message2InfoTest, InitPresetsEachKind)
{
    const struct
    {
        int kind;
        int storedKind;
        const char* title;
        Message2Buttons buttons;
    } cases[] = {
        {0, 0, "警告", Message2Bit(Message2Button::OK)},
        {1, 1, "エラー", Message2Bit(Message2Button::OK)},
        {2, 2, "情報", Message2Bit(Message2Button::OK)},
        {3, 3, "確認",
         static_cast<Message2Buttons>(Message2Bit(Message2Button::OK) | Message2Bit(Message2Button::Cancel))},
        {7, 4, "", Message2Bit(Message2Button::OK)},
    };
    for (const auto& c : cases) {
        TMessage2InfoRec info;
        info.MessageNo = 9;
        info.Lines[4].Text = QStringLiteral("残り");
        info.AgreeMode = 1;
        InitMessage2Info(c.kind, info);
        EXPECT_EQ(info.Kind, c.storedKind);
        EXPECT_EQ(info.Title, QString::fromUtf8(c.title));
        EXPECT_EQ(info.Buttons, c.buttons);
        EXPECT_EQ(info.MessageNo, 0u);
        EXPECT_TRUE(info.Lines[4].Text.isEmpty());
        EXPECT_EQ(info.AgreeMode, 0);
    }
}

TEST(Message2InfoTest, ShownButtonsAreTheFirstThreeKindsInOrder)
{
    std::array<Message2Button, 3> shown{};
    const Message2Buttons four = Message2Bit(Message2Button::Cancel) | Message2Bit(Message2Button::OK) |
                                 Message2Bit(Message2Button::No) | Message2Bit(Message2Button::Yes);
    ASSERT_EQ(Message2ShownButtons(four, shown), 3);
    EXPECT_EQ(shown[0], Message2Button::Yes);
    EXPECT_EQ(shown[1], Message2Button::No);
    EXPECT_EQ(shown[2], Message2Button::OK);
    EXPECT_EQ(Message2ShownButtons(0, shown), 0);
    EXPECT_EQ(Message2ButtonCaption(Message2Button::Cancel), QStringLiteral("ｷｬﾝｾﾙ(&C)"));
    EXPECT_EQ(Message2ButtonResult(Message2Button::YesToAll), 10);
    EXPECT_EQ(Message2ButtonResult(Message2Button::Help), 0);
}

TEST(Message2InfoTest, ClipboardTextHasTheTitleBetweenSeparatorsAndAllTenLines)
{
    TMessage2InfoRec info;
    InitMessage2Info(3, info);
    info.Lines[0].Text = QStringLiteral("一");
    info.Lines[1].Text = QStringLiteral("二");
    info.Lines[2].Text = QStringLiteral("三");
    const QString separator = QString(27, QLatin1Char('-'));
    EXPECT_EQ(Message2ClipboardText(info),
              separator + "\r\n確認\r\n" + separator + "\r\n一\r\n二\r\n三\r\n" + QStringLiteral("\r\n").repeated(7));
}

TEST(Message2InfoTest, ServicesShowThePredefinedMessageAndAnswer)
{
    {
        // A recording service keeps the whole record and answers with the first button.
        RecordingMessageService messages;
        TMessage2InfoRec info;
        info.MessageNo = 4113;
        EXPECT_EQ(ShowMessage2(info), mrOk);
        ASSERT_EQ(messages.shownMessage2().size(), 1u);
        EXPECT_EQ(messages.shownMessage2()[0].Title, QStringLiteral("情報"));
        EXPECT_EQ(messages.shownMessage2()[0].Lines[2].Text,
                  QStringLiteral("[データの更新: 禁止する]項目のチェックを外してください。"));

        TMessage2InfoRec consent;
        InitMessage2Info(3, consent);
        consent.AgreeMode = 1;
        consent.AgreeCaption = QStringLiteral("同意する");
        messages.setNextConsent(true);
        messages.setNextAnswer(mrCancel);
        EXPECT_EQ(ShowMessage2(consent), mrCancel);
        EXPECT_TRUE(consent.AgreeChecked);
    }
    {
        // Any other service shows the non-empty lines as one text.
        struct PlainService : MessageService
        {
            int show(MessageKind kind, const QString& text, MessageButtons buttons) override
            {
                shownKind = kind;
                shownText = text;
                shownButtons = buttons;
                return mrNo;
            }
            MessageKind shownKind = MessageKind::Information;
            QString shownText;
            MessageButtons shownButtons = 0;
        } plain;
        MessageService::install(&plain);
        TMessage2InfoRec info;
        InitMessage2Info(0, info);
        info.Buttons = Message2Bit(Message2Button::Yes) | Message2Bit(Message2Button::No);
        info.Lines[0].Text = QStringLiteral("上");
        info.Lines[3].Text = QStringLiteral("下");
        EXPECT_EQ(ShowMessage2(info), mrNo);
        MessageService::install(nullptr);
        EXPECT_EQ(plain.shownKind, MessageKind::Warning);
        EXPECT_EQ(plain.shownText, QStringLiteral("上\r下"));
        EXPECT_EQ(plain.shownButtons, static_cast<MessageButtons>(mbYes | mbNo));
    }
}

} // namespace
} // namespace rendo
