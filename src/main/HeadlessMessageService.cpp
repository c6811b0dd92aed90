#include "HeadlessMessageService.h"

#include <cstdio>

namespace rendo {

void PrintLine(std::FILE* stream, const QString& text)
{
    std::fprintf(stream, "%s\n", text.toUtf8().constData());
    std::fflush(stream);
}

int HeadlessMessageService::show(MessageKind kind, const QString& text, MessageButtons buttons)
{
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
    while (lines.endsWith(QChar('\n'))) {
        lines.chop(1);
    }
    PrintLine(m_exportRunning && kind == MessageKind::Information ? stdout : stderr, lines);
    return DefaultResultOf(buttons);
}

} // namespace rendo
