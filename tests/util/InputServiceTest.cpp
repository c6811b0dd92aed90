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
}

} // namespace
} // namespace rendo
