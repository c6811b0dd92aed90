#pragma once

#include "util/InputService.h"

#include <optional>

namespace rendo {

// Answers the first request with a text given in advance (the data set's password of a
// scripted run) and cancels every later one, so a wrong password ends at once instead of
// being offered three times.
class FixedAnswerInputService : public InputService
{
public:
    explicit FixedAnswerInputService(std::optional<QString> answer) : m_answer(std::move(answer)) {}
    InputAnswer ask(const InputRequest& request) override;
    // The answer is given again to the next request (the next data set).
    void rearm()
    {
        m_used = false;
        m_asked = false;
    }
    // Something was asked since the last rearm (the data set has a password of its own).
    bool asked() const { return m_asked; }

private:
    std::optional<QString> m_answer;
    bool m_used = false;
    bool m_asked = false;
};

} // namespace rendo
