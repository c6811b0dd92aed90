/*
 * Prints a message to standard error with a label for its kind and returns the default result for
 * its buttons without waiting for input.
 */
#include "ConsoleMessageService.h"

#include <cstdio>

namespace rendo {

int ConsoleMessageService::show(MessageKind kind, const QString& text, MessageButtons buttons)
{
    const char* label = "情報";
    switch (kind) {
    case MessageKind::Information:
        break;
    case MessageKind::Warning:
        label = "警告";
        break;
    case MessageKind::Error:
        label = "エラー";
        break;
    case MessageKind::Confirmation:
        label = "確認";
        break;
    }
    QString lines = text;
    // The pair is replaced first; in the other order each CR LF would become two line breaks.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
    std::fprintf(stderr, "[%s] %s\n", label, lines.toUtf8().constData());
    std::fflush(stderr);
    return DefaultResultOf(buttons);
}

} // namespace rendo
