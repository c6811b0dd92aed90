#pragma once

#include "InputService.h"

#include <deque>
#include <vector>

namespace rendo {

// An input service for tests: records every request and answers from a queue (cancelled
// once the queue is empty, so a test never blocks). Installs itself for its lifetime.
class RecordingInputService : public InputService
{
public:
    RecordingInputService();
    ~RecordingInputService() override;
    RecordingInputService(const RecordingInputService&) = delete;
    RecordingInputService& operator=(const RecordingInputService&) = delete;

    InputAnswer ask(const InputRequest& request) override;

    void answerOk(const QString& text) { m_answers.push_back({true, text}); }
    void answerCancel() { m_answers.push_back({}); }
    const std::vector<InputRequest>& requests() const { return m_requests; }

private:
    std::deque<InputAnswer> m_answers;
    std::vector<InputRequest> m_requests;
};

} // namespace rendo
