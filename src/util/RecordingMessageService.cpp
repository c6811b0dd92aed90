#include "RecordingMessageService.h"

namespace rendo {

RecordingMessageService::RecordingMessageService()
{
    MessageService::install(this);
}

RecordingMessageService::~RecordingMessageService()
{
    MessageService::install(nullptr);
}

int RecordingMessageService::show(MessageKind kind, const QString& text, MessageButtons buttons)
{
    m_shown.push_back({kind, text, buttons});
    if (m_answers.empty()) {
        return DefaultResultOf(buttons);
    }
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

} // namespace rendo
