#include "TestExitCode.h"
#include "ui/JapaneseDesktop.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Widget tests need an application object; they run on the offscreen platform, also while
// CTest lists the cases (the case settings do not apply then). Qt's own dialogs keep their
// sizes in the user's configuration folder: a folder of the run's own keeps the tests from
// changing the developer's and from seeing what another run left there.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QTemporaryDir configuration;
    if (configuration.isValid()) {
        qputenv("XDG_CONFIG_HOME", configuration.path().toLocal8Bit());
    }
    QApplication app(argc, argv);
    rendo::InstallJapaneseDesktop();
    ::testing::InitGoogleTest(&argc, argv);
    return rendo::TestExitCode(RUN_ALL_TESTS());
}
