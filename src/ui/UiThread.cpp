/*
 * Compares the calling thread with the application object's own thread.
 */
#include "UiThread.h"

namespace rendo {

bool OnUiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app == nullptr || QThread::currentThread() == app->thread();
}

} // namespace rendo
