#pragma once

#include "MessageService.h"

#include <deque>
#include <vector>

namespace rendo {

// A message service for tests: records every message and answers from a queue
// (the first button's result once the queue is empty). Installs itself for its lifetime.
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

    void setNextAnswer(int modalResult) { m_answers.push_back(modalResult); }
    const std::vector<Shown>& shown() const { return m_shown; }
    void clear() { m_shown.clear(); }

private:
    std::deque<int> m_answers;
    std::vector<Shown> m_shown;
};

} // namespace rendo
