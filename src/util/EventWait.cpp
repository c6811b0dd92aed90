#include "EventWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace rendo {
int WaitMs(int n)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < n) {
        if (QCoreApplication::instance()) {
            QCoreApplication::processEvents();
        }
        QThread::msleep(1);
    }
    return 1;
}

} // namespace rendo
