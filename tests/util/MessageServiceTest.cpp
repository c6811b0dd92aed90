#include "util/RecordingMessageService.h"
#include "util/ShowCommaLines.h"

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
