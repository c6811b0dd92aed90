#include "ShowCommaLines.h"

namespace rendo {

void ShowCommaLines(const QString& text, MessageKind kind)
{
    constexpr qsizetype kCapacity = 51;
    QString rest = text;
    const qsizetype comment = rest.indexOf(QStringLiteral("//"));
    if (comment >= 0) {
        rest.truncate(comment);
    }
    // An empty text still shows its one (empty) line.
    QString lines = rest.isEmpty() ? QStringLiteral("\r") : QString();
    qsizetype pieces = 0;
    while (!rest.isEmpty()) {
        const qsizetype comma = rest.indexOf(QChar(','));
        if (comma < 0 || pieces == kCapacity - 1) {
            lines += rest + QChar('\r');
            break;
        }
        lines += rest.left(comma) + QChar('\r');
        rest.remove(0, comma + 1);
        ++pieces;
        if (rest.isEmpty()) {
            // A trailing comma leaves one empty last piece.
            lines += QChar('\r');
        }
    }
    ShowMessage(kind, lines, mbOK);
}

} // namespace rendo
