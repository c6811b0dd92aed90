// The smallest Qt Widgets program that shows a dialog with the title of the wizard's first
// window: the yardstick of the wizard's start-up (export-bench.sh starts both with the
// first-show probe and compares the times to their first window).
//
//     export-minimal-dialog [TITLE]       (default "ログイン")

#include <QApplication>
#include <QDialog>
#include <QString>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("ログイン"));
    dialog.show();
    return application.exec();
}
