#pragma once

#include "util/MessageService.h"

class QWidget;

namespace rendo {

// The windowed program's messages: the standard message dialog with the Japanese captions
// ("OK", "キャンセル", "はい", "いいえ" ...) and the structured message box. Callable from a
// worker thread (a step behind the progress dialog): the dialog then runs on the
// user-interface thread while the worker waits. Installs itself for its lifetime.
class QtMessageService : public MessageService
{
public:
    QtMessageService();
    ~QtMessageService() override;
    QtMessageService(const QtMessageService&) = delete;
    QtMessageService& operator=(const QtMessageService&) = delete;

    int show(MessageKind kind, const QString& text, MessageButtons buttons) override;
    int showMessage2(TMessage2InfoRec& info) override;

    // The standard dialog's caption for a kind ("情報", "警告", "エラー", "確認").
    static QString TitleOf(MessageKind kind);
};

// The window a dialog belongs to: the active modal window, else the active window.
QWidget* DialogOwner();

} // namespace rendo
