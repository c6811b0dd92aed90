#include "WizardProgram.h"

#include "ProgramStartup.h"
#include "TForm1.h"
#include "TerminationSignals.h"
#include "TerminationWatch.h"
#include "WizardCommandLine.h"
#include "data/SysDef.h"
#include "selection/TDataSentakuBox.h"
#include "shell/AppEnvironment.h"
#include "shell/StartupGuard.h"
#include "ui/DialogFont.h"
#include "ui/WindowFunctions.h"
#include "util/MessageService.h"

#include <QApplication>
#include <QEventLoop>
#include <exception>

namespace rendo {

WizardProgram::WizardProgram(std::string programPath, QStringList arguments)
    : m_programPath(std::move(programPath)), m_arguments(std::move(arguments))
{
}

void WizardProgram::InstallWindowServices()
{
    AppEnvironment::SetWindowMeasurement([] {
        const WindowMetrics metrics = CurrentWindowMetrics();
        return AppEnvironment::WindowHeights{metrics.MenuHeight, metrics.CaptionHeight, metrics.FrameHeight};
    });
    SetDialogFontReceiver(ChooseDialogFontFromSettings);
    RegisterDataSentakuBox();
}

int WizardProgram::Run()
{
    // From the first dialog on: a start-up refusal waiting for its OK must not make the program
    // deaf to a request to end.
    TerminationWatch watch;
    StartupGuard guard;
    if (!guard.acquire()) {
        return TForm1::kFailed;
    }
    // Until the window first shows, the framework's program name is empty; the start-up messages
    // name the wizard by its title meanwhile.
    AppEnvironment::SetStartupName(QStringLiteral("連動ﾃﾞｰﾀの作成"));
    InstallWindowServices();

    const std::optional<TWizardCommandLine> commandLine = ParseWizardCommandLine(m_arguments);
    if (!commandLine) {
        ShowMessage(MessageKind::Error,
                    QStringLiteral("不正な引数が渡されました。\r\rアプリケーションを強制終了します。"), mbOK);
        return TForm1::kFailed;
    }
    ProgramStartup startup(m_programPath);
    return RunWindow(startup, *commandLine, watch);
}

int WizardProgram::RunWindow(ProgramStartup& startup, const TWizardCommandLine& commandLine, TerminationWatch& watch)
{
    TForm1 form(startup, commandLine);
    QEventLoop loop;
    watch.WatchWindow(form, loop);
    if (!form.FormCreate() || !form.Initialise()) {
        return form.EndCodeValue();
    }
    QObject::connect(&form, &TForm1::closed, &loop, &QEventLoop::quit);
    QApplication::processEvents();
    QApplication::restoreOverrideCursor();
    form.show();
    if (OnWindowShown) {
        OnWindowShown(form);
    }
    if (form.isVisible() && TerminationSignals::Received() == 0) {
        loop.exec();
    } else if (form.isVisible()) {
        form.close();
    }
    return form.EndCodeValue();
}

} // namespace rendo
