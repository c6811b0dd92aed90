#include "TerminationWatch.h"

#include "TerminationSignals.h"
#include "ui/ProgressRunner.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QWidget>
#include <unistd.h>

namespace rendo {

TerminationWatch::TerminationWatch()
{
    m_closer.setInterval(100);
    QObject::connect(&m_closer, &QTimer::timeout, [this] { closeSomething(); });
    QObject::connect(&m_keeper, &QTimer::timeout, [] { TerminationSignals::Install(); });
    m_keeper.start(500);
    const int wake = TerminationSignals::WakeDescriptor();
    if (wake >= 0) {
        m_signalWatch = std::make_unique<QSocketNotifier>(wake, QSocketNotifier::Read);
        QObject::connect(m_signalWatch.get(), &QSocketNotifier::activated, [this, wake] {
            char buffer[64];
            while (::read(wake, buffer, sizeof buffer) > 0) {
            }
            m_closer.start();
        });
    }
    if (TerminationSignals::Received() != 0) {
        m_closer.start();
    }
}

void TerminationWatch::WatchWindow(QWidget& window, QEventLoop& loop)
{
    m_window = &window;
    m_loop = &loop;
}

void TerminationWatch::closeSomething()
{
    // A message a step on the worker asked for waits for its answer: dismissing it lets the
    // step go on to its end, after which the window can close.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != m_window) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
        return;
    }
    if (ProgressStepRunning()) {
        return;
    }
    if (m_window && m_loop && m_loop->isRunning()) {
        m_window->close();
    }
}

} // namespace rendo
