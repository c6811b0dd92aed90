// Loaded into a Qt program with LD_PRELOAD, it ends the program as soon as its first top-level
// window is on the screen and painted: the start-up figure of a program, measured from outside
// without a hook in the program itself. With FIRST_SHOW_TITLE set, only a window of that title
// (UTF-8) counts, so that a program whose first window carries a dialog over it is measured to
// the dialog. It prints "shown TITLE" (the window's title) on standard error and ends the
// process at once with status 0, so that the time to the exit is the time to the window; the
// program's own close-down is left out on purpose.
//
//     LD_PRELOAD=BUILD_FOLDER/bench/libfirst-show-probe.so [FIRST_SHOW_TITLE=TITLE] PROGRAM ...

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QWindow>
#include <cstdio>
#include <unistd.h>

namespace {

class FirstShowFilter : public QObject
{
public:
    explicit FirstShowFilter(QObject* parent) : QObject(parent), m_title(QString::fromUtf8(qgetenv("FIRST_SHOW_TITLE")))
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_seen || event->type() != QEvent::Expose) {
            return false;
        }
        auto* window = qobject_cast<QWindow*>(watched);
        if (window == nullptr || window->parent() != nullptr || !window->isExposed()) {
            return false;
        }
        if (!m_title.isEmpty() && window->title() != m_title) {
            return false;
        }
        m_seen = true;
        const QByteArray title = window->title().toUtf8();
        // Queued: the widgets paint while the expose event is handled, before this runs.
        QMetaObject::invokeMethod(
            this,
            [title] {
                std::fprintf(stderr, "shown %s\n", title.constData());
                std::fflush(stderr);
                ::_exit(0);
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    const QString m_title;
    bool m_seen = false;
};

void InstallFirstShowFilter()
{
    QCoreApplication* application = QCoreApplication::instance();
    application->installEventFilter(new FirstShowFilter(application));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallFirstShowFilter)
