#include "FixedAnswerInputService.h"

namespace rendo {

InputAnswer FixedAnswerInputService::ask(const InputRequest&)
{
    m_asked = true;
    if (!m_answer) {
        return InputAnswer{};
    }
    return InputAnswer{true, *m_answer};
}

} // namespace rendo
