#include "FixedAnswerInputService.h"

namespace rendo {

InputAnswer FixedAnswerInputService::ask(const InputRequest&)
{
    m_asked = true;
    if (!m_answer || m_used) {
        return InputAnswer{};
    }
    m_used = true;
    return InputAnswer{true, *m_answer};
}

} // namespace rendo
