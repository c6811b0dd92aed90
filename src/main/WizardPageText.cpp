#include "WizardPageText.h"

#include <QPlainTextEdit>

namespace rendo {

void ShowAsPageText(QPlainTextEdit& memo)
{
    memo.setFrameShape(QFrame::NoFrame);
    memo.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo.setFocusPolicy(Qt::NoFocus);
    memo.viewport()->setAutoFillBackground(false);
    memo.setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
}

} // namespace rendo
