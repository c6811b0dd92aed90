#pragma once

#include "util/InputService.h"

#include <optional>

namespace rendo {

// Answers every request with a text given in advance (the data set's password of a scripted
// run), so a wrong one is wrong at each try and reported as a mismatch, never as a cancel;
// without a text every request is cancelled.
class FixedAnswerInputService : public InputService
{
public:
    explicit FixedAnswerInputService(std::optional<QString> answer) : m_answer(std::move(answer)) {}
    InputAnswer ask(const InputRequest& request) override;
    // A new data set: nothing asked yet.
    void rearm() { m_asked = false; }
    // Something was asked since the last rearm (the data set has a password of its own).
    bool asked() const { return m_asked; }

private:
    std::optional<QString> m_answer;
    bool m_asked = false;
};

} // namespace rendo
