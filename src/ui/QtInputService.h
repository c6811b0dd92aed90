#pragma once

#include "util/InputService.h"

#include <QStringList>

namespace rendo {

// The windowed program's input: the input box TInputDlgBox, the save dialog and the
// computer-choice dialog. Callable from a worker thread (the dialog then runs on the
// user-interface thread while the worker waits). Installs itself for its lifetime.
class QtInputService : public InputService
{
public:
    QtInputService();
    ~QtInputService() override;
    QtInputService(const QtInputService&) = delete;
    QtInputService& operator=(const QtInputService&) = delete;

    InputAnswer ask(const InputRequest& request) override;
    std::optional<QString> askSaveFile(const SaveFileRequest& request) override;
    std::optional<QString> chooseComputer(const QString& title) override;
};

// A filter of description and pattern pairs ("中間ﾌｧｲﾙ (*.xml)|*.XML|すべてのﾌｧｲﾙ(*.*)|*.*") as the
// name filters of a file dialog: each description without its own "(...)" tail, followed by its
// patterns in parentheses ("中間ﾌｧｲﾙ (*.XML)"). Patterns separated by ";" are kept.
QStringList NameFiltersOf(const QString& filter);

} // namespace rendo
