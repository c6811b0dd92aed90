#include "TestExitCode.h"
#include "ui/JapaneseDesktop.h"

#include <QApplication>
#include <gtest/gtest.h>

// Widget tests need an application object; they run on the offscreen platform, also while
// CTest lists the cases (the case settings do not apply then).
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    rendo::InstallJapaneseDesktop();
    ::testing::InitGoogleTest(&argc, argv);
    return rendo::TestExitCode(RUN_ALL_TESTS());
}
