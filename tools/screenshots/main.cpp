// Writes a PNG of every window and dialog into a folder: the way to look at the windows
// without a display. Modal dialogs are opened through the real services and photographed
// while they wait for the user, as a user would see them.

#include "KitScreens.h"
#include "LogonScreens.h"
#include "PlaceScreens.h"
#include "ScreenshotWriter.h"
#include "SelectionScreens.h"
#include "WizardScreens.h"

#include "ui/ClipDecoderModule.h"
#include "ui/JapaneseDesktop.h"

#include <QApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: mirabos-rendo-screenshots DIR\n");
        return 2;
    }
    if (!QDir().mkpath(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 2;
    }
    rendo::InstallJapaneseDesktop();
    // This tool runs from its own folder, not the programs' where the clip decoder lies.
    rendo::ClipDecoderModule::UseFile(QStringLiteral(RENDO_CLIP_MODULE));
    rendo::ScreenshotWriter writer(QString::fromLocal8Bit(argv[1]));
    rendo::WriteKitScreens(writer);
    rendo::WriteLogonScreens(writer);
    rendo::WritePlaceScreens(writer);
    rendo::WriteSelectionScreens(writer);
    rendo::WriteWizardScreens(writer);
    std::printf("%d screenshots in %s\n", writer.count(), argv[1]);
    return writer.failures() == 0 ? 0 : 1;
}
