#pragma once

#include <QString>
#include <functional>
#include <string>
#include <string_view>

namespace rendo {

// The program's environment, set up in two phases at start-up. Phase A (while the main
// window is created) reads the product description beside the program into AppInfo() and
// copies it into the shared settings; phase B (the initialisation after it) finds the
// machine's places, creates the application's folders and reads the system settings file,
// writing its defaults first when there is none. Every value lands in Shared().
class AppEnvironment
{
public:
    // The menu, caption and frame heights of the windows; a windowed program installs its
    // measurement before phase B, a program without windows leaves the heights at 0.
    struct WindowHeights
    {
        int menu = 0;
        int caption = 0;
        int frame = 0;
    };
    static void SetWindowMeasurement(std::function<WindowHeights()> measure);

    // programPath: the program file; "AppInfo.ini" lies beside it.
    explicit AppEnvironment(std::string programPath);

    // Phase A. On failure the error message has been shown and the program must end.
    bool RunPhaseA();
    // The installed accounting product's version (found) against the one the export needs
    // (required). When refused, the error message has been shown and the program must end.
    bool CheckInstalledVersion(std::string_view found, std::string_view required) const;
    // The accounting product must be installed: its maker's key (AppInfo RegKey) is in the machine
    // registry file. Runs before anything is made on the machine; when refused, the message naming
    // where the program looked and the sample builder has been shown and the program must end.
    bool CheckInstallationFound() const;
    // Phase B. failureMessage holds the caller's preset text; a check of this phase that
    // fails replaces it with its own. False when the set-up stopped: the caller shows
    // failureMessage and ends the program.
    bool RunPhaseB(QString& failureMessage);

    // "アプリケーションの初期設定がおこなわれていないため\r%sを終了します。" with the program name.
    static QString InitialSettingsMissingMessage();
    // The name the start-up messages show while the framework's program name is still empty (it is
    // set only when the main window first shows); empty unless a program sets one.
    static void SetStartupName(const QString& name);
    // The framework's program name, or the start-up name while that is empty.
    static QString ProgramNameForMessages();

private:
    std::string m_programPath;
};

} // namespace rendo
