/*
 * Records messages and answers them from queues; show() and showMessage2() share m_answers, so
 * answers are used up in call order across both.
 */
#include "RecordingMessageService.h"

#include <array>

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

int RecordingMessageService::showMessage2(TMessage2InfoRec& info)
{
    ApplyPredefinedMessage2(info);
    // The copy is taken before the consent is changed, so it holds the tick as the caller passed
    // it.
    m_shown2.push_back(info);
    const bool consentBox = info.AgreeMode != 0 && !info.AgreeCaption.trimmed().isEmpty();
    // A queued consent is used only by a message with a consent box; otherwise it waits for a
    // later one.
    if (consentBox && !m_consents.empty()) {
        info.AgreeChecked = m_consents.front();
        m_consents.pop_front();
    }
    if (!m_answers.empty()) {
        const int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    // shown[0] is read only when the count is above zero.
    std::array<Message2Button, 3> shown{};
    return Message2ShownButtons(info.Buttons, shown) > 0 ? Message2ButtonResult(shown[0]) : mrNone;
}

} // namespace rendo
