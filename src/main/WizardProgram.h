#pragma once

#include <QStringList>
#include <functional>
#include <string>

namespace rendo {

class ProgramStartup;
class TForm1;
class TerminationWatch;
struct TWizardCommandLine;

// The wizard program from its entry to its end, without the application object and the
// services, which the caller installs (the real program: the Qt dialogs; tests: recording
// services): the single-instance guard, the command line, the main window's creation and
// initialisation, the message loop and the end code, which is the process exit status.
class WizardProgram
{
public:
    // programPath: the program file ("AppInfo.ini" lies beside it); arguments: the command line
    // after the program name.
    WizardProgram(std::string programPath, QStringList arguments);

    // Runs the program; returns the end code (0 written, 1 cancelled, 2 failed).
    int Run();

    // Called with the main window once it is shown and before the loop runs (tests drive it).
    std::function<void(TForm1&)> OnWindowShown;

    // The hooks and settings every windowed program installs before its windows: the window
    // measurement, the operator's dialog font, the data selection process.
    static void InstallWindowServices();

private:
    // The main window from its creation to its end; the end code.
    int RunWindow(ProgramStartup& startup, const TWizardCommandLine& commandLine, TerminationWatch& watch);

    std::string m_programPath;
    QStringList m_arguments;
};

} // namespace rendo
