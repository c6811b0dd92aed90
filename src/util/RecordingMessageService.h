#pragma once

#include "MessageService.h"
#include "TMessage2InfoRec.h"

#include <deque>
#include <vector>

namespace rendo {

// A message service for tests: records every message and answers from a queue
// (the first button's result once the queue is empty). Structured messages are recorded
// whole, after a predefined message has been applied, and share the queue of answers.
// Installs itself for its lifetime.
class RecordingMessageService : public MessageService
{
public:
    struct Shown
    {
        MessageKind kind;
        QString text;
        MessageButtons buttons;
    };

    RecordingMessageService();
    ~RecordingMessageService() override;
    RecordingMessageService(const RecordingMessageService&) = delete;
    RecordingMessageService& operator=(const RecordingMessageService&) = delete;

    int show(MessageKind kind, const QString& text, MessageButtons buttons) override;
    int showMessage2(TMessage2InfoRec& info) override;

    void setNextAnswer(int modalResult) { m_answers.push_back(modalResult); }
    // The consent tick left by the next structured message that has a consent box.
    void setNextConsent(bool ticked) { m_consents.push_back(ticked); }
    const std::vector<Shown>& shown() const { return m_shown; }
    const std::vector<TMessage2InfoRec>& shownMessage2() const { return m_shown2; }
    void clear()
    {
        m_shown.clear();
        m_shown2.clear();
    }

private:
    std::deque<int> m_answers;
    std::deque<bool> m_consents;
    std::vector<Shown> m_shown;
    std::vector<TMessage2InfoRec> m_shown2;
};

} // namespace rendo
