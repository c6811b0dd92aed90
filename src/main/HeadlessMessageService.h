#pragma once

#include "util/MessageService.h"

namespace rendo {

// Messages of the headless exporter. Everything said before the export run is a refusal or
// an error and goes to standard error; during the run, information (the outcome, the notice)
// goes to standard output and the rest to standard error. A confirmation is answered with its
// first button.
class HeadlessMessageService : public MessageService
{
public:
    int show(MessageKind kind, const QString& text, MessageButtons buttons) override;
    void setExportRunning(bool running) { m_exportRunning = running; }

private:
    bool m_exportRunning = false;
};

// Prints a line of text for people, UTF-8, to the stream.
void PrintLine(std::FILE* stream, const QString& text);

} // namespace rendo
