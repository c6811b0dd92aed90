#include "RecordingInputService.h"

namespace rendo {

RecordingInputService::RecordingInputService()
{
    InputService::install(this);
}

RecordingInputService::~RecordingInputService()
{
    InputService::install(nullptr);
}

InputAnswer RecordingInputService::ask(const InputRequest& request)
{
    m_requests.push_back(request);
    if (m_answers.empty()) {
        return {};
    }
    InputAnswer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

} // namespace rendo
