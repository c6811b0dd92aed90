#include "WizardProgram.h"

#include "ProgramStartup.h"
#include "TForm1.h"
#include "TerminationSignals.h"
#include "WizardCommandLine.h"
#include "data/SysDef.h"
#include "selection/TDataSentakuBox.h"
#include "shell/AppEnvironment.h"
#include "shell/StartupGuard.h"
#include "ui/DialogFont.h"
#include "ui/ProgressRunner.h"
#include "ui/WindowFunctions.h"
#include "util/MessageService.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <exception>
#include <memory>
#include <unistd.h>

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

namespace {

// A terminating signal closes the program as the user would: open dialogs are dismissed and the
// window closed, so the data set is closed and the log-on row removed. The window refuses to
// close while the export runs on the worker; it is asked again until it goes. The database
// engine sets handlers of its own for these signals when it starts (which shut it down at once,
// under the open data set): ours are put back while the program runs.
struct TerminationWatch
{
    TerminationWatch(TForm1& form, QEventLoop& loop)
    {
        closer.setInterval(100);
        QObject::connect(&closer, &QTimer::timeout, [&form, &loop] {
            if (ProgressStepRunning()) {
                return;
            }
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal != &form) {
                if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                    dialog->reject();
                } else {
                    modal->close();
                }
            } else if (loop.isRunning()) {
                form.close();
            }
        });
        QObject::connect(&keeper, &QTimer::timeout, [] { TerminationSignals::Install(); });
        keeper.start(500);
        if (TerminationSignals::WakeDescriptor() >= 0) {
            signalWatch =
                std::make_unique<QSocketNotifier>(TerminationSignals::WakeDescriptor(), QSocketNotifier::Read);
            QObject::connect(signalWatch.get(), &QSocketNotifier::activated, [this] {
                char buffer[64];
                while (::read(TerminationSignals::WakeDescriptor(), buffer, sizeof buffer) > 0) {
                }
                closer.start();
            });
        }
    }

    QTimer closer;
    QTimer keeper;
    std::unique_ptr<QSocketNotifier> signalWatch;
};

} // namespace

int WizardProgram::Run()
{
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
    return RunWindow(startup, *commandLine);
}

int WizardProgram::RunWindow(ProgramStartup& startup, const TWizardCommandLine& commandLine)
{
    TForm1 form(startup, commandLine);
    QEventLoop loop;
    const TerminationWatch watch(form, loop);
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
