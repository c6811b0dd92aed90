// mirabos-rendo: the link wizard. No argument (started by a user), or one argument of four comma
// fields from the program that starts it. The exit status is the end code: 0 the file was
// written, 1 cancelled, 2 failed.

#include "WizardProgram.h"
#include "data/FbEnvironment.h"
#include "platform/SystemFolders.h"
#include "ui/JapaneseDesktop.h"
#include "ui/QtInputService.h"
#include "ui/QtMessageService.h"

#include <QApplication>
#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    using namespace rendo;
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    InstallJapaneseDesktop();
    // Both install themselves for their lifetime.
    QtMessageService messages;
    QtInputService input;

    int status = 2;
    try {
        WizardProgram program(ProgramFolder() + "/mirabos-rendo", QApplication::arguments().mid(1));
        status = program.Run();
    } catch (const std::exception& error) {
        ShowMessage(MessageKind::Error, QString::fromUtf8(error.what()), mbOK);
        std::fprintf(stderr, "mirabos-rendo: %s\n", error.what());
    }
    FbEnvironment::shutdown();
    return status;
}
