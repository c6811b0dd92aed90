// mirabos-rendo: the link wizard. No argument (started by a user), or one argument of four comma
// fields from the program that starts it. The exit status is the end code: 0 the file was
// written, 1 cancelled (also when ended by SIGINT, SIGTERM or SIGHUP), 2 failed.

#include "MachinePlacesHelp.h"
#include "ProgramVersion.h"
#include "TEndCode.h"
#include "TerminationSignals.h"
#include "WizardProgram.h"
#include "data/firebird/FbEnvironment.h"
#include "platform/MachineLayout.h"
#include "platform/SystemFolders.h"
#include "ui/JapaneseDesktop.h"
#include "ui/ProgramIcon.h"
#include "ui/QtInputService.h"
#include "ui/QtMessageService.h"

#include <QApplication>
#include <cstdio>
#include <cstring>
#include <exception>

namespace {

const char* const kUsage = "使い方: mirabos-rendo [WINDOW,MESSAGE,PARAMETER,FILE]\n"
                           "  引数なし: 利用者が起動したウィザード\n"
                           "  引数一つ: 呼び出し元のウィンドウ、終了時に送るメッセージとそのパラメータ、"
                           "中間ファイルのパス\n"
                           "終了コード: 0 中間ファイルを作成した、1 キャンセル、2 失敗。\n";

} // namespace

int main(int argc, char** argv)
{
    using namespace rendo;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            const QByteArray places = MachinePlacesHelp(ProgramFolder() + "/mirabos-rendo").toUtf8();
            std::printf("\n%s\n", places.constData());
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("mirabos-rendo %s\n", kProgramVersion);
            return 0;
        }
    }
    // Before anything starts a thread or opens a database.
    TerminationSignals::Install();
    // Before Qt looks for its runtime folder, which it does while the application is made.
    MachineLayout::provideRuntimeFolder();
    int status = TEndCode::Failed;
    try {
        QApplication application(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        InstallJapaneseDesktop();
        // The installed icon (hicolor theme); nothing when the program runs from a build tree.
        QApplication::setWindowIcon(ProgramIcon(QStringLiteral("mirabos-rendo")));
        // Both install themselves for their lifetime.
        QtMessageService messages;
        QtInputService input;
        try {
            WizardProgram program(ProgramFolder() + "/mirabos-rendo", QApplication::arguments().mid(1));
            status = program.Run();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "mirabos-rendo: %s\n", error.what());
            ShowMessage(MessageKind::Error, QString::fromUtf8(error.what()), mbOK);
            status = TEndCode::Failed;
        }
        FbEnvironment::shutdown();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "mirabos-rendo: %s\n", error.what());
        status = TEndCode::Failed;
    } catch (...) {
        std::fprintf(stderr, "mirabos-rendo: 予期しないエラーが発生しました。\n");
        status = TEndCode::Failed;
    }
    return status;
}
