#include "util/RecordingInputService.h"

#include <gtest/gtest.h>

namespace rendo {
namespace {

// Without an installed service nobody can answer: every request is refused, never accepted
// with an empty text, and a program without windows never waits.
TEST(InputServiceTest, RefusesWhenNothingIsInstalled)
{
    const InputRequest request =
        PasswordRequest(QStringLiteral("c"), QStringLiteral("p"), PromptColour::Normal, QStringLiteral("h"));
    {
        RecordingInputService input;
        input.answerOk(QStringLiteral("secret"));
        const InputAnswer answer = AskInput(request);
        EXPECT_TRUE(answer.accepted);
        EXPECT_EQ(answer.text, QStringLiteral("secret"));
        // The queue is spent: cancelled.
        EXPECT_FALSE(AskInput(request).accepted);
        EXPECT_EQ(input.requests().size(), 2u);
    }
    const InputAnswer answer = AskInput(request);
    EXPECT_FALSE(answer.accepted);
    EXPECT_TRUE(answer.text.isEmpty());
    EXPECT_FALSE(AskSaveFileName(SaveFileRequest{}).has_value());
    EXPECT_FALSE(ChooseComputer().has_value());
}

TEST(InputServiceTest, FileAndComputerAnswersComeFromTheirOwnQueues)
{
    RecordingInputService input;
    input.answerSaveFile(QStringLiteral("/tmp/a.xml"));
    input.answerSaveFile(std::nullopt);
    input.answerComputer(QStringLiteral("server1"));
    SaveFileRequest request;
    request.title = QStringLiteral("中間ﾌｧｲﾙの指定");
    EXPECT_EQ(AskSaveFileName(request), QStringLiteral("/tmp/a.xml"));
    EXPECT_FALSE(AskSaveFileName(request).has_value());
    EXPECT_FALSE(AskSaveFileName(request).has_value());
    EXPECT_EQ(ChooseComputer(QStringLiteral("題")), QStringLiteral("server1"));
    EXPECT_FALSE(ChooseComputer().has_value());
    ASSERT_EQ(input.saveFileRequests().size(), 3u);
    EXPECT_EQ(input.saveFileRequests()[0].title, QStringLiteral("中間ﾌｧｲﾙの指定"));
    EXPECT_EQ(input.computerTitles(), std::vector<QString>({QStringLiteral("題"), QString()}));
    EXPECT_TRUE(input.requests().empty());
}

} // namespace
} // namespace rendo
