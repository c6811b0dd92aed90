/*
 * Stores each request before looking at its queue, so requests that find no answer are recorded
 * too.
 */
#include "RecordingInputService.h"

namespace rendo {

RecordingInputService::RecordingInputService()
{
    InputService::install(this);
}

RecordingInputService::~RecordingInputService()
{
    // Brings back the refusing service, not one that was installed before this object.
    InputService::install(nullptr);
}

InputAnswer RecordingInputService::ask(const InputRequest& request)
{
    m_requests.push_back(request);
    if (m_answers.empty()) {
        return {};
    }
    // Copied, because pop_front() destroys the element that front() refers to.
    InputAnswer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

std::optional<QString> RecordingInputService::askSaveFile(const SaveFileRequest& request)
{
    m_fileRequests.push_back(request);
    if (m_files.empty()) {
        return std::nullopt;
    }
    const InputAnswer answer = m_files.front();
    m_files.pop_front();
    // A queued cancel becomes nullopt, while an accepted empty text is returned as an empty
    // string.
    if (!answer.accepted) {
        return std::nullopt;
    }
    return answer.text;
}

std::optional<QString> RecordingInputService::chooseComputer(const QString& title)
{
    m_computerTitles.push_back(title);
    if (m_computers.empty()) {
        return std::nullopt;
    }
    const InputAnswer answer = m_computers.front();
    m_computers.pop_front();
    if (!answer.accepted) {
        return std::nullopt;
    }
    return answer.text;
}

} // namespace rendo
