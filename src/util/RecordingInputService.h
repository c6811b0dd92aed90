#pragma once

#include "InputService.h"

#include <deque>
#include <vector>

namespace rendo {

// An input service for tests: records every request and answers from a queue per kind
// (cancelled once the queue is empty, so a test never blocks). Installs itself for its lifetime.
class RecordingInputService : public InputService
{
public:
    RecordingInputService();
    ~RecordingInputService() override;
    RecordingInputService(const RecordingInputService&) = delete;
    RecordingInputService& operator=(const RecordingInputService&) = delete;

    InputAnswer ask(const InputRequest& request) override;
    std::optional<QString> askSaveFile(const SaveFileRequest& request) override;
    std::optional<QString> chooseComputer(const QString& title) override;

    void answerOk(const QString& text) { m_answers.push_back({true, text}); }
    void answerCancel() { m_answers.push_back({}); }
    // Answers of the save dialog and the computer choice; nothing: cancelled.
    void answerSaveFile(const std::optional<QString>& path)
    {
        m_files.push_back({path.has_value(), path.value_or(QString())});
    }
    void answerComputer(const std::optional<QString>& name)
    {
        m_computers.push_back({name.has_value(), name.value_or(QString())});
    }
    const std::vector<InputRequest>& requests() const { return m_requests; }
    const std::vector<SaveFileRequest>& saveFileRequests() const { return m_fileRequests; }
    const std::vector<QString>& computerTitles() const { return m_computerTitles; }

private:
    std::deque<InputAnswer> m_answers;
    std::deque<InputAnswer> m_files;
    std::deque<InputAnswer> m_computers;
    std::vector<InputRequest> m_requests;
    std::vector<SaveFileRequest> m_fileRequests;
    std::vector<QString> m_computerTitles;
};

} // namespace rendo
